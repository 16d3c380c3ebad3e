"""Debian's Chromium, headless, over the DevTools protocol."""
import base64
import json
import os
import shutil
import subprocess
import time
import urllib.request

import websocket

import browser as B


class Browser(B.Browser):
    """Headless Chromium with one page, at 1024x600 unless told otherwise;
    touch=True makes it a phone or a tablet of that size."""

    name = "chromium"
    touch_events = True

    def __init__(self, scratch, width=B.W, height=B.H, touch=False):
        super().__init__(scratch)
        self.profile = os.path.join(scratch, "profile")
        os.makedirs(self.profile)
        self.ws = None
        self.tmp = B.private_tmp()
        env = dict(os.environ, TMPDIR=self.tmp, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch)
        env.pop("DISPLAY", None)
        # As root Chromium needs --no-sandbox; the machine's network is
        # closed, so nothing runs in the background that would reach out.
        self.proc = B.spawn(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--disable-features=Translate,MediaRouter", "--mute-audio",
             "--hide-scrollbars", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(scratch, "chromium.log"), "w"),
            env=env)
        self.seq = 0
        self.downloads = None
        self.choosers = None
        # Not yet in its session's list: a start that fails closes it here.
        try:
            self._connect(width, height)
            if touch:
                self.mobile(width, height)
        except BaseException:
            self.close()
            raise

    def _connect(self, width, height):
        port = self._port()
        pages = []
        end = time.time() + 30
        while not pages:
            try:
                pages = [p for p in json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
                         if p["type"] == "page"]
            except OSError:
                pass
            if not pages and time.time() > end:
                B.fail("Chromium offers no page to drive")
            time.sleep(0.05)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], suppress_origin=True,
                                              timeout=120)
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.size(width, height)

    def _port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        end = time.time() + 30
        while time.time() < end:
            if self.proc.poll() is not None:
                B.fail("Chromium ended at once: " + open(os.path.join(self.scratch, "chromium.log")).read()[-500:])
            try:
                with open(path) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                time.sleep(0.05)
        B.fail("Chromium did not open its DevTools port")

    def close(self):
        if self.ws:
            self.ws.close()
        B.stop(self.proc)
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- the protocol ---------------------------------------------------------

    def call(self, method, **params):
        self.seq += 1
        m = B.ws_call(self.ws, self.seq, method, params, self._event)
        if "error" in m:
            B.fail("%s: %s" % (method, m["error"]))
        return m.get("result", {})

    def _event(self, m):
        method = m.get("method")
        if method == "Runtime.consoleAPICalled":
            args = m["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif method == "Browser.downloadWillBegin" and self.downloads is not None:
            p = m["params"]
            self.downloads[p["guid"]] = [p["suggestedFilename"], None]
        elif method == "Browser.downloadProgress" and self.downloads is not None:
            p = m["params"]
            if p["state"] != "inProgress" and p["guid"] in self.downloads:
                self.downloads[p["guid"]][1] = p["state"]
        elif method == "Page.fileChooserOpened" and self.choosers is not None:
            self.choosers.append(m["params"])
        elif method == "Runtime.exceptionThrown":
            d = m["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))

    def evaluate(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            return False, r["exceptionDetails"].get("exception", {}).get(
                "description", r["exceptionDetails"].get("text"))
        return True, r["result"].get("value")

    def size(self, width, height):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def before_load(self, source):
        """JavaScript that runs in every document before its own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    # --- input ----------------------------------------------------------------

    def key(self, name, down=True, modifiers=0):
        key, code, kc = B.KEYS[name]
        params = dict(type="keyDown" if down else "keyUp", key=key, code=code, windowsVirtualKeyCode=kc,
                      nativeVirtualKeyCode=kc, modifiers=modifiers)
        # A key that makes a character (Enter's is a return) has it sent
        # too: the page's keypress, and Enter's work on a button, come of it.
        if down and (len(key) == 1 or key == "Enter"):
            params["text"] = "\r" if key == "Enter" else key
        self.call("Input.dispatchKeyEvent", **params)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def mobile(self, width, height):
        """A phone or a tablet: a mobile page's viewport, and touch."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                  mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def phone(self, width, height):
        self.mobile(width, height)

    def touch(self, kind, *points):
        """Fingers as (id, x, y): touchStart with every finger down so far,
        touchMove, touchEnd with the fingers that lift, touchCancel."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[dict(id=i, x=x, y=y) for i, x, y in points])

    def download(self, act, size):
        """Saved as the download's id in a folder of the test's, and told
        when it is whole."""
        folder = os.path.join(self.scratch, "downloads")
        if self.downloads is None:
            os.makedirs(folder)
            self.call("Browser.setDownloadBehavior", behavior="allowAndName", downloadPath=folder,
                      eventsEnabled=True)
        self.downloads = {}
        act()
        # Any command brings the events that came before its answer.
        guid = self.wait("a download", lambda: self.js("true") and next(
            (g for g, (_, state) in self.downloads.items() if state), None), 30)
        name, state = self.downloads[guid]
        if state != "completed":
            B.fail("the download of %s ended %s" % (name, state))
        with open(os.path.join(folder, guid), "rb") as f:
            data = f.read()
        return name, data

    def expect_picker(self):
        if self.choosers is None:
            self.call("Page.setInterceptFileChooserDialog", enabled=True)
        self.choosers = []

    def answer_picker(self, path):
        opened = self.wait("Chromium's file picker", lambda: self.js("true") and self.choosers, 10)[0]
        self.call("DOM.setFileInputFiles", files=[path], backendNodeId=opened["backendNodeId"])

    def screenshot(self, path):
        """What the page shows, as a PNG file."""
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"]))

    def hide(self):
        """Another tab in front: this page hidden until show()."""
        port = self._port()
        endpoint = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/version" % port))
        self.front = websocket.create_connection(endpoint["webSocketDebuggerUrl"], suppress_origin=True,
                                                 timeout=60)
        self.front.send(json.dumps({"id": 1, "method": "Target.createTarget", "params": {"url": "about:blank"}}))
        while True:
            m = json.loads(self.front.recv())
            if m.get("id") == 1:
                self.front_id = m["result"]["targetId"]
                return

    def show(self):
        self.front.send(json.dumps({"id": 2, "method": "Target.closeTarget",
                                    "params": {"targetId": self.front_id}}))
        while json.loads(self.front.recv()).get("id") != 2:
            pass
        self.front.close()
