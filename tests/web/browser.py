"""The harness of the browser tests: the web zip unpacked and served on
127.0.0.1, Debian's Chromium headless, driven over the DevTools protocol
with python3-websocket.

A test is a function of a Session, run by run(): it starts sites and
browsers from the session, which closes them when the test ends. A
failure names what the test waited for and shows the page's console; the
scratch folder, with what the test saved in it, goes unless WEB_KEEP=1.
Waits poll what the page shows, so they hold on a busy machine; their
limits only bound a test that has gone wrong.

Environment (set by CTest):
  LUMPEKO_WEB_ZIP  the zip that make web writes
  LUMPEKO_ROOT     the repository (for data/ and the helpers of tests/)
"""
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zipfile

import websocket
from PIL import Image

ROOT = os.environ.get("LUMPEKO_ROOT") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")
sys.path.insert(0, os.path.join(ROOT, "tests", "play"))
import play  # noqa: E402  (the readings of the round's bars)

W, H = 1024, 600


class Failure(Exception):
    pass


def fail(text):
    raise Failure(text)


def log(text):
    print(text, file=sys.stderr, flush=True)


# Keys by their SDL names (SDL_GetKeyName), as DOM key, code and the legacy
# key code that SDL's canvas driver maps.
KEYS = {
    "up": ("ArrowUp", "ArrowUp", 38), "down": ("ArrowDown", "ArrowDown", 40),
    "left": ("ArrowLeft", "ArrowLeft", 37), "right": ("ArrowRight", "ArrowRight", 39),
    "space": (" ", "Space", 32), "escape": ("Escape", "Escape", 27),
    "return": ("Enter", "Enter", 13), "f11": ("F11", "F11", 122), "m": ("m", "KeyM", 77),
    "left alt": ("Alt", "AltLeft", 18), "page down": ("PageDown", "PageDown", 34),
    "f5": ("F5", "F5", 116), "r": ("r", "KeyR", 82),
}
ALT, CTRL = 1, 2  # the modifier bits of the protocol's key events


class Site:
    """The zip unpacked into DIR, its root the site as a portal takes it,
    and served over HTTP on 127.0.0.1. The server's root is the folder
    around DIR, where a test may put a page of its own (root); the game's
    page is url."""

    def __init__(self, scratch, zip_path=None, encoded=False):
        zip_path = zip_path or os.environ.get("LUMPEKO_WEB_ZIP")
        if not zip_path or not os.path.isfile(zip_path):
            fail("no web zip %r: make web first" % zip_path)
        self.dir = os.path.join(scratch, "site", "game")
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(self.dir)
        if not os.path.isfile(os.path.join(self.dir, "index.html")):
            fail("the zip holds no index.html at its root: %s" % sorted(os.listdir(self.dir)))
        handler = functools.partial(Quiet, directory=os.path.dirname(self.dir))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.sent = 0
        self.server.lock = threading.Lock()
        self.server.encoded = encoded
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.root = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.url = self.root + os.path.basename(self.dir) + "/"

    def close(self):
        """Stops the server: the address answers no more."""
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


class Quiet(http.server.SimpleHTTPRequestHandler):
    """Serves files as a plain static host does: nothing compressed, and
    Cache-Control: no-cache, so that the browser's HTTP cache keeps nothing
    that could start the game without the server; with server.encoded, the
    .gz files as Content-Encoding: gzip. Counts the bytes it sends, headers
    and all, in server.sent."""

    def setup(self):
        super().setup()
        raw, server = self.wfile, self.server

        class Counted:
            def write(self, b):
                with server.lock:
                    server.sent += len(b)
                return raw.write(b)

            def __getattr__(self, name):
                return getattr(raw, name)
        self.wfile = Counted()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        # As some hosts send .gz files: to be unpacked by the browser.
        if self.server.encoded and self.path.endswith(".gz"):
            self.send_header("Content-Encoding", "gzip")
        super().end_headers()

    def log_message(self, *args):
        pass


class Browser:
    """Headless Chromium with one page, at 1024x600 unless told otherwise."""

    def __init__(self, scratch, width=W, height=H):
        self.scratch = scratch
        self.profile = os.path.join(scratch, "profile")
        os.makedirs(self.profile)
        self.ws = None
        # Chromium makes its socket in TMPDIR, and a socket's path holds 107
        # bytes: under a deep checkout's build tree it would not fit. The
        # folder goes when the browser is closed.
        self.tmp = tempfile.mkdtemp(prefix="lumpeko-web.", dir="/tmp")
        env = dict(os.environ, TMPDIR=self.tmp, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch)
        env.pop("DISPLAY", None)
        # As root Chromium needs --no-sandbox; the machine's network is
        # closed, so nothing runs in the background that would reach out.
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--disable-features=Translate,MediaRouter", "--mute-audio",
             "--hide-scrollbars", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(scratch, "chromium.log"), "w"),
            env=env, start_new_session=True)
        self.seq = 0
        self.console = []
        # Not yet in its session's list: a start that fails closes it here.
        try:
            self._connect(width, height)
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
                fail("Chromium offers no page to drive")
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
                fail("Chromium ended at once: " + open(os.path.join(self.scratch, "chromium.log")).read()[-500:])
            try:
                with open(path) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                time.sleep(0.05)
        fail("Chromium did not open its DevTools port")

    def close(self):
        if self.ws:
            self.ws.close()
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- the protocol ---------------------------------------------------------

    def call(self, method, **params):
        self.seq += 1
        self.ws.send(json.dumps({"id": self.seq, "method": method, "params": params}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get("id") == self.seq:
                if "error" in m:
                    fail("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            self._event(m)

    def _event(self, m):
        method = m.get("method")
        if method == "Runtime.consoleAPICalled":
            args = m["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif method == "Runtime.exceptionThrown":
            d = m["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))

    def js(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            fail("in the page, %s: %s" % (expr[:80], r["exceptionDetails"].get("exception", {}).get(
                "description", r["exceptionDetails"].get("text"))))
        return r["result"].get("value")

    def size(self, width, height):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def before_load(self, source):
        """JavaScript that runs in every document before its own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def open(self, url):
        self.opened = time.time()
        self.call("Page.navigate", url=url)

    def wait(self, what, test, limit=30):
        """Polls test() until it returns something true, and returns it."""
        end = time.time() + limit
        while True:
            got = test()
            if got:
                return got
            if time.time() > end:
                fail("waited %ds for %s" % (limit, what))
            time.sleep(0.03)

    def wait_js(self, what, expr, limit=30):
        return self.wait(what, lambda: self.js(expr), limit)

    # --- input ----------------------------------------------------------------

    def key(self, name, down=True, modifiers=0):
        key, code, kc = KEYS[name]
        params = dict(type="keyDown" if down else "keyUp", key=key, code=code, windowsVirtualKeyCode=kc,
                      nativeVirtualKeyCode=kc, modifiers=modifiers)
        if down and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def tap(self, name, modifiers=0):
        self.key(name, True, modifiers)
        self.key(name, False, modifiers)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def mobile(self, width, height):
        """A phone or a tablet: a mobile page's viewport, and touch."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                  mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def touch(self, kind, *points):
        """Fingers as (id, x, y): touchStart with every finger down so far,
        touchMove, touchEnd with the fingers that lift, touchCancel."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[dict(id=i, x=x, y=y) for i, x, y in points])

    def centre(self, selector):
        """The centre of an element of the page, in CSS pixels."""
        return self.js("(() => { const r = document.querySelector(%s).getBoundingClientRect(); "
                       "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))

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

    # --- the game -------------------------------------------------------------

    def canvas(self, *boxes):
        """The pixels of the page's first canvas as an RGB picture, or only
        those of some boxes (X0, Y0, X1, Y1), in place on a black picture:
        the less read, the sooner a poll sees the game again."""
        boxes = boxes or ((0, 0, W, H),)
        got = self.js("""(() => {
            const c = document.querySelector('canvas');
            if (!c || c.width !== %d || c.height !== %d) return null;
            const g = c.getContext('2d');
            return %s.map(([x0, y0, x1, y1]) => {
                const d = g.getImageData(x0, y0, x1 - x0, y1 - y0).data;
                const rgb = new Uint8Array(d.length / 4 * 3);
                for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
                    rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
                }
                let s = '';
                for (let i = 0; i < rgb.length; i += 32768)
                    s += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
                return btoa(s);
            });
        })()""" % (W, H, json.dumps([list(b) for b in boxes])))
        if not got:
            return None
        whole = Image.new("RGB", (W, H))
        for (x0, y0, x1, y1), b64 in zip(boxes, got):
            whole.paste(Image.frombytes("RGB", (x1 - x0, y1 - y0), base64.b64decode(b64)), (x0, y0))
        return whole

    def frames(self, n):
        """Waits for n of the page's animation frames."""
        self.js("new Promise(r => { let n = %d; const f = () => --n > 0 ? requestAnimationFrame(f) : r(); "
                "requestAnimationFrame(f); })" % n)

    def exit_status(self):
        return self.js("document.body.dataset.exitStatus ?? null")

    def save(self, name, picture=None):
        picture = picture or self.canvas()
        if picture:
            picture.save(os.path.join(self.scratch, name + ".png"))


def title_expected():
    """The title screen as the desktop game draws it at depth 24."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import img
    return img.compose_title(DATA, 24)[0]


def title_shown(b):
    """A test that the canvas shows the title, pixel for pixel."""
    title = title_expected()
    return lambda: (lambda c: c is not None and differing(c, title)[0] == 0)(b.canvas())


def at_title(session, width=W, height=H, before_load=None):
    """The zip served, a browser on its page, and the game's title shown."""
    site = session.site()
    b = session.browser(width, height)
    if before_load:
        b.before_load(before_load)
    b.open(site.url)
    b.wait("the title", title_shown(b), 60)
    return site, b


def differing(a, b):
    """How many pixels differ, and the box around them."""
    from PIL import ImageChops
    d = ImageChops.difference(a, b)
    box = d.getbbox()
    if not box:
        return 0, None
    n = sum(1 for p in d.crop(box).getdata() if p != (0, 0, 0))
    return n, box


# Where the meter bars are, and where the bather sits (his pose and the
# legs over it), for a canvas() that reads only them.
BARS_BOX = (800, 0, W, H)
BATHER_BOX = (10, 285, 300, 545)


def bars(picture):
    """The meter bars of a round frame: power, heat, stamina, hangover."""
    px = picture.load()
    return (play.power_length(px, picture.width), play.column_length(px, 980, play.heat_colour),
            play.column_length(px, 900, play.stamina_colour), play.column_length(px, 820, play.hangover_colour))


class Session:
    """What one test starts: sites and browsers, all closed at its end."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.sites = []
        self.browsers = []

    def site(self, zip_path=None, encoded=False):
        self.sites.append(Site(self.scratch, zip_path, encoded))
        return self.sites[-1]

    def browser(self, width=W, height=H):
        folder = os.path.join(self.scratch, "browser%d" % len(self.browsers))
        os.makedirs(folder)
        self.browsers.append(Browser(folder, width, height))
        return self.browsers[-1]

    def close(self, failed):
        for b in self.browsers:
            if failed and b.console:
                log("--- the page's console ---\n" + "\n".join(b.console[-30:]))
            b.close()
        for s in self.sites:
            s.close()


def run(test):
    """Runs test(session) with a scratch folder of its own, and exits with 0
    when it passes and 1 when it fails."""
    scratch = tempfile.mkdtemp(prefix="lumpeko-web.", dir=os.environ.get("TMPDIR"))
    session = Session(scratch)
    failed = True
    try:
        test(session)
        failed = False
    except Failure as e:
        log("FAIL: %s" % e)
    finally:
        session.close(failed)
        if os.environ.get("WEB_KEEP") == "1":
            log("scratch kept in %s" % scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if failed else 0)
