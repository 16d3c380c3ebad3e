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
# makes itself. Touch events are off on a desktop unless asked for.
PREFS = """user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("dom.w3c_touch_events.enabled", %d);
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
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
             "--use-pid-file=no", "--log-target=stderr",
             "-L", "module-null-sink sink_name=null", "-L", "module-native-protocol-unix auth-anonymous=1"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "pulseaudio.log"), "w"), env=env,
            start_new_session=True)
        end = time.time() + 30
        while not os.path.exists(self.socket):
            if self.proc.poll() is not None or time.time() > end:
                B.fail("PulseAudio did not start: " + open(os.path.join(folder, "pulseaudio.log")).read()[-500:])
            time.sleep(0.05)

    def close(self):
        B.stop(self.proc)


class Browser(webdriver.Browser):
    """Headless Firefox with one page, at 1024x600 unless told otherwise;
    touch=True turns its touch events on."""

    name = "firefox"

    def __init__(self, scratch, width=B.W, height=B.H, touch=False):
        super().__init__(scratch)
        self.touch_events = touch
        self.ws = None
        self.sound = None
        self.proc = None
        self.seq = 0
        self.tmp = B.private_tmp()
        profile = os.path.join(scratch, "profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            f.write(PREFS % touch)
        try:
            self.sound = SoundServer(self.tmp)
            env = dict(os.environ, TMPDIR=self.tmp, HOME=scratch, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch,
                       PULSE_SERVER="unix:" + self.sound.socket, MOZ_CRASHREPORTER_DISABLE="1")
            env.pop("DISPLAY", None)
            self.log = os.path.join(scratch, "firefox.log")
            self.proc = subprocess.Popen(
                ["firefox-esr", "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port", "0",
                 "--width", str(width), "--height", str(height), "about:blank"],
                stdout=subprocess.DEVNULL, stderr=open(self.log, "w"), env=env, start_new_session=True)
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
        if m.get("method") == "log.entryAdded":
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

    def before_load(self, source):
        self.call("script.addPreloadScript", functionDeclaration="() => {\n%s\n}" % source)

    def perform(self, sources):
        self.call("input.performActions", context=self.context, actions=sources)

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("browsingContext.captureScreenshot", context=self.context)["data"]))
