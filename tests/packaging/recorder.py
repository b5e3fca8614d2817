#!/usr/bin/python3
# Stands in for orvelle: appends the arguments it got, as one JSON line, to $ORVELLE_RECORD.
# The record is written beside it and renamed into place, so that whoever waits for it to
# appear never reads it half written; a lock keeps recorders started together from losing a line.
import fcntl
import json
import os
import sys
import tempfile

record = os.environ["ORVELLE_RECORD"]
line = json.dumps(sys.argv[1:], ensure_ascii=True) + "\n"
with open(record + ".lock", "a") as lock:
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        with open(record, encoding="utf-8") as earlier:
            text = earlier.read()
    except FileNotFoundError:
        text = ""
    folder, name = os.path.split(os.path.abspath(record))
    handle, temporary = tempfile.mkstemp(prefix=f".{name}.", dir=folder)
    with os.fdopen(handle, "w", encoding="utf-8") as out:
        out.write(text + line)
    os.replace(temporary, record)
