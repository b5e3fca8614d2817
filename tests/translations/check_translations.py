#!/usr/bin/python3
"""Fails when a catalogue's .ts files are not complete for the code as it stands.

Usage: check_translations.py <lupdate> <catalogue.args>...

Each .args file (written by the build, one argument per line) names lupdate's include folders
(-I...), the catalogue's sources and its .ts files (--ts=...). lupdate runs over the sources into a
temporary copy of every .ts file, so that the committed files stay as they are, and the copy must
then hold:
  - no unfinished message: a text the code shows that has no translation yet (new in the code, or
    marked unfinished in the file), and no finished one with an empty translation;
  - no vanished or obsolete message: a translation left behind for a text the code no longer has
    (refresh with the target update_translations, which drops them);
  - the language its file name gives.
Every problem is listed; the exit status is 1 when there is any.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def read_args(path):
    includes, sources, ts_files = [], [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("-I"):
                includes.append(line)
            elif line.startswith("--ts="):
                ts_files.append(line[len("--ts="):])
            else:
                sources.append(line)
    return includes, sources, ts_files


def language_of(ts_file):
    stem = os.path.splitext(os.path.basename(ts_file))[0]
    return stem.rsplit("_", 1)[-1]


def problems_in(ts_copy, ts_file):
    problems = []
    root = ET.parse(ts_copy).getroot()
    declared = root.get("language", "")
    expected = language_of(ts_file)
    if declared.split("_")[0] != expected:
        problems.append(f'declares language "{declared}", its name says "{expected}"')
    for context in root.iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            source = message.findtext("source", default="")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            where = f"{name} / {source!r}"
            if kind == "unfinished":
                problems.append(f"no translation: {where}")
            elif kind in ("vanished", "obsolete"):
                problems.append(f"left behind (the code no longer has it): {where}")
            elif message.get("numerus") == "yes":
                forms = [form.text for form in translation.iter("numerusform")]
                if not forms or not all(form and form.strip() for form in forms):
                    problems.append(f"an empty plural form: {where}")
            elif not (translation.text or "").strip():
                problems.append(f"empty translation: {where}")
    return problems


def check(lupdate, args_file):
    includes, sources, ts_files = read_args(args_file)
    if not ts_files:
        return [f"{args_file}: names no .ts file"]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        copies = []
        for ts_file in ts_files:
            copy = os.path.join(tmp, os.path.basename(ts_file))
            if os.path.exists(ts_file):
                shutil.copyfile(ts_file, copy)
            else:
                failures.append(f"{ts_file}: missing (build update_translations to create it)")
            copies.append(copy)
        # Without -no-obsolete: what the code lost stays in the copy, marked vanished.
        run = subprocess.run([lupdate, "-silent", "-locations", "none", *includes, *sources, "-ts", *copies],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return failures + [f"lupdate failed ({run.returncode}): {run.stderr.strip()}"]
        for ts_file, copy in zip(ts_files, copies):
            if os.path.exists(ts_file):
                failures += [f"{ts_file}: {problem}" for problem in problems_in(copy, ts_file)]
    return failures


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    lupdate = argv[1]
    failures = []
    for args_file in argv[2:]:
        failures += check(lupdate, args_file)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} problem(s). Refresh the .ts files with the target update_translations, "
              "then translate what is unfinished (Qt Linguist) and drop what is left behind.")
        return 1
    print("every text has its translation in every language")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
