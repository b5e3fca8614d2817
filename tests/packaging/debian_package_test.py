#!/usr/bin/python3
"""The Debian package built by CPack from this build tree: its control fields and scripts, its
files (nothing pointing back into the build tree), and the packaged program unpacked with
dpkg -x into a throw-away root making a link for a file under a throw-away home, with its
notification posted by the packaged keeper. Runs inside scripts/test-session (display and
session bus). Usage: debian_package_test.py BUILD_DIR"""
import base64
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
from pathlib import Path

BUILD_DIR = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="orvelle-deb-")
        base = Path(cls.temp.name)
        # dpkg-shlibdeps reads every symbol the sanitized debug binaries import and takes most of a
        # minute over it: here the package declares only what the program starts or loads by name
        # (a release package adds the libraries it links).
        result = subprocess.run(["cpack", "-G", "DEB", "--config", str(BUILD_DIR / "CPackConfig.cmake"),
                                 "-B", str(base / "out"), "-D", "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF"],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = sorted((base / "out").rglob("*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"expected one package, found {debs}")
        cls.deb = debs[0]
        cls.root = base / "root"
        run(["dpkg", "-x", str(cls.deb), str(cls.root)])
        cls.control = base / "control"
        run(["dpkg-deb", "-e", str(cls.deb), str(cls.control)])

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", str(self.deb), name]).strip()

    def test_control_fields(self):
        architecture = run(["dpkg", "--print-architecture"]).strip()
        self.assertEqual(self.deb.name, f"orvelle_{self.field('Version')}_{architecture}.deb")
        expected = {"Package": "orvelle", "Architecture": architecture, "Section": "utils"}
        for name, value in expected.items():
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertRegex(self.field("Version"), r"^\d+\.\d+\.\d+$")
        self.assertRegex(self.field("Maintainer"), r"^.+ <[^@ ]+@[^@ ]+>$")
        self.assertTrue(self.field("Description"))
        depends = {re.split(r"[ (]", alternative.strip())[0]
                   for dependency in self.field("Depends").split(",") for alternative in dependency.split("|")}
        # What the program loads or starts by name, which no library scan finds.
        for package in ("libqt6sql6-sqlite", "libqt6svg6", "qt6-qpa-plugins", "qt6-translations-l10n", "xdg-utils", "xclip",
                        "wl-clipboard", "desktop-file-utils"):
            with self.subTest(dependency=package):
                self.assertIn(package, depends)

    def test_maintainer_scripts_register_the_desktop_entry(self):
        for script in ("postinst", "postrm"):
            with self.subTest(script=script):
                path = self.control / script
                self.assertTrue(os.access(path, os.X_OK))
                run(["sh", "-n", str(path)])
                self.assertIn("update-desktop-database", path.read_text())

    def test_files_and_their_library_paths(self):
        usr = self.root / "usr"
        expected = ["bin/orvelle", "libexec/orvelle/orvelle-notification-keeper",
                    "lib/orvelle/libOrvelleApp.so", "lib/orvelle/libOrvellePlatform.so",
                    *(f"lib/orvelle/plugins/libOrvelle{name}.so"
                      for name in ("Window", "WindowRendezvous", "BusPlatform", "HttpTransport", "StartupFeedback")),
                    "share/applications/orvelle.desktop", "share/metainfo/app.orvelle.Orvelle.metainfo.xml",
                    "share/icons/hicolor/scalable/apps/orvelle.svg", "share/icons/hicolor/48x48/apps/orvelle.png",
                    "share/kio/servicemenus/orvelle-copy-link.desktop",
                    "share/nemo/actions/orvelle-copy-link.nemo_action",
                    "share/nautilus-python/extensions/orvelle-copy-link.py",
                    "share/orvelle/thunar/orvelle-uca.xml"]
        for relative in expected:
            with self.subTest(file=relative):
                self.assertTrue((usr / relative).is_file())
        self.assertIn("Exec=orvelle %U", (usr / "share/applications/orvelle.desktop").read_text())
        libraries = [p.relative_to(usr).as_posix() for p in (usr / "lib/orvelle").rglob("*.so")]
        self.assertIn("lib/orvelle/plugins/libOrvelleWindow.so", libraries)
        for binary in ["bin/orvelle", *libraries]:
            with self.subTest(binary=binary):
                dynamic = run(["readelf", "-d", str(usr / binary)])
                paths = re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic)
                self.assertTrue(paths, "no run path: the private libraries would not be found")
                for path in ":".join(paths).split(":"):
                    self.assertTrue(path.startswith("$ORIGIN"), path)
        # Every library of ours the program loads comes from the unpacked root.
        resolved = run(["ldd", str(usr / "bin/orvelle")])
        ours = re.findall(r"(libOrvelle\w+\.so) => (\S+)", resolved)
        self.assertTrue(ours)
        for name, path in ours:
            self.assertEqual(Path(path).resolve(), (usr / "lib/orvelle" / name).resolve())

    def test_the_unpacked_program_makes_a_link(self):
        home = Path(self.temp.name) / "home"
        document = home / "Documents" / "plan a+b.txt"
        document.parent.mkdir(parents=True)
        document.write_text("x")
        env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
                   XDG_STATE_HOME=str(home / ".local/state"))
        env.pop("QT_QPA_PLATFORM", None)
        # A notification server that records what it is sent, on the session's bus.
        notifications = Path(self.temp.name) / "notifications.log"
        with open(notifications, "w") as log:
            server = subprocess.Popen(["/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"],
                                      stdout=log, stderr=subprocess.STDOUT)
        keeper_pids = []
        try:
            self.wait_for_bus_name("org.freedesktop.Notifications")
            program = self.root / "usr/bin/orvelle"
            result = subprocess.run([str(program), str(document)], env=env, capture_output=True, text=True,
                                    timeout=120, cwd=home)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            link = run(["xclip", "-o", "-selection", "clipboard"]).strip()
            self.assertTrue(link.startswith("https://orvelle.app/link?p="), link)
            encoded = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query)["p"][0]
            decoded = base64.b64decode(encoded + "=" * (-len(encoded) % 4), altchars=b"-_").decode()
            self.assertTrue(decoded.endswith("Documents/plan a+b.txt"), decoded)
            # The keeper the run started is the packaged one, found from the packaged program.
            keeper = self.root / "usr/libexec/orvelle/orvelle-notification-keeper"
            keeper_pids = self.processes_running(keeper)
            self.assertTrue(keeper_pids, "the packaged keeper did not start")
            self.assertTrue(self.wait_for(lambda: "Web link created" in notifications.read_text()),
                            notifications.read_text())
        finally:
            for pid in keeper_pids:
                os.kill(pid, signal.SIGTERM)
            server.terminate()
            server.wait(timeout=30)

    def test_the_unpacked_program_opens_its_window_from_its_own_plug_ins(self):
        home = Path(self.temp.name) / "window-home"
        home.mkdir()
        env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
                   XDG_STATE_HOME=str(home / ".local/state"))
        env.pop("QT_QPA_PLATFORM", None)
        program = subprocess.Popen([str(self.root / "usr/bin/orvelle")], env=env, cwd=home,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            def window_shown():
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                                       capture_output=True, text=True)
                return found.returncode == 0 and found.stdout.strip() != ""
            shown = self.wait_for(lambda: window_shown() or program.poll() is not None, 60) and window_shown()
            maps = Path(f"/proc/{program.pid}/maps").read_text() if program.poll() is None else ""
        finally:
            program.terminate()
            output, _ = program.communicate(timeout=30)
        self.assertTrue(shown, output)
        plugin = (self.root / "usr/lib/orvelle/plugins/libOrvelleWindow.so").resolve()
        self.assertIn(str(plugin), maps)

    @staticmethod
    def processes_running(executable):
        pids = []
        for entry in Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    if Path(os.readlink(entry / "exe")) == executable:
                        pids.append(int(entry.name))
                except OSError:
                    pass
        return pids

    @staticmethod
    def wait_for(condition, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.1)
        return condition()

    def wait_for_bus_name(self, name):
        def owned():
            result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                     "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                                    capture_output=True, text=True)
            return "boolean true" in result.stdout
        self.assertTrue(self.wait_for(owned), f"{name} did not appear on the session bus")


if __name__ == "__main__":
    if BUILD_DIR is None:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("run inside scripts/test-session: the packaged program needs a display and a session bus")
    unittest.main(verbosity=2)
