#!/usr/bin/python3
"""The completeness check against small catalogues, with the real lupdate.

Usage: check_translations_test.py <lupdate>
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_translations.py")
LUPDATE = None

SOURCE = """#include <QCoreApplication>
const char* kBye = QT_TRANSLATE_NOOP("Greeter", "Bye");
QString hello() { return QCoreApplication::translate("Greeter", "Hello"); }
"""


def ts(language, messages):
    body = "".join(
        f"    <message>\n        <source>{source}</source>\n        {translation}\n    </message>\n"
        for source, translation in messages)
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="{language}">\n'
            f"<context>\n    <name>Greeter</name>\n{body}</context>\n</TS>\n")


DONE_HELLO = ("Hello", "<translation>Hallo</translation>")
DONE_BYE = ("Bye", "<translation>Tschüss</translation>")


class CheckTranslationsTest(unittest.TestCase):
    def run_check(self, content, name="greeter_de.ts"):
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "greeter.cpp")
            with open(source, "w", encoding="utf-8") as f:
                f.write(SOURCE)
            ts_file = os.path.join(tmp, name)
            with open(ts_file, "w", encoding="utf-8") as f:
                f.write(content)
            args = os.path.join(tmp, "greeter.args")
            with open(args, "w", encoding="utf-8") as f:
                f.write(f"-I{tmp}\n{source}\n--ts={ts_file}\n")
            run = subprocess.run([sys.executable, CHECK, LUPDATE, args], capture_output=True, text=True)
            with open(ts_file, encoding="utf-8") as f:
                self.assertEqual(f.read(), content, "the checked file itself must stay as it is")
            return run

    def test_a_complete_catalogue_passes(self):
        run = self.run_check(ts("de_DE", [DONE_HELLO, DONE_BYE]))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

    def test_each_gap_fails_and_is_named(self):
        cases = [
            ("a text of the code that the file lacks", ts("de_DE", [DONE_HELLO]), "greeter_de.ts",
             "no translation: Greeter / 'Bye'"),
            ("an unfinished translation", ts("de_DE", [DONE_HELLO, ("Bye", '<translation type="unfinished"></translation>')]),
             "greeter_de.ts", "no translation: Greeter / 'Bye'"),
            ("an empty translation", ts("de_DE", [DONE_HELLO, ("Bye", "<translation></translation>")]),
             "greeter_de.ts", "empty translation: Greeter / 'Bye'"),
            ("a text the code no longer has", ts("de_DE", [DONE_HELLO, DONE_BYE, ("Gone", "<translation>Weg</translation>")]),
             "greeter_de.ts", "left behind (the code no longer has it): Greeter / 'Gone'"),
            ("one already marked vanished",
             ts("de_DE", [DONE_HELLO, DONE_BYE, ("Gone", '<translation type="vanished">Weg</translation>')]),
             "greeter_de.ts", "left behind (the code no longer has it): Greeter / 'Gone'"),
            ("a file copied from another language", ts("de_DE", [DONE_HELLO, DONE_BYE]), "greeter_fr.ts",
             'declares language "de_DE", its name says "fr"'),
        ]
        for name, content, file_name, expected in cases:
            with self.subTest(name):
                run = self.run_check(content, file_name)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(expected, run.stdout)


if __name__ == "__main__":
    LUPDATE = sys.argv.pop(1)
    unittest.main()
