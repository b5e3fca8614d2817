#!/usr/bin/python3
"""The link page in a real headless Chromium, served from 127.0.0.1 as the link host serves it.

Run one group with `link_page_test.py AppAddressTest`, all with no argument.
"""

import base64
import json
import os
import re
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def query_encoded(text):
    # The link's query encoding: unreserved characters stay, a blank is "+", the rest %XX.
    return urllib.parse.quote_plus(text, safe="")


def name_value(name):
    # "f" is a URI component first, then query-encoded like every other value.
    return query_encoded(urllib.parse.quote(name, safe="-_.!~*'()"))


def payload_value(portable_path):
    return query_encoded(base64.urlsafe_b64encode(portable_path.encode("utf-8")).decode("ascii"))


def link_query(name, portable_path):
    parts = [] if name is None else ["f=" + name_value(name)]
    return "&".join(parts + ["p=" + payload_value(portable_path)])


PAYLOAD = payload_value("{user}/Desktop/a.txt")

ENGLISH_TITLE = "Open with Orvelle"


class BrowserTestCase(unittest.TestCase):
    """One server and one browser for a group of cases; each case gets a fresh tab in a browser
    context of its own (a reused tab stops passing on clicks to the orvelle: scheme after a few
    launches, which would fail later cases for no fault of the page)."""

    @classmethod
    def setUpClass(cls):
        cls.server = harness.PageServer().__enter__()
        cls.browser = harness.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)

    def tab(self, accept_language="en-US,en"):
        tab = harness.Tab(self.browser, accept_language)
        self.addCleanup(tab.close)
        return tab

    def page_url(self, query):
        return self.server.origin + "/link" + ("?" + query if query else "")

    def text_of(self, tab, selector):
        return tab.evaluate("document.querySelector(%s).textContent" % json.dumps(selector))

    def is_shown(self, tab, selector):
        return tab.evaluate("(() => { const e = document.querySelector(%s);"
                            " return !e.hidden && e.getClientRects().length > 0; })()"
                            % json.dumps(selector))

    def click(self, tab, selector):
        box = tab.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                           " return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                           % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            tab.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                  "button": "left", "clickCount": 1})


class AppAddressTest(BrowserTestCase):
    """The page hands over the very query it was opened with, shows the name from "f" as text,
    and tries once on arrival; the button makes the same address."""

    CASES = [
        # (what, query as opened, address handed to the app, name shown or None)
        ("blanks", link_query("Plan 2024 final.txt", "gdrive/Team/Plan 2024 final.txt"),
         None, "Plan 2024 final.txt"),
        ("plus signs", link_query("a+b = c.txt", "Dropbox/a+b = c.txt"), None, "a+b = c.txt"),
        ("percent signs", link_query("100% sure %41.txt", "{user}/100% sure %41.txt"),
         None, "100% sure %41.txt"),
        ("accented letters", link_query("Übersicht März.pdf", "{user}/Documents/Übersicht März.pdf"),
         None, "Übersicht März.pdf"),
        ("other scripts", link_query("設計書 – 東京 ✓.docx", "onedrive/設計書 – 東京 ✓.docx"),
         None, "設計書 – 東京 ✓.docx"),
        ("markup", link_query('<img src=x onerror="document.title=\'owned\'">.html',
                              "{user}/<img src=x>.html"),
         None, '<img src=x onerror="document.title=\'owned\'">.html'),
        ("markup and entities", link_query("<b>bold</b> &amp; <script>x()</script>", "{user}/b"),
         None, "<b>bold</b> &amp; <script>x()</script>"),
        ("no name", link_query(None, "{user}/Desktop/a.txt?inp=1"), None, None),
        ("a blank written as + by hand", "f=My+notes.txt&p=" + PAYLOAD, None, "My notes.txt"),
        # Encoded once only: the second round of decoding fails, the name is still shown.
        ("a stray percent sign", "f=100%25.txt&p=" + PAYLOAD, None, "100%.txt"),
        # Typed into the address bar: the browser escapes blanks and letters before the page
        # sees them, and the app gets that escaped form.
        ("typed by hand", "f=Plan 2024 Ü.txt&p=" + PAYLOAD,
         "orvelle://link/?f=Plan%202024%20%C3%9C.txt&p=" + PAYLOAD, "Plan 2024 Ü.txt"),
        ("a fragment", "f=a.txt&p=" + PAYLOAD + "#top", "orvelle://link/?f=a.txt&p=" + PAYLOAD,
         "a.txt"),
        # A key given twice: the app keeps the later value, so the page judges and shows that one.
        ("two names", "f=first.txt&f=second.txt&p=" + PAYLOAD, None, "second.txt"),
        ("a name, then an empty one", "f=a.txt&p=" + PAYLOAD + "&f=", None, None),
        ("a name, then one under an escaped key", "f=a.txt&%66=b.txt&p=" + PAYLOAD, None, "b.txt"),
        ("a cut-off payload, then a whole one",
         "p=e3VzZXJ9L0Rlc2t0b3AvYS5&f=a.txt&p=" + PAYLOAD, None, "a.txt"),
        ("an empty payload, then a whole one", "p=&p=" + PAYLOAD, None, None),
        # Bidirectional controls would let the name read as something else; they are left out.
        ("a right-to-left override", link_query("evil\u202efdp.exe", "{user}/evil.exe"),
         None, "evilfdp.exe"),
        ("every bidirectional control",
         link_query("a\u202ab\u202bc\u202cd\u202de\u202ef\u2066g\u2067h\u2068i\u2069j"
                    "\u200ek\u200fl\u061cm.txt", "{user}/a.txt"),
         None, "abcdefghijklm.txt"),
        # Each control sits between the characters just outside its range, which must stay; the
        # joiner also holds the emoji together.
        ("the characters on either side of them",
         link_query("\u200d\u200e\u2010 \u2029\u202a\u202f \u2065\u2069\u206a "
                    "\u061b\u061c\u061d \U0001f469\u200d\U0001f4bb.txt", "{user}/a.txt"),
         None, "\u200d\u2010 \u2029\u202f \u2065\u206a \u061b\u061d "
               "\U0001f469\u200d\U0001f4bb.txt"),
        ("nothing but bidirectional controls", link_query("\u202e\u2066\u200f", "{user}/a.txt"),
         None, None),
        ("a bidirectional control in a name encoded once only",
         "f=%E2%80%AE100%25.txt&p=" + PAYLOAD, None, "100%.txt"),
    ]

    def test_address_and_name(self):
        for what, query, address, name in self.CASES:
            with self.subTest(what):
                expected = address or "orvelle://link/?" + query
                tab = self.tab()
                start = tab.mark()
                tab.open(self.page_url(query))

                self.assertEqual(tab.navigations_since(start, 1), [expected], "the try on arrival")
                self.assertEqual(tab.evaluate("document.getElementById('open').href"), expected)
                self.assertTrue(self.is_shown(tab, "#open"))

                if name is None:
                    self.assertFalse(self.is_shown(tab, "#item"))
                    self.assertEqual(tab.evaluate("document.title"), "Orvelle link")
                else:
                    self.assertTrue(self.is_shown(tab, "#item"))
                    self.assertEqual(self.text_of(tab, "#item-name"), name)
                    self.assertEqual(tab.evaluate("document.title"), name + " \u2013 Orvelle link")
                # Text only: not one element came out of the name.
                self.assertEqual(tab.evaluate("document.querySelectorAll('#item-name *').length"), 0)
                self.assertEqual(tab.evaluate("document.scripts.length"), 1)

                self.click(tab, "#open")
                self.assertEqual(tab.navigations_since(start, 2), [expected, expected],
                                 "the button")
                tab.settle()
                self.assertEqual(tab.problems, [])


class IncompleteLinkTest(BrowserTestCase):
    """A link the app cannot read, or whose payload (the last "p", as the app takes it) is not
    usable, cannot resolve: the page says so, offers no button and hands nothing over."""

    CASES = [
        ("no query", ""),
        ("only a name", "f=a.txt"),
        ("an empty payload", "f=a.txt&p="),
        ("padding cut off", "p=e3VzZXJ9L0Rlc2t0b3AvYS50eHQ"),
        ("cut off mid-way", "p=e3VzZXJ9L0Rlc2t0b3AvYS5"),
        ("not base64", "p=%3Cb%3Ex%3C%2Fb%3E%3D%3D"),
        ("a whole payload, then an empty one", "p=" + PAYLOAD + "&p="),
        ("a whole payload, then a key alone", "p=" + PAYLOAD + "&f=a.txt&p"),
        ("a whole payload, then a cut-off one", "p=" + PAYLOAD + "&p=e3VzZXJ9L0Rlc2t0b3AvYS5"),
        ("a whole payload, then an empty one under an escaped key", "p=" + PAYLOAD + "&%70="),
        # The app refuses the whole query when any part of it does not decode.
        ("a percent sign without an escape", "f=100%.txt&p=" + PAYLOAD),
        ("an escape cut off at the end", "p=" + PAYLOAD + "&x=%4"),
        ("an escape that is not UTF-8", "f=%C3%28&p=" + PAYLOAD),
    ]

    def test_incomplete_links_hand_nothing_over(self):
        for what, query in self.CASES:
            with self.subTest(what):
                tab = self.tab()
                start = tab.mark()
                tab.open(self.page_url(query))
                self.assertEqual(self.text_of(tab, "h1"), "This link is incomplete")
                self.assertFalse(self.is_shown(tab, "#open"))
                self.assertFalse(self.is_shown(tab, "#item"))
                self.assertTrue(self.is_shown(tab, ".help"))

                # A complete link opened afterwards in the same tab is the first to try: the
                # incomplete one asked for nothing before it.
                complete = "p=" + PAYLOAD
                tab.open(self.page_url(complete))
                self.assertEqual(tab.navigations_since(start, 1), ["orvelle://link/?" + complete])
                self.assertEqual(tab.problems, [])


class LanguageTest(BrowserTestCase):
    """The first of the browser's languages that the page speaks wins; English otherwise."""

    CASES = [
        # (the browser's languages, lang, heading, button, heading of the help)
        ("en-US,en", "en", ENGLISH_TITLE, "Open in Orvelle", "Orvelle isn’t installed?"),
        ("de-DE,de", "de", "Mit Orvelle öffnen", "In Orvelle öffnen",
         "Orvelle ist nicht installiert?"),
        ("es-MX,es", "es", "Abrir con Orvelle", "Abrir en Orvelle",
         "¿No tienes Orvelle instalado?"),
        ("fr-FR,fr,de", "de", "Mit Orvelle öffnen", "In Orvelle öffnen",
         "Orvelle ist nicht installiert?"),
        ("pt-BR,pt", "en", ENGLISH_TITLE, "Open in Orvelle", "Orvelle isn’t installed?"),
        ("en-GB,es", "en", ENGLISH_TITLE, "Open in Orvelle", "Orvelle isn’t installed?"),
    ]

    INCOMPLETE = {"en": "This link is incomplete", "de": "Dieser Link ist unvollständig",
                  "es": "Este enlace está incompleto"}

    def test_languages(self):
        for accept, lang, title, button, help_title in self.CASES:
            with self.subTest(accept):
                tab = self.tab(accept)
                tab.open(self.page_url(link_query("Plan.txt", "{user}/Plan.txt")))
                self.assertEqual(tab.evaluate("document.documentElement.lang"), lang)
                self.assertEqual(self.text_of(tab, "h1"), title)
                self.assertEqual(self.text_of(tab, "#open"), button)
                self.assertEqual(self.text_of(tab, "h2"), help_title)
                # Every text of the page comes from the chosen language: none is left empty, and
                # outside English none is left in English.
                texts = tab.evaluate("[...document.querySelectorAll('[data-text]')]"
                                     ".map(e => e.textContent)")
                self.assertTrue(all(t.strip() for t in texts), texts)
                if lang != "en":
                    self.assertNotIn("Shared item", texts)
                    self.assertNotIn("Get Orvelle", texts)

                tab.open(self.page_url("f=a.txt"))
                self.assertEqual(self.text_of(tab, "h1"), self.INCOMPLETE[lang])
                self.assertEqual(tab.problems, [])


class PrivacyTest(BrowserTestCase):
    """Nothing but the page's own request carries the query: no asset, no header, no script."""

    def test_only_the_page_itself_sees_the_query(self):
        name = "Quarterly report <draft>.pdf"
        secret_path = "gdrive/Finance/Quarterly report <draft>.pdf"
        query = link_query(name, secret_path)
        payload = payload_value(secret_path)
        page = self.page_url(query)
        origin = self.server.origin

        tab = self.tab()
        start = tab.mark()
        tab.open(page)
        tab.navigations_since(start, 1)
        self.click(tab, "#open")
        tab.navigations_since(start, 2)
        # connect-src falls back to 'none': a script that tried to send the link would fail.
        self.assertEqual(tab.evaluate(
            "fetch('/link/probe?' + location.search.slice(1)).then(() => 'sent', () => 'blocked')"),
            "blocked")
        tab.settle()
        self.assertTrue(tab.problems)
        for problem in tab.problems:
            self.assertIn(origin + "/link/probe?", problem)
            self.assertIn("Content Security Policy", problem)

        traces = (query, payload, urllib.parse.unquote(payload), "Quarterly")
        asset = re.compile(re.escape(origin) + r"/link/[a-z]+\.(js|css|svg)")
        seen_assets = set()
        for request in tab.requests:
            url = request["url"]
            if url == page or url.startswith("orvelle:"):
                # The page itself, and the hand-over that never reaches the network.
                if url.startswith("orvelle:"):
                    self.assertEqual(url, "orvelle://link/?" + query)
                continue
            if url.startswith(origin + "/link/probe?"):
                # Stopped by the policy before it left; the server's log below proves it.
                continue
            self.assertRegex(url, "^" + asset.pattern + "$", "a request for something else")
            seen_assets.add(url)
            headers = json.dumps(request["headers"])
            for trace in traces:
                self.assertNotIn(trace, url)
                self.assertNotIn(trace, headers)
        self.assertIn(origin + "/link/link.js", seen_assets)
        self.assertIn(origin + "/link/link.css", seen_assets)

        # What reached the server: one request with a query, and no Referer on the others.
        received = self.server.received()
        with_query = [r["target"] for r in received if "?" in r["target"]]
        self.assertEqual(with_query, ["/link?" + query])
        for request in received:
            if request["target"] == "/link?" + query:
                continue
            self.assertNotIn("Referer", request["headers"])
            for trace in traces:
                self.assertNotIn(trace, json.dumps(request))


def _policy(text):
    directives = {}
    for part in text.split(";"):
        words = part.split()
        if words:
            directives[words[0]] = words[1:]
    return directives


class HostingConfigTest(unittest.TestCase):
    """The sample server configuration sends the policy the page declares itself."""

    def test_header_policy_matches_the_page(self):
        with open(os.path.join(harness.WEB_ROOT, "link", "index.html"), encoding="utf-8") as f:
            page = f.read()
        with open(os.path.join(harness.WEB_ROOT, "hosting", "orvelle-link-headers.conf"),
                  encoding="utf-8") as f:
            headers = f.read()
        meta = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]+)"', page)
        header = re.search(r'add_header Content-Security-Policy "([^"]+)" always;', headers)
        self.assertIsNotNone(meta)
        self.assertIsNotNone(header)
        in_page, in_header = _policy(meta.group(1)), _policy(header.group(1))
        # frame-ancestors is ignored (and warned about) in a meta tag; only the header has it.
        self.assertEqual(in_header.pop("frame-ancestors"), ["'none'"])
        self.assertEqual(in_header, in_page)
        self.assertEqual(in_page["default-src"], ["'none'"])
        self.assertRegex(page, r'<meta name="referrer" content="no-referrer">')
        self.assertRegex(headers, r'add_header Referrer-Policy "no-referrer" always;')
        # Nothing inline for the policy to let through.
        self.assertNotRegex(page, r"<script>|<script [^>]*>[^<]|<style|\sstyle=|\son[a-z]+=")


if __name__ == "__main__":
    unittest.main(verbosity=2)
