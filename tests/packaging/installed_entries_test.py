#!/usr/bin/python3
"""The files `cmake --install` puts on a desktop: the desktop entry, icons and metainfo pass their
validators, each file manager's "Copy Orvelle link" entry is well formed, and every selected
path reaches orvelle as one argument, unchanged, when the entry is run the way its file manager
runs it. Usage: installed_entries_test.py BUILD_DIR"""
import configparser
import importlib.util
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import types
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from entry_expansion import (  # noqa: E402
    expand_desktop_exec, expand_nemo_exec, expand_thunar_command, unescape_key_file_string)

BUILD_DIR = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
RECORDER = Path(__file__).with_name("recorder.py")
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]

# Names a file manager hands over as they are: blanks, both quotes, shell characters, escapes,
# field-code look-alikes, a newline, non-ASCII, a leading dash, a folder.
AWKWARD_NAMES = [
    "plain.txt",
    "with  two blanks.txt",
    "it's.txt",
    'say "hi".txt',
    "$HOME and $(id) and `id`.txt",
    "back\\slash \\n and \\\\ twice",
    "ends in a backslash\\",
    "100% %F %U %% %f.txt",
    "semi;colon & pipe | <angle> > ~tilde *star? #hash (paren)",
    "ünïcödé ✓ 名前.txt",
    "new\nline.txt",
    "\ttab start.txt",
    "-n",
    "A Folder",
]


def read_key_file(path):
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=("#",), strict=True,
                                          interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


class Installation:
    """One `cmake --install` of the desktop files, with orvelle replaced by the recorder."""

    def __init__(self, root, prefix, destdir=None, home=None):
        self.root = Path(root)
        self.root.mkdir(parents=True, exist_ok=True)
        self.prefix = prefix
        self.destdir = destdir
        env = dict(os.environ)
        if home is not None:
            env.update(HOME=str(home), XDG_CONFIG_HOME=str(Path(home) / ".config"),
                       XDG_DATA_HOME=str(Path(home) / ".local/share"), XDG_CURRENT_DESKTOP="")
            env.pop("XDG_DATA_DIRS", None)
            env.pop("KDE_FULL_SESSION", None)
            env.pop("DESKTOP_SESSION", None)
        env.pop("DESTDIR", None)
        if destdir is not None:
            env["DESTDIR"] = str(destdir)
        self.env = env
        result = subprocess.run(
            ["cmake", "--install", str(BUILD_DIR), "--component", "desktop", "--prefix", prefix],
            env=env, capture_output=True, text=True)
        self.install_output = result.stdout + result.stderr
        if result.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{self.install_output}")
        self.top = Path(str(destdir) + prefix) if destdir is not None else Path(prefix)
        self.share = self.top / "share"
        # What the entries start: the installed program's place, or a folder on the PATH.
        self.bin = self.root / "path-bin" if prefix in ("/usr", "/usr/local") else self.top / "bin"
        self.bin.mkdir(parents=True, exist_ok=True)
        shutil.copy(RECORDER, self.bin / "orvelle")
        self.record = self.root / "record.jsonl"
        self.run_env = dict(env, PATH=f"{self.bin}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                            ORVELLE_RECORD=str(self.record))

    def run(self, argv):
        if self.record.exists():
            self.record.unlink()
        program = shutil.which(argv[0], path=self.run_env["PATH"]) if "/" not in argv[0] else argv[0]
        if program is None:
            raise AssertionError(f"{argv[0]!r} is not on the PATH")
        subprocess.run([program, *argv[1:]], env=self.run_env, check=True, timeout=60)
        return self.recorded()

    def recorded(self, wait_seconds=0):
        deadline = time.monotonic() + wait_seconds
        while not self.record.exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        lines = self.record.read_text(encoding="utf-8").splitlines() if self.record.exists() else []
        return [json.loads(line) for line in lines]


class InstalledEntriesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="orvelle-entries-")
        base = Path(cls.temp.name)
        cls.files_dir = base / "Drive" / "Shared files"
        cls.files_dir.mkdir(parents=True)
        cls.paths = []
        for name in AWKWARD_NAMES:
            path = cls.files_dir / name
            if name == "A Folder":
                path.mkdir()
            else:
                path.write_text("x")
            cls.paths.append(str(path))
        # A package's layout: bare program name, files staged under DESTDIR.
        cls.system = Installation(base / "system", "/usr", destdir=base / "system" / "stage")
        # A user's own prefix under a home whose name needs quoting everywhere: full program path,
        # installed in place and registered for that user.
        home = base / "home of O'Brien \"qa\" $USER `x`"
        (home / ".config").mkdir(parents=True)
        cls.user_home = home
        cls.user = Installation(base / "user", str(home / ".local"), home=home)
        cls.installations = {"system prefix": cls.system, "user prefix": cls.user}

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def expected_program(self, installation):
        return "orvelle" if installation is self.system else str(installation.top / "bin" / "orvelle")

    # -- the desktop entry, icons, metainfo --------------------------------------------------

    def test_desktop_entry_and_metainfo_pass_their_validators(self):
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                entry = inst.share / "applications" / "orvelle.desktop"
                result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(result.stdout.strip(), "", "desktop-file-validate warned")
                metainfo = inst.share / "metainfo" / "app.orvelle.Orvelle.metainfo.xml"
                result = subprocess.run(["appstreamcli", "validate", "--no-net", str(metainfo)],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_opens_orvelle_links(self):
        link = "orvelle://link/?p=L3RtcC9hIGI&f=plan%20a+b.txt&x=$HOME;`id`"
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                entry = read_key_file(inst.share / "applications" / "orvelle.desktop")["Desktop Entry"]
                self.assertEqual(entry["Type"], "Application")
                self.assertEqual(entry["MimeType"], "x-scheme-handler/orvelle;")
                self.assertEqual(entry["Icon"], "orvelle")
                self.assertIn("Utility;", entry["Categories"])
                self.assertIn("Dropbox;", entry["Keywords"])
                self.assertTrue(entry["Exec"].endswith(" %U"), entry["Exec"])
                # Without it launchers make no startup id, and a second start from the menu
                # cannot bring the open window to the front.
                self.assertEqual(entry["StartupNotify"], "true")
                if inst is self.system:
                    self.assertEqual(entry["Exec"], "orvelle %U")
                argv = expand_desktop_exec(entry["Exec"], uris=[link])
                self.assertEqual(argv[0], self.expected_program(inst))
                self.assertEqual(inst.run(argv), [[link]])

    def test_icons_come_in_every_size_and_as_a_drawing(self):
        hicolor = self.system.share / "icons" / "hicolor"
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(hicolor / f"{size}x{size}" / "apps" / "orvelle.png"), (size, size))
        svg = ElementTree.parse(hicolor / "scalable" / "apps" / "orvelle.svg").getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_a_live_user_install_registers_the_scheme_and_staging_does_not(self):
        applications = self.user.share / "applications"
        cache = (applications / "mimeinfo.cache").read_text()
        self.assertIn("x-scheme-handler/orvelle=orvelle.desktop;", cache)
        mimeapps = (self.user_home / ".config" / "mimeapps.list").read_text()
        self.assertIn("x-scheme-handler/orvelle=orvelle.desktop", mimeapps)
        self.assertFalse((self.system.share / "applications" / "mimeinfo.cache").exists())

    # -- file managers ---------------------------------------------------------------------

    def test_dolphin_service_menu(self):
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                path = inst.share / "kio" / "servicemenus" / "orvelle-copy-link.desktop"
                self.assertTrue(os.access(path, os.X_OK), "Dolphin ignores service menus that are not executable")
                menu = read_key_file(path)
                main = menu["Desktop Entry"]
                self.assertEqual(main["Type"], "Service")
                # Files and folders alike.
                self.assertEqual(main["MimeType"], "all/all;")
                self.assertEqual(main["Actions"], "copyOrvelleLink;")
                action = menu["Desktop Action copyOrvelleLink"]
                self.assertEqual(action["Name"], "Copy Orvelle link")
                self.assertEqual(action["Name[de]"], "Orvelle-Link kopieren")
                self.assertEqual(action["Name[es]"], "Copiar enlace de Orvelle")
                self.assertTrue(action["Exec"].endswith(" %F"), action["Exec"])
                argv = expand_desktop_exec(action["Exec"], files=self.paths)
                self.assertEqual(argv[0], self.expected_program(inst))
                self.assertEqual(inst.run(argv), [self.paths])

    def test_nemo_action(self):
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                action = read_key_file(inst.share / "nemo" / "actions" / "orvelle-copy-link.nemo_action")["Nemo Action"]
                self.assertEqual(action["Name"], "Copy Orvelle link")
                self.assertEqual(action["Selection"], "notnone")
                self.assertEqual(action["Extensions"], "any;")
                self.assertEqual(action["Icon-Name"], "orvelle")
                self.assertEqual(action["Quote"], "double")
                argv = expand_nemo_exec(action["Exec"], self.paths, action["Quote"])
                self.assertEqual(argv[0], self.expected_program(inst))
                self.assertEqual(inst.run(argv), [self.paths])

    def test_thunar_custom_action(self):
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                snippet = (inst.share / "orvelle" / "thunar" / "orvelle-uca.xml").read_text()
                action = ElementTree.fromstring(snippet)
                self.assertEqual(action.tag, "action")
                self.assertEqual(action.findtext("name"), "Copy Orvelle link")
                self.assertEqual(action.findtext("unique-id"), "orvelle-copy-link")
                self.assertEqual(action.findtext("patterns"), "*")
                for kind in ("directories", "audio-files", "image-files", "other-files", "text-files", "video-files"):
                    self.assertIsNotNone(action.find(kind), kind)
                command = action.findtext("command")
                self.assertTrue(command.endswith(" %F"), command)
                self.assertEqual(inst.run(expand_thunar_command(command, self.paths)), [self.paths])

    def test_nautilus_extension(self):
        for label, inst in self.installations.items():
            with self.subTest(installation=label):
                module = load_nautilus_extension(inst.share / "nautilus-python" / "extensions" / "orvelle-copy-link.py")
                self.assertEqual(module.ORVELLE, self.expected_program(inst))
                provider = module.OrvelleCopyLink()
                saved = dict(os.environ)
                os.environ.update(PATH=inst.run_env["PATH"], ORVELLE_RECORD=inst.run_env["ORVELLE_RECORD"])
                try:
                    # Nautilus 43 and later pass the selection alone, earlier ones a window first.
                    for arguments in ([local(p) for p in self.paths],), (object(), [local(p) for p in self.paths]):
                        if inst.record.exists():
                            inst.record.unlink()
                        items = provider.get_file_items(*arguments)
                        self.assertEqual(len(items), 1)
                        self.assertEqual(items[0].label, "Copy Orvelle link")
                        items[0].activate()
                        self.assertEqual(inst.recorded(wait_seconds=30), [self.paths])
                    # Nothing to link on a network location seen through GVfs.
                    self.assertEqual(provider.get_file_items([local(self.paths[0]), remote()]), [])
                finally:
                    os.environ.clear()
                    os.environ.update(saved)


class _FakeLocation:
    def __init__(self, path):
        self._path = path

    def get_path(self):
        return self._path


def local(path):
    return types.SimpleNamespace(get_location=lambda: _FakeLocation(path))


def remote():
    return types.SimpleNamespace(get_location=lambda: _FakeLocation(None))


class _MenuItem:
    def __init__(self, name, label, icon=None, **_):
        self.name, self.label, self.icon, self._handlers = name, label, icon, []

    def connect(self, signal, handler):
        self._handlers.append((signal, handler))

    def activate(self):
        for signal, handler in self._handlers:
            if signal == "activate":
                handler(self)


def load_nautilus_extension(path):
    """Imports the extension against stand-ins for nautilus-python's GObject bindings."""
    gi = types.ModuleType("gi")
    gi.require_version = lambda name, version: None if (name, version) == ("Nautilus", "4.0") else (
        _ for _ in ()).throw(ValueError(version))
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=_MenuItem)
    gi.repository = repository
    saved = {name: sys.modules.get(name) for name in ("gi", "gi.repository")}
    sys.modules.update({"gi": gi, "gi.repository": repository})
    try:
        spec = importlib.util.spec_from_file_location("orvelle_copy_link", path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        return module
    finally:
        for name, old in saved.items():
            if old is None:
                sys.modules.pop(name, None)
            else:
                sys.modules[name] = old


if __name__ == "__main__":
    if BUILD_DIR is None:
        sys.exit(__doc__)
    unittest.main(verbosity=2)
