# SPDX-License-Identifier: MIT
# tests/web/devtools.py — the web tests' browser: Debian's headless Chromium driven through
# the DevTools protocol (python3-websocket), and the page served by `make serve`'s server
# on a free port. Both end with the test, whatever it does.
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "platform", "web", "serve.py")


class PageError(Exception):
    pass


class Server:
    """platform/web/serve.py on a free port of 127.0.0.1."""

    def __init__(self, folder):
        self.process = subprocess.Popen([sys.executable, SERVE, folder, "0"], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "http://" not in line:
            self.close()
            raise PageError(f"serve.py did not start: {line!r}")
        self.url = next(w for w in line.split() if w.startswith("http://")).rsplit("/", 1)[0]

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Browser:
    """Headless Chromium with a fresh profile, and a DevTools session on its one page."""

    def __init__(self, width=1920, height=1300, profile_in=None):
        chromium = shutil.which("chromium")
        if chromium is None:
            raise PageError("chromium is not on PATH")
        self.profile = tempfile.TemporaryDirectory(prefix="runica-web-", dir=profile_in, ignore_cleanup_errors=True)
        self.downloads = os.path.join(self.profile.name, "downloads")
        os.mkdir(self.downloads)
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   f"--user-data-dir={self.profile.name}/profile", "--remote-debugging-port=0",
                   "--force-device-scale-factor=1", "--hide-scrollbars", f"--window-size={width},{height}",
                   "--autoplay-policy=no-user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        # A session of its own, so that closing ends its helper processes with it.
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        port_file = os.path.join(self.profile.name, "profile", "DevToolsActivePort")
        deadline = time.monotonic() + 20
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise PageError("chromium did not open its DevTools port")
            time.sleep(0.05)
        port = self.port = open(port_file).read().split()[0]
        page = None
        while page is None:
            targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
            page = next((t for t in targets if t["type"] == "page"), None)
            if page is None:
                time.sleep(0.05)
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30,
                                                  suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads, eventsEnabled=True)

    def close(self):
        if getattr(self, "socket", None) is not None:
            self.socket.close()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.process.wait(timeout=10)
                break
            except subprocess.TimeoutExpired:
                pass
        # A helper process may still be writing the profile as it ends.
        for _ in range(20):
            shutil.rmtree(self.profile.name, ignore_errors=True)
            if not os.path.exists(self.profile.name):
                break
            time.sleep(0.1)

    def _take(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"]))
        elif message.get("method") == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(message["params"]["exceptionDetails"])[:500])
        elif "method" in message:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise PageError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._take(message)

    def send(self, method, **params):
        """Sends a command without waiting for its answer (one a dialog holds up)."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))

    def wait_event(self, method, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)["params"]
            self.pump(0.05)
        raise PageError(f"no {method} within {seconds} s")

    def evaluate(self, expression, awaited=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=awaited)
        if "exceptionDetails" in result:
            raise PageError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds=20, what=None):
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = self.evaluate(expression)
            except PageError as error:
                # A navigation under way (Page.navigate answers before it commits) is not yet.
                if "navigated or closed" not in str(error) and "Cannot find context" not in str(error):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise PageError(f"timed out waiting for {what or expression}; console: {self.console[-10:]}")
            time.sleep(0.05)

    def pump(self, seconds):
        """Lets the page run for `seconds`, taking the events it sends meanwhile."""
        deadline = time.monotonic() + seconds
        self.socket.settimeout(0.05)
        try:
            while time.monotonic() < deadline:
                try:
                    self._take(json.loads(self.socket.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.socket.settimeout(30)

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete' && document.body && document.body.dataset.started === 'yes'",
                      what="the page to start")

    def reload(self):
        self.evaluate("document.body.dataset.started = ''")
        self.call("Page.reload", ignoreCache=True)
        self.wait_for("document.readyState === 'complete' && document.body.dataset.started === 'yes'",
                      what="the page to start again")

    # Input as a user gives it: the pointer on the canvas's display pixel (x, y) of the
    # 320x200 screen, and keys by the page's names.
    def canvas_box(self):
        return self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left, r.top, r.width, r.height]; })()")

    def point(self, x, y):
        left, top, width, height = self.canvas_box()
        return left + (x + 0.5) * width / 320, top + (y + 0.5) * height / 200

    def move(self, x, y):
        px, py = self.point(x, y)
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=px, y=py)

    def click(self, x=None, y=None):
        if x is not None:
            self.move(x, y)
        px, py = self.last_point if x is None else self.point(x, y)
        self.last_point = (px, py)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=px, y=py, button="left", clickCount=1)

    KEY_CODES = {"Enter": 13, "Escape": 27, "Tab": 9, "Backspace": 8, "ArrowUp": 38, "ArrowDown": 40,
                 "ArrowLeft": 37, "ArrowRight": 39, "F11": 122}

    def key(self, key, modifiers=0):
        if len(key) == 1:
            code = ord(key.upper()) if key.isalnum() else 0
            self.call("Input.dispatchKeyEvent", type="keyDown", key=key, text=key, unmodifiedText=key,
                      windowsVirtualKeyCode=code, modifiers=modifiers)
        else:
            self.call("Input.dispatchKeyEvent", type="rawKeyDown", key=key, code=key,
                      windowsVirtualKeyCode=self.KEY_CODES.get(key, 0), modifiers=modifiers)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, windowsVirtualKeyCode=self.KEY_CODES.get(key, 0),
                  modifiers=modifiers)

    def type(self, text):
        for c in text:
            self.key(c)

    def press_all(self, presses):
        """Presses and lets go of each key of `presses`, (KeyboardEvent.key, modifiers, key code), as a
        person's keyboard gives them: a key that types gives its text unless Ctrl is held. The
        events go out together and their answers are taken after, in one round trip."""
        first = self.next_id + 1
        for key, modifiers, code in presses:
            down = {"type": "rawKeyDown", "key": key, "windowsVirtualKeyCode": code, "modifiers": modifiers}
            if len(key) == 1 and not modifiers & 2:
                down.update(type="keyDown", text=key, unmodifiedText=key)
            self.send("Input.dispatchKeyEvent", **down)
            self.send("Input.dispatchKeyEvent", type="keyUp", key=key, windowsVirtualKeyCode=code,
                      modifiers=modifiers)
        answered = set()
        while len(answered) < self.next_id - first + 1:
            message = json.loads(self.socket.recv())
            if first <= message.get("id", 0) <= self.next_id:
                if "error" in message:
                    raise PageError(f"Input.dispatchKeyEvent: {message['error']}")
                answered.add(message["id"])
            else:
                self._take(message)

    def canvas_png(self):
        """The canvas's pixels as the page shows them (at one device pixel a CSS pixel)."""
        left, top, width, height = self.canvas_box()
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": left, "y": top, "width": width, "height": height, "scale": 1},
                         captureBeyondViewport=True)
        return base64.b64decode(shot["data"])

    def drive_file(self, name):
        """The bytes of a file on drive C:, or None."""
        text = self.evaluate(f"(() => {{ const p = {json.dumps('/C/' + name)}; if (!Module.FS.analyzePath(p).exists) return null;"
                             " const b = Module.FS.readFile(p); let s = '';"
                             " for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));"
                             " return btoa(s); })()")
        return None if text is None else base64.b64decode(text)

    def upload(self, selector, paths):
        """Chooses the files `paths` in the file input `selector`, as a user does."""
        root = self.call("DOM.getDocument")["root"]["nodeId"]
        node = self.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.call("DOM.setFileInputFiles", nodeId=node, files=list(paths))

    def downloads_of(self, action, count, seconds=20):
        """Runs `action` (an expression) and returns {name: bytes} of the `count` downloads it starts."""
        before = set(os.listdir(self.downloads))
        self.evaluate(action)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            done = [n for n in set(os.listdir(self.downloads)) - before if not n.endswith(".crdownload")]
            if len(done) >= count:
                time.sleep(0.2)
                out = {}
                for n in done:
                    with open(os.path.join(self.downloads, n), "rb") as f:
                        out[n] = f.read()
                return out
            self.pump(0.1)
        raise PageError(f"{action} gave {len(set(os.listdir(self.downloads)) - before)} downloads, not {count}")

    def download(self, selector, seconds=20):
        """Clicks the link `selector` and returns the name and bytes of the download it starts."""
        before = set(os.listdir(self.downloads))
        self.evaluate(f"document.querySelector({json.dumps(selector)}).click()")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            done = [n for n in set(os.listdir(self.downloads)) - before if not n.endswith(".crdownload")]
            if done:
                time.sleep(0.1)
                with open(os.path.join(self.downloads, done[0]), "rb") as f:
                    return done[0], f.read()
            self.pump(0.1)
        raise PageError(f"no download from {selector}")
