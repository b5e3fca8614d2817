#!/usr/bin/python3
"""The window as a screen reader reads it.

Usage: window_reader_test.py <orvelle binary> [unittest arguments]

Brings up the accessibility bus (at-spi-bus-launcher, started by the session bus on the first
request for it, as in a desktop session), then starts the real window with Qt's accessibility
switched on, and reads it through AT-SPI with pyatspi, the library Orca is built on: what the pane
is, whether its actions reach every page, whether every control a user can operate is named, and
whether Tab reaches the controls in the order the eye reads them. Runs inside scripts/test-session (Xvfb and a session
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

import dbus
import pyatspi

ORVELLE = None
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
        # Asking for its address starts the bus once, through the session bus: a launcher of our
        # own could race the one the window's or pyatspi's first request starts.
        dbus.SessionBus().get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
        env = dict(os.environ, HOME=cls.home, USER='reader', XDG_CONFIG_HOME=cls.home + '/.config',
                   XDG_DATA_HOME=cls.home + '/.local/share', XDG_CACHE_HOME=cls.home + '/.cache',
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', LANGUAGE='en', LANG='C.UTF-8')
        env.pop('QT_QPA_PLATFORM', None)
        # In a group of its own: the window's helpers go with it.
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
        try:
            os.killpg(cls.window.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        cls.window.wait(WAIT_SECONDS)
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

    def test_the_open_mode_box_is_labelled_by_its_title_not_only_named_by_its_value(self):
        self.show_page('Settings')
        boxes = [node for node in descendants(self.app) if node.getRole() == pyatspi.ROLE_COMBO_BOX and showing(node)]
        self.assertEqual(len(boxes), 1)
        labels = [relation.getTarget(i).name
                  for relation in boxes[0].getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for i in range(relation.getNTargets())]
        self.assertEqual(labels, ['Open files with'])

    def focused(self):
        return next((node for node in descendants(self.app)
                     if node.getState().contains(pyatspi.STATE_FOCUSED) and showing(node)), None)

    def press_tab(self, before):
        """Where Tab takes the focus from `before`. A text with links keeps the focus while Tab
        walks its links, so the key is pressed again until the focus moves on, a few times at most."""
        def moved():
            now = self.focused()
            return now if now is not None and now != before else None
        for _ in range(8):
            subprocess.run(['xdotool', 'key', '--clearmodifiers', 'Tab'], check=True)
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                now = moved()
                if now is not None:
                    return now
                time.sleep(0.1)
        raise AssertionError('Tab keeps the focus on %s %r' % (before.getRoleName(), before.name))

    def focus_cycle(self, page):
        """What Tab reaches on the page, in order, from its tab in the pane round to the pane."""
        tab = self.tab(page)
        tab.queryComponent().grabFocus()
        wait_for(lambda: self.focused() == tab, 'the focus on the tab ' + page)
        pane = tab.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        order, node = [], tab
        for _ in range(80):
            node = self.press_tab(node)
            # Back at the pane, or past it where a slow answer let a second press through.
            if node.getRole() == pyatspi.ROLE_PAGE_TAB or node in order:
                return order
            # The pane's own stops (help, the maker) stand in the column left of the page.
            if node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x >= pane.x + pane.width:
                order.append(node)
        raise AssertionError('Tab never comes back to the pane from ' + page)

    def test_the_focus_follows_what_the_eye_reads_on_every_page(self):
        for page in PAGES:
            with self.subTest(page=page):
                self.show_page(page)
                order = self.focus_cycle(page)
                unnamed = [node.getRoleName() for node in order if not (node.name or '').strip()]
                self.assertEqual(unnamed, [])
                # The page's scroll area comes first and holds the rest, which it scrolls; the rest
                # are read once the cycle is over, when a page that scrolled moved them all alike.
                if order and order[0].getRole() == pyatspi.ROLE_FILLER:
                    self.assertEqual(order[0].name, page)
                    order = order[1:]
                places = [(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS), node) for node in order]
                for (before, first), (after, second) in zip(places, places[1:]):
                    same_line = abs(after.y - before.y) < min(before.height, after.height) / 2
                    reads_on = after.x > before.x if same_line else after.y > before.y
                    self.assertTrue(reads_on, '%s %r (%d,%d) is reached after %s %r (%d,%d)' % (
                        second.getRoleName(), second.name[:40], after.x, after.y,
                        first.getRoleName(), first.name[:40], before.x, before.y))


if __name__ == '__main__':
    ORVELLE = sys.argv[1]
    # pyatspi's own calls into Atspi are marked deprecated there; those warnings say nothing of
    # the window.
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2, warnings='ignore')
