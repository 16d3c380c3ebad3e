"""WebKitGTK, the engine of Safari and of every browser on an iPhone or an
iPad: its MiniBrowser on an Xvfb display of its own, driven by
WebKitWebDriver over the classic WebDriver protocol. It runs no script
before the page's own, reports no console, and takes a touch pointer for
a mouse, so no touch event comes from it: touch.py says what that leaves
unproven."""
import base64
import glob
import json
import os
import shutil
import socket
import subprocess
import time
import urllib.error
import urllib.request

import browser as B
import webdriver


# Touch events as WebKit's old API makes them (its Touch has no
# constructor, as on an iPhone), each after its finger's pointer event:
# the fingers down so far are kept in the page, each with the element it
# landed on.
SYNTHETIC_TOUCH = """((kind, points) => {
  const down = window.lumpekoFingers || (window.lumpekoFingers = new Map());
  const touch = (id) => { const f = down.get(id);
    return document.createTouch(window, f.target, id, f.x + scrollX, f.y + scrollY, f.x, f.y); };
  let changed = [];
  for (const [id, x, y] of points) {
    if (kind === 'touchStart' && !down.has(id)) {
      down.set(id, {target: document.elementFromPoint(x, y) || document.body, x, y});
      changed.push(id);
    } else if (kind === 'touchMove' && down.has(id)) {
      Object.assign(down.get(id), {x, y});
      changed.push(id);
    } else if (kind === 'touchEnd' && down.has(id)) {
      changed.push(id);
    }
  }
  if (kind === 'touchCancel') changed = [...down.keys()];
  if (!changed.length) return;
  const changedTouches = changed.map(touch);
  // Each finger as a pointer first, as an iPhone sends them.
  const pointer = {touchStart: 'pointerdown', touchMove: 'pointermove', touchEnd: 'pointerup',
                   touchCancel: 'pointercancel'}[kind];
  for (const id of changed) {
    const f = down.get(id);
    f.target.dispatchEvent(new PointerEvent(pointer, {bubbles: true, cancelable: true, composed: true,
      pointerId: id, pointerType: 'touch', isPrimary: false, clientX: f.x, clientY: f.y, button: 0,
      buttons: kind === 'touchEnd' || kind === 'touchCancel' ? 0 : 1}));
  }
  if (kind === 'touchEnd' || kind === 'touchCancel') changed.forEach((id) => down.delete(id));
  const touches = [...down.keys()].map(touch);
  const target = changedTouches[0].target;
  const list = (touches) => document.createTouchList(...touches);
  target.dispatchEvent(new TouchEvent(kind.toLowerCase(), {bubbles: true, cancelable: true, view: window,
    touches: list(touches), targetTouches: list(touches.filter((t) => t.target === target)),
    changedTouches: list(changedTouches)}));
})(%s, %s)"""


def minibrowser():
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))
    if not found:
        B.fail("no MiniBrowser: tools/deps.sh test installs webkit2gtk-driver")
    return found[-1]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser(webdriver.Browser):
    """MiniBrowser with one page, its viewport 1024x600 unless told
    otherwise. With touch=True or not, its touch events are the page's own
    (touch())."""

    name = "webkit"
    preload = False

    def __init__(self, scratch, width=B.W, height=B.H, touch=False):
        super().__init__(scratch)
        self.tmp = B.private_tmp()
        self.xvfb = self.driver = self.session = None
        env = dict(os.environ, TMPDIR=self.tmp, HOME=scratch, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch,
                   XDG_DATA_HOME=scratch, XDG_RUNTIME_DIR=self.tmp, GTK_A11Y="none", NO_AT_BRIDGE="1")
        try:
            env["DISPLAY"] = self._display(env)
            port = free_port()
            self.driver = B.spawn(
                ["WebKitWebDriver", "--port=%d" % port], stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(scratch, "webkit.log"), "w"), env=env)
            self.url = "http://127.0.0.1:%d/session" % port
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _display(self, env):
        """An X display of its own, with room for a 2048x1200 viewport."""
        read, write = os.pipe()
        self.xvfb = B.spawn(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "2560x1600x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            B.fail("Xvfb did not start")
        return ":" + number

    def _start(self, width, height):
        end = time.time() + 30
        while True:
            try:
                # MiniBrowser dies with the driver that started it.
                got = self.request("POST", "", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
                    "binary": shutil.which(B.DIES_WITH_PARENT[0]),
                    "args": B.DIES_WITH_PARENT[1:] + [minibrowser(), "--automation"]}}}})
                break
            except (ConnectionError, urllib.error.URLError):
                if self.driver.poll() is not None or time.time() > end:
                    B.fail("WebKitWebDriver did not start: " +
                           open(os.path.join(self.scratch, "webkit.log")).read()[-500:])
                time.sleep(0.1)
        self.session = got["sessionId"]
        self.url += "/" + self.session
        self.request("POST", "/timeouts", {"script": 120000, "pageLoad": 120000})
        self.size(width, height)

    def request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.url + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=180) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            err = json.load(e).get("value", {})
            B.fail("WebDriver %s %s: %s: %s" % (method, path, err.get("error"), err.get("message")))

    def close(self):
        if self.session:
            try:
                self.request("DELETE", "")
            except Exception:
                pass
        B.stop(self.driver)
        B.stop(self.xvfb)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def evaluate(self, expr):
        # The expression in a function of WebDriver's, its promise awaited.
        script = ("const done = arguments[arguments.length - 1];\n"
                  "Promise.resolve().then(() => (%s\n)).then((v) => done([true, v === undefined ? null : v]),"
                  " (e) => done([false, String(e) + (e && e.stack ? ' at ' + e.stack : '')]));" % expr)
        return tuple(self.request("POST", "/execute/async", {"script": script, "args": []}))

    def navigate(self, url):
        self.request("POST", "/url", {"url": url})
        if url.startswith("http"):
            self.watch_console()

    def size(self, width, height):
        """The window made as large as it takes to give the page that
        viewport: the window's frame and toolbar take the rest."""
        outer = [width, height]
        inner = self.js("[innerWidth, innerHeight]")
        for _ in range(5):
            if inner == [width, height]:
                return
            was = inner
            self.request("POST", "/window/rect", {"width": outer[0], "height": outer[1]})
            # The page learns of its new size a moment after the window.
            end = time.time() + 3
            while time.time() < end:
                time.sleep(0.05)
                inner = self.js("[innerWidth, innerHeight]")
                if inner != was:
                    break
            outer = [outer[0] + width - inner[0], outer[1] + height - inner[1]]
        B.fail("MiniBrowser gives the page %s, not %dx%d" % (inner, width, height))

    def phone(self, width, height):
        self.size(width, height)

    def before_load(self, source):
        B.fail("WebKit's WebDriver runs no script before the page's own")

    def perform(self, sources):
        self.request("POST", "/actions", {"actions": sources})

    def touch(self, kind, *points):
        """Fingers as (id, x, y), as chromium.py takes them, but made by the
        page's own script: WebDriver gives WebKitGTK no touch events. They
        reach the page's handlers as an iPhone's would, but the browser
        did not see a finger: no gesture of its own (sound, zoom) follows."""
        self.js(SYNTHETIC_TOUCH % (json.dumps(kind), json.dumps([list(p) for p in points])))

    def download(self, act, size):
        """MiniBrowser saves a download into its home folder (the test's
        own), with no word when it is whole: it makes the file empty
        first, then writes it. So the file is whole at the size the test
        knows; then it is moved aside, and the same name can come again."""
        act()

        def whole():
            for folder in (self.scratch, os.path.join(self.scratch, "Downloads")):
                for name in os.listdir(folder) if os.path.isdir(folder) else ():
                    path = os.path.join(folder, name)
                    if os.path.isfile(path) and name.endswith(".replay") and os.path.getsize(path) == size:
                        return name, path
        name, path = self.wait("a download of %d bytes" % size, whole, 30)
        with open(path, "rb") as f:
            data = f.read()
        aside = os.path.join(self.scratch, "downloaded")
        os.makedirs(aside, exist_ok=True)
        os.rename(path, os.path.join(aside, "%d-%s" % (len(os.listdir(aside)), name)))
        return name, data

    def answer_picker(self, path):
        """WebKit's WebDriver tells of no picker: the file goes to the
        page's file input directly, as a picker would give it."""
        found = self.request("POST", "/element", {"using": "css selector", "value": "#replay-file"})
        self.request("POST", "/element/%s/value" % next(iter(found.values())), {"text": path})

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.request("GET", "/screenshot")))
