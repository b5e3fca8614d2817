#!/usr/bin/python3
"""The window as a screen reader reads it.

Usage: window_reader_test.py <orvelle binary> [unittest arguments]

Starts the accessibility bus (at-spi-bus-launcher, as a desktop session does), then the real
window with Qt's accessibility switched on, and reads it through AT-SPI with pyatspi, the
library Orca is built on: what the pane is, whether its actions reach every page, and whether
every control a user can operate is named. Runs inside scripts/test-session (Xvfb and a session
bus of its own).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import signal

import pyatspi

ORVELLE = None
LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
WAIT_SECONDS = 30

# What a user operates: each must say what it is for.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
}

PAGES = ['Last created links', 'Last opened links', 'Relinked paths', 'Cloud providers', 'Settings',
         'Changelog', 'About']


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError('timed out waiting for ' + what)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def action_index(node, name):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    return names.index(name) if name in names else None


class WindowThroughAtspiTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix='orvelle-reader-')
        # In groups of their own: the bus launcher's daemons and the window's helpers go with
        # them, and none keeps the test's output open after it.
        cls.launcher = subprocess.Popen([LAUNCHER, '--launch-immediately'], start_new_session=True,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, HOME=cls.home, USER='reader', XDG_CONFIG_HOME=cls.home + '/.config',
                   XDG_DATA_HOME=cls.home + '/.local/share', XDG_CACHE_HOME=cls.home + '/.cache',
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', LANGUAGE='en', LANG='C.UTF-8')
        env.pop('QT_QPA_PLATFORM', None)
        cls.window = subprocess.Popen([ORVELLE], env=env, start_new_session=True)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == 'Orvelle' and app.childCount > 0:
                    return app
            return None
        cls.app = wait_for(application, 'the window on the accessibility bus')

    @classmethod
    def tearDownClass(cls):
        for process in (cls.window, cls.launcher):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            process.wait(WAIT_SECONDS)
        shutil.rmtree(cls.home, ignore_errors=True)

    def tabs(self):
        return [node for node in descendants(self.app) if node.getRole() == pyatspi.ROLE_PAGE_TAB]

    def tab(self, name):
        return next(node for node in self.tabs() if node.name == name)

    def show_page(self, name):
        tab = self.tab(name)
        tab.queryAction().doAction(action_index(tab, 'Press'))
        # The page's title stands above its content: the page on screen, not just a ticked entry.
        wait_for(lambda: any(node.getRole() == pyatspi.ROLE_LABEL and node.name == name and showing(node)
                             for node in descendants(self.app)), 'the page ' + name)

    def test_the_pane_is_a_set_of_page_tabs_one_selected(self):
        tabs = self.tabs()
        self.assertEqual([tab.name for tab in tabs], PAGES)
        selected = [tab.name for tab in tabs if tab.getState().contains(pyatspi.STATE_SELECTED)]
        self.assertEqual(len(selected), 1)
        for tab in tabs:
            self.assertIsNotNone(action_index(tab, 'Press'), tab.name)
            self.assertIsNone(action_index(tab, 'Toggle'), tab.name)

    def test_every_page_is_reached_through_the_panes_actions_and_every_control_is_named(self):
        for page in PAGES:
            with self.subTest(page=page):
                self.show_page(page)
                selected = [tab.name for tab in self.tabs() if tab.getState().contains(pyatspi.STATE_SELECTED)]
                self.assertEqual(selected, [page])
                unnamed = ['%s at %s' % (node.getRoleName(), node.parent.name if node.parent else '')
                           for node in descendants(self.app)
                           if node.getRole() in CONTROL_ROLES and showing(node) and not (node.name or '').strip()]
                self.assertEqual(unnamed, [])


if __name__ == '__main__':
    ORVELLE = sys.argv[1]
    # pyatspi's own calls into Atspi are marked deprecated there; those warnings say nothing of
    # the window.
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2, warnings='ignore')
