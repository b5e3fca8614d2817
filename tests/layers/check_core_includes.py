#!/usr/bin/python3
"""Fails when a file of the core includes a header of the window (ui/).

The core is the library every run loads; the window is loaded only by runs that show it, and
builds on the core, never the other way round.
Usage: check_core_includes.py <source root>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*[<"]([^>"]+)[>"]', re.M)


def window_includes(root):
    core, ui = root / "core", (root / "ui").resolve()
    found = []
    for source in sorted(core.rglob("*")):
        if source.suffix not in {".h", ".cpp", ".mm"}:
            continue
        for name in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
            beside = (source.parent / name).resolve()
            if name.startswith("ui/") or beside.is_relative_to(ui):
                found.append(f"{source.relative_to(root)}: {name}")
    return found


if __name__ == "__main__":
    found = window_includes(pathlib.Path(sys.argv[1]).resolve())
    for line in found:
        print(f"core includes a window header: {line}")
    sys.exit(1 if found else 0)
