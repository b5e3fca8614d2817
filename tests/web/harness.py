"""Serves web/ as the link host does and drives a headless Chromium over the DevTools protocol.

Standard library only, so that the tests need nothing but Debian's python3 and chromium. The
browser talks over --remote-debugging-pipe (file descriptors 3 and 4, messages separated by NUL),
which needs no port, no websocket and nothing another process on the machine could reach.
ORVELLE_WEB_BROWSER_LOG=1 in the environment lets the browser's own log through to stderr.
"""

import fcntl
import http.server
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.parse

WEB_ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "web"))

# Every wait in the tests is bounded by this; a page that needs longer is broken, not slow.
WAIT_SECONDS = 20.0


def chromium_binary():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class _Handler(http.server.BaseHTTPRequestHandler):
    """Answers like the sample nginx configuration: /link and /link/ are the page, /link/<file>
    its assets, nothing else exists. Every request that arrives is recorded, headers and all."""

    protocol_version = "HTTP/1.1"
    types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
             ".css": "text/css; charset=utf-8", ".svg": "image/svg+xml"}

    def do_GET(self):
        self.server.record(self)
        path = urllib.parse.urlsplit(self.path).path
        if path in ("/link", "/link/"):
            path = "/link/index.html"
        file = None
        if path.startswith("/link/") and "/" not in path[len("/link/"):]:
            candidate = os.path.join(self.server.root, "link", path[len("/link/"):])
            if os.path.isfile(candidate):
                file = candidate
        if file is None:
            self.send_error(404)
            return
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.types.get(os.path.splitext(file)[1],
                                                        "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class PageServer(http.server.ThreadingHTTPServer):
    """The page on 127.0.0.1 at an ephemeral port, with a log of every request it received."""

    daemon_threads = True

    def __init__(self, root=WEB_ROOT):
        super().__init__(("127.0.0.1", 0), _Handler)
        self.root = root
        self.requests = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self.serve_forever, daemon=True)

    def record(self, handler):
        with self._lock:
            self.requests.append({"line": handler.requestline, "target": handler.path,
                                  "headers": dict(handler.headers.items())})

    def received(self):
        with self._lock:
            return list(self.requests)

    @property
    def origin(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


def chromium_arguments(profile):
    """A fresh profile, no network but 127.0.0.1, none of the browser's own background traffic."""
    args = [
        "--headless",
        "--user-data-dir=" + profile,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-sync",
        "--disable-breakpad",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
        "--no-proxy-server",
        # Every name resolves to nothing, so no request can leave the machine even by mistake.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--disable-gpu",
        "--disable-dev-shm-usage",
        "--hide-scrollbars",
        "--mute-audio",
    ]
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to start as root.
        args.append("--no-sandbox")
    return args


class DevToolsError(Exception):
    pass


class Browser:
    """A headless Chromium driven over --remote-debugging-pipe. Commands are sent with a session
    id (flat mode) and answered in order; events are queued for the waits."""

    def __init__(self):
        binary = chromium_binary()
        if binary is None:
            raise DevToolsError("chromium is not installed (scripts/install-deps installs it)")
        self._profile = tempfile.mkdtemp(prefix="orvelle-web-profile-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            # The browser reads commands from descriptor 3 and writes answers to 4. Both ends are
            # first copied above 4 so that placing one cannot overwrite the other.
            reading = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 5)
            writing = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 5)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        log = subprocess.DEVNULL if not os.environ.get("ORVELLE_WEB_BROWSER_LOG") else None
        self._process = subprocess.Popen(
            [binary, *chromium_arguments(self._profile), "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
            preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._events = queue.Queue()
        self._cond = threading.Condition()
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._cond:
                    self._closed = True
                    self._cond.notify_all()
                self._events.put(None)
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._cond:
                        self._answers[message["id"]] = message
                        self._cond.notify_all()
                else:
                    self._events.put(message)

    def send(self, method, params=None, session=None):
        with self._cond:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except OSError as error:
            raise DevToolsError("the browser is gone: %s" % error) from error
        deadline = time.monotonic() + WAIT_SECONDS
        with self._cond:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise DevToolsError("no answer to %s" % method)
                self._cond.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise DevToolsError("%s: %s" % (method, answer["error"]))
        return answer.get("result", {})

    def events(self):
        """Drains the events that have arrived so far, without waiting."""
        drained = []
        while True:
            try:
                event = self._events.get_nowait()
            except queue.Empty:
                return drained
            if event is not None:
                drained.append(event)

    def wait_for(self, predicate, what):
        """Waits, at most WAIT_SECONDS, for an event the predicate accepts; returns it with
        every event that came before it."""
        seen = []
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError("timed out waiting for " + what)
            try:
                event = self._events.get(timeout=left)
            except queue.Empty:
                continue
            if event is None:
                raise DevToolsError("the browser ended while waiting for " + what)
            seen.append(event)
            if predicate(event):
                return event, seen

    def close(self):
        try:
            if self._process.poll() is None:
                try:
                    self.send("Browser.close")
                except DevToolsError:
                    pass
                try:
                    self._process.wait(timeout=WAIT_SECONDS)
                except subprocess.TimeoutExpired:
                    self._process.kill()
                    self._process.wait()
        finally:
            os.close(self._to_browser)
            self._reader.join(timeout=WAIT_SECONDS)
            os.close(self._from_browser)
            shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    """One page in its own browser context (no cookies or storage shared with other tabs), with
    every network request and every renderer-requested navigation it makes recorded."""

    def __init__(self, browser, accept_language=None):
        self.browser = browser
        self.context = browser.send("Target.createBrowserContext")["browserContextId"]
        self.target = browser.send("Target.createTarget", {
            "url": "about:blank", "browserContextId": self.context})["targetId"]
        self.session = browser.send("Target.attachToTarget", {
            "targetId": self.target, "flatten": True})["sessionId"]
        self.requests = []
        self.navigations = []
        self.problems = []
        # Chromium lets a page launch an app through an unknown scheme without a click only
        # while no other launch has happened since the last click anywhere in the browser; the
        # ones it turns down are kept apart from the page's own problems.
        self.refused_launches = []
        for domain in ("Page", "Network", "Runtime", "Log"):
            self.call(domain + ".enable")
        if accept_language:
            self.set_languages(accept_language)

    def call(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def _note(self, events):
        for event in events:
            if event.get("sessionId") != self.session:
                continue
            method, params = event["method"], event.get("params", {})
            if method == "Network.requestWillBeSent":
                self.requests.append({"url": params["request"]["url"],
                                      "headers": params["request"].get("headers", {})})
            elif method == "Page.frameRequestedNavigation":
                self.navigations.append(params["url"])
            elif method == "Runtime.exceptionThrown":
                self.problems.append(json.dumps(params["exceptionDetails"]))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                text = params["entry"].get("text", "")
                refused = re.match(r"Not allowed to launch '(.*)' because a user gesture is "
                                   r"required\.$", text)
                if refused:
                    self.refused_launches.append(refused.group(1))
                else:
                    self.problems.append(text)
            elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning"):
                self.problems.append(json.dumps(params["args"]))

    def settle(self):
        """Takes in the events that have arrived so far."""
        self._note(self.browser.events())

    def open(self, url):
        self.call("Page.navigate", {"url": url})
        _, seen = self.browser.wait_for(
            lambda e: e.get("sessionId") == self.session and e["method"] == "Page.loadEventFired",
            "the page to load: " + url)
        self._note(seen)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def mark(self):
        """Where the navigations asked for from now on start; see navigations_since."""
        self.settle()
        return len(self.navigations)

    def navigations_since(self, mark, count):
        """Waits until the page has asked for `count` navigations since `mark`; returns them."""
        self.settle()
        while len(self.navigations) - mark < count:
            _, seen = self.browser.wait_for(
                lambda e: e.get("sessionId") == self.session
                and e["method"] == "Page.frameRequestedNavigation",
                "navigation number %d" % count)
            self._note(seen)
        return self.navigations[mark:]

    def set_languages(self, accept_language):
        """The browser's languages (navigator.languages) for the pages opened from now on."""
        agent = self.evaluate("navigator.userAgent")
        self.call("Emulation.setUserAgentOverride", {
            "userAgent": agent, "acceptLanguage": accept_language})

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
        self.browser.send("Target.disposeBrowserContext", {"browserContextId": self.context})
