#!/usr/bin/python3
# Stands in for orvelle: appends the arguments it got, as one JSON line, to $ORVELLE_RECORD.
import json
import os
import sys

with open(os.environ["ORVELLE_RECORD"], "a", encoding="utf-8", errors="surrogateescape") as record:
    record.write(json.dumps(sys.argv[1:], ensure_ascii=True) + "\n")
