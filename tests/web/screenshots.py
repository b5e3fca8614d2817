#!/usr/bin/python3
"""Saves the link page as PNG pictures, in each language, light and dark: `make web-screenshots`.

    screenshots.py OUTPUT_FOLDER
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# A link as a colleague would get it: a name with letters outside ASCII, and a payload.
SAMPLE_QUERY = ("f=Quartalsbericht%2520M%25C3%25A4rz%25202025.pdf"
                "&p=Z2RyaXZlL0ZpbmFuemVuL1F1YXJ0YWxzYmVyaWNodCBNw6RyeiAyMDI1LnBkZg%3D%3D")
LANGUAGES = {"en": "en-US,en", "de": "de-DE,de", "es": "es-ES,es"}
APPEARANCES = {"light": [], "dark": ["--force-dark-mode"]}
# And the page for a link that lost its payload, in English.
INCOMPLETE_QUERY = "f=Quartalsbericht%2520M%25C3%25A4rz%25202025.pdf&p=Z2RyaXZlL0ZpbmFuemVuL1F1YX"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = os.path.abspath(sys.argv[1])
    os.makedirs(output, exist_ok=True)
    binary = harness.chromium_binary()
    if binary is None:
        sys.exit("chromium is not installed (scripts/install-deps installs it)")
    with harness.PageServer() as server:
        shots = [("link-%s-%s.png" % (language, appearance), SAMPLE_QUERY, accept, flags)
                 for language, accept in LANGUAGES.items()
                 for appearance, flags in APPEARANCES.items()]
        shots.append(("link-en-incomplete.png", INCOMPLETE_QUERY, LANGUAGES["en"], []))
        for name, query, accept, flags in shots:
            picture = os.path.join(output, name)
            with tempfile.TemporaryDirectory(prefix="orvelle-web-profile-") as profile:
                subprocess.run(
                    [binary, *harness.chromium_arguments(profile), *flags,
                     "--accept-lang=" + accept, "--window-size=900,1000",
                     "--screenshot=" + picture, server.origin + "/link?" + query],
                    check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    timeout=harness.WAIT_SECONDS * 3)
            print(picture)


if __name__ == "__main__":
    main()
