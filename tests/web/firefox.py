"""Debian's Firefox ESR, headless, over WebDriver BiDi, which it speaks
itself. Its sound needs a sound server: each browser gets a PulseAudio of
its own with a sink that plays to nothing."""
import base64
import math
import os
import re
import shutil
import subprocess
import time

import websocket

import browser as B
import webdriver

# Only what the tests need: the rest of automation's settings Firefox
# makes itself. Touch events are off on a desktop unless asked for; on,
# they are there as on a desktop with a touch screen (no touch points
# told, so the page shows its controls from the first touch), and a page
# can become a phone's by its size alone (phone()).
PREFS = """user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("dom.w3c_touch_events.enabled", 1);
"""


def value(v):
    """A BiDi remote value as Python's."""
    kind = v.get("type")
    if kind == "number":
        x = v["value"]
        return {"NaN": math.nan, "-0": -0.0, "Infinity": math.inf, "-Infinity": -math.inf}.get(x, x)
    if kind in ("string", "boolean"):
        return v["value"]
    if kind == "bigint":
        return int(v["value"])
    if kind in ("array", "set"):
        return [value(x) for x in v.get("value", [])]
    if kind in ("object", "map"):
        return {k if isinstance(k, str) else value(k): value(x) for k, x in v.get("value", [])}
    return None


class SoundServer:
    """PulseAudio for one browser, its socket and state in FOLDER."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, "pulse", "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, HOME=folder, XDG_CONFIG_HOME=folder)
        self.proc = B.spawn(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
             "--use-pid-file=no", "--log-target=stderr",
             "-L", "module-null-sink sink_name=null", "-L", "module-native-protocol-unix auth-anonymous=1"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "pulseaudio.log"), "w"), env=env)
        end = time.time() + 30
        while not os.path.exists(self.socket):
            if self.proc.poll() is not None or time.time() > end:
                B.fail("PulseAudio did not start: " + open(os.path.join(folder, "pulseaudio.log")).read()[-500:])
            time.sleep(0.05)

    def close(self):
        B.stop(self.proc)


class Browser(webdriver.Browser):
    """Headless Firefox with one page, at 1024x600 unless told otherwise,
    its touch events on (touch=True changes nothing)."""

    name = "firefox"
    touch_events = True
    # Its keys reach the page, keypress and all, but a focused button,
    # even on a page of nothing else, takes neither Enter nor Space from
    # them.
    keys_work_buttons = False

    def __init__(self, scratch, width=B.W, height=B.H, touch=False):
        super().__init__(scratch)
        self.ws = None
        self.sound = None
        self.proc = None
        self.seq = 0
        self.downloads = None
        self.dialogs = None
        self.tmp = B.private_tmp()
        profile = os.path.join(scratch, "profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            f.write(PREFS)
        try:
            self.sound = SoundServer(self.tmp)
            env = dict(os.environ, TMPDIR=self.tmp, HOME=scratch, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch,
                       PULSE_SERVER="unix:" + self.sound.socket, MOZ_CRASHREPORTER_DISABLE="1")
            env.pop("DISPLAY", None)
            self.log = os.path.join(scratch, "firefox.log")
            self.proc = B.spawn(
                ["firefox-esr", "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port", "0",
                 "--width", str(width), "--height", str(height), "about:blank"],
                stdout=subprocess.DEVNULL, stderr=open(self.log, "w"), env=env)
            self._connect(width, height)
        except BaseException:
            self.close()
            raise

    def _connect(self, width, height):
        end = time.time() + 60
        while True:
            with open(self.log) as f:
                found = re.search(r"WebDriver BiDi listening on (ws://\S+)", f.read())
            if found:
                break
            if self.proc.poll() is not None or time.time() > end:
                B.fail("Firefox did not open WebDriver BiDi: " + open(self.log).read()[-500:])
            time.sleep(0.05)
        self.ws = websocket.create_connection(found.group(1) + "/session", suppress_origin=True, timeout=120)
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("session.subscribe", events=["log.entryAdded"])
        self.size(width, height)

    def close(self):
        if self.ws:
            self.ws.close()
        B.stop(self.proc)
        if self.sound:
            self.sound.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def call(self, method, **params):
        self.seq += 1
        m = B.ws_call(self.ws, self.seq, method, params, self._event)
        if m.get("type") == "error":
            B.fail("%s: %s: %s" % (method, m.get("error"), m.get("message")))
        return m.get("result", {})

    def _event(self, m):
        if m.get("method") == "browsingContext.downloadEnd" and self.downloads is not None:
            self.downloads.append(m["params"])
        elif m.get("method") == "input.fileDialogOpened" and self.dialogs is not None:
            self.dialogs.append(m["params"])
        elif m.get("method") == "log.entryAdded":
            entry = m["params"]
            self.console.append(("exception: " if entry.get("type") == "javascript" else "") + entry.get("text", ""))

    def evaluate(self, expr):
        r = self.call("script.evaluate", expression=expr, target={"context": self.context}, awaitPromise=True,
                      resultOwnership="none")
        if r.get("type") == "exception":
            return False, r["exceptionDetails"].get("text")
        return True, value(r["result"])

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="interactive")

    def size(self, width, height):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=1)

    def phone(self, width, height):
        self.size(width, height)

    def before_load(self, source):
        self.call("script.addPreloadScript", functionDeclaration="() => {\n%s\n}" % source)

    def perform(self, sources):
        self.call("input.performActions", context=self.context, actions=sources)

    def download(self, act, size):
        """Saved in a folder of the test's; its end says where. Moved
        aside then: Firefox gives a name taken another of its own."""
        if self.downloads is None:
            folder = os.path.join(self.scratch, "downloads")
            os.makedirs(folder)
            self.call("browser.setDownloadBehavior",
                      downloadBehavior={"type": "allowed", "destinationFolder": folder})
            self.call("session.subscribe", events=["browsingContext.downloadEnd"])
        self.downloads = []
        act()
        # Any command brings the events that came before its answer.
        end = self.wait("a download", lambda: self.js("true") and self.downloads, 30)[0]
        if end.get("status") != "complete" or not end.get("filepath"):
            B.fail("the download ended %s" % end)
        with open(end["filepath"], "rb") as f:
            data = f.read()
        name = os.path.basename(end["filepath"])
        os.rename(end["filepath"], os.path.join(self.scratch, "%d-%s" % (time.time_ns(), name)))
        return name, data

    def expect_picker(self):
        if self.dialogs is None:
            self.call("session.subscribe", events=["input.fileDialogOpened"])
        self.dialogs = []

    def answer_picker(self, path):
        opened = self.wait("Firefox's file picker", lambda: self.js("true") and self.dialogs, 10)[0]
        self.call("input.setFiles", context=self.context, element={"sharedId": opened["element"]["sharedId"]},
                  files=[path])

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("browsingContext.captureScreenshot", context=self.context)["data"]))
