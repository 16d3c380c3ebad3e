"""The harness of the browser tests: the web zip unpacked and served on
127.0.0.1, and a browser engine on it: Debian's Chromium headless over the
DevTools protocol (chromium.py), Firefox ESR headless over WebDriver BiDi
(firefox.py), or WebKitGTK's MiniBrowser under Xvfb over WebDriver
(webkit.py). The tests are written once against Browser, and CTest runs
each in the engines it names (LUMPEKO_ENGINE).

A test is a function of a Session, run by run(): it starts sites and
browsers from the session, which closes them when the test ends. A
failure names what the test waited for and shows the page's console; the
scratch folder, with what the test saved in it, goes unless WEB_KEEP=1.
Waits poll what the page shows, so they hold on a busy machine; their
limits only bound a test that has gone wrong.

Environment (set by CTest):
  LUMPEKO_WEB_ZIP  the zip that make web writes
  LUMPEKO_ROOT     the repository (for data/ and the helpers of tests/)
  LUMPEKO_ENGINE   chromium (the default), firefox or webkit
"""
import base64
import functools
import gzip
import hashlib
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
import zipfile

from PIL import Image, ImageChops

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
    "f5": ("F5", "F5", 116), "r": ("r", "KeyR", 82), "s": ("s", "KeyS", 83), "w": ("w", "KeyW", 87),
}
ALT, CTRL = 1, 2  # the modifier bits of the protocol's key events


class Site:
    """The zip unpacked into DIR, its root the site as a portal takes it,
    and served over HTTP on 127.0.0.1. The server's root is the folder
    around DIR, where a test may put a page of its own (root); the game's
    page is url."""

    def __init__(self, scratch, zip_path=None, encoded=False, link=None):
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
        # An emulated link: (bytes a second, seconds of latency), for every
        # engine alike. Its bytes go one after another, as on a real line.
        self.server.link = link
        self.server.link_free = 0.0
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
                    if server.link:
                        server.link_free = max(server.link_free, time.time()) + len(b) / server.link[0]
                        until = server.link_free
                if server.link:
                    time.sleep(max(0, until - time.time()))
                return raw.write(b)

            def __getattr__(self, name):
                return getattr(raw, name)
        self.wfile = Counted()

    def end_headers(self):
        if self.server.link:
            time.sleep(self.server.link[1])
        self.send_header("Cache-Control", "no-cache")
        # As some hosts send .gz files: to be unpacked by the browser.
        if self.server.encoded and self.path.endswith(".gz"):
            self.send_header("Content-Encoding", "gzip")
        super().end_headers()

    def log_message(self, *args):
        pass


class Browser:
    """One page in one browser engine. An engine (chromium.py, firefox.py,
    webkit.py) gives the primitives: evaluate, navigate, size, key, click,
    touch, screenshot, before_load, download, the file picker's
    (expect_picker, answer_picker) and close. What the tests do with them
    is written once, here."""

    # The engine's name, as the tests' names carry it; whether it runs a
    # test's script before the page's own (before_load); whether it can
    # send real touch events.
    name = None
    preload = True
    touch_events = False
    # Whether its keys work a focused button, as a keyboard's do.
    keys_work_buttons = True

    def __init__(self, scratch):
        self.scratch = scratch
        self.console = []
        self.held = set()
        self.opened = time.time()

    def evaluate(self, expr):
        """(True, value) or (False, what was thrown) of a JavaScript
        expression in the page, a promise awaited."""
        raise NotImplementedError

    def js(self, expr):
        ok, value = self.evaluate(expr)
        if not ok:
            fail("in the page, %s: %s" % (expr[:80], value))
        return value

    def open(self, url):
        self.opened = time.time()
        self.navigate(url)

    def wait(self, what, test, limit=30, every=0.03):
        """Polls test() every so many seconds until it returns something
        true, and returns it. Never for less than 30 s: a wait ends as
        soon as the page shows what it waits for, and a full test run once
        held a page's frames for more than the 10 s a wait had."""
        limit = max(limit, 30)
        end = time.time() + limit
        while True:
            got = test()
            if got:
                return got
            if time.time() > end:
                # What the page showed then, for WEB_KEEP=1.
                try:
                    self.save("waited")
                except Exception:
                    pass
                fail("waited %ds for %s in %s" % (limit, what, self.name))
            time.sleep(every)

    def wait_js(self, what, expr, limit=30):
        return self.wait(what, lambda: self.js(expr), limit)

    def tap(self, name, modifiers=0):
        """A key down for two of the page's frames, as a finger holds it:
        the game reads a key's state when it takes the key's event from its
        queue, and a key let go before the next pass would never be seen
        held (a beer never drunk)."""
        self.key(name, True, modifiers)
        self.frames(2)
        self.key(name, False, modifiers)

    def phone(self, width, height):
        """This page becomes a phone's of that size, with touch as far as
        the engine has it (touch())."""
        raise NotImplementedError

    def centre(self, selector):
        """The centre of an element of the page, in CSS pixels."""
        return self.js("(() => { const r = document.querySelector(%s).getBoundingClientRect(); "
                       "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))

    def canvas(self, *boxes):
        """The pixels of the page's first canvas as an RGB picture, or only
        those of some boxes (X0, Y0, X1, Y1), in place on a black picture:
        the less read, the sooner a poll sees the game again. They come
        gzipped: WebDriver BiDi moves a large answer slowly."""
        boxes = boxes or ((0, 0, W, H),)
        got = self.js("""(async () => {
            const c = document.querySelector('canvas');
            if (!c || c.width !== %d || c.height !== %d) return null;
            const g = c.getContext('2d');
            const parts = %s.map(([x0, y0, x1, y1]) => g.getImageData(x0, y0, x1 - x0, y1 - y0).data);
            const rgb = new Uint8Array(parts.reduce((n, d) => n + d.length / 4 * 3, 0));
            let j = 0;
            for (const d of parts)
                for (let i = 0; i < d.length; i += 4, j += 3) {
                    rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
                }
            const packed = new Uint8Array(await new Response(
                new Blob([rgb]).stream().pipeThrough(new CompressionStream('gzip'))).arrayBuffer());
            let s = '';
            for (let i = 0; i < packed.length; i += 32768)
                s += String.fromCharCode.apply(null, packed.subarray(i, i + 32768));
            return btoa(s);
        })()""" % (W, H, json.dumps([list(b) for b in boxes])))
        if not got:
            return None
        rgb = gzip.decompress(base64.b64decode(got))
        whole = Image.new("RGB", (W, H))
        at = 0
        for x0, y0, x1, y1 in boxes:
            n = (x1 - x0) * (y1 - y0) * 3
            whole.paste(Image.frombytes("RGB", (x1 - x0, y1 - y0), rgb[at:at + n]), (x0, y0))
            at += n
        return whole

    def digest(self):
        """The SHA-256 of the canvas's pixels as RGB rows, or None."""
        return self.js("""(async () => {
            const c = document.querySelector('canvas');
            if (!c || c.width !== %d || c.height !== %d) return null;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(d.length / 4 * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
                rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            return [...new Uint8Array(await crypto.subtle.digest('SHA-256', rgb))]
                .map((x) => x.toString(16).padStart(2, '0')).join('');
        })()""" % (W, H))

    def frames(self, n):
        """Waits for n of the page's animation frames."""
        self.js("new Promise(r => { let n = %d; const f = () => --n > 0 ? requestAnimationFrame(f) : r(); "
                "requestAnimationFrame(f); })" % n)

    def play_again(self, how="space"):
        """Space (or a click, or a tap) after the end, until a fresh game
        starts: the page takes none in the first moments after the end,
        while a key of the last game may still be held."""
        def again():
            if how == "space":
                self.tap("space")
            else:
                how()
            return self.js("document.body.dataset.exitStatus === undefined")
        self.wait("a fresh game", again, 10)

    def exit_status(self):
        return self.js("document.body.dataset.exitStatus ?? null")

    # --- files in and out ----------------------------------------------------

    def download(self, act, size):
        """What the page downloads when act() runs, as the engine saves it
        to the disk: the file's name and its bytes. size: how many bytes
        the page offers, for an engine that tells of no download's end."""
        raise NotImplementedError

    def pick(self, act, path):
        """act() opens the page's file picker (a click on its file input,
        which the page must make); the engine's picker then gives the page
        the file at path."""
        before = self.js("""(() => {
            const input = document.getElementById('replay-file');
            if (!input.lumpekoClicks) {
              input.lumpekoClicks = 0;
              input.addEventListener('click', () => input.lumpekoClicks++);
            }
            return input.lumpekoClicks;
        })()""")
        self.expect_picker()
        act()
        self.wait_js("the page to open its file picker",
                     "document.getElementById('replay-file').lumpekoClicks > %d" % before, 10)
        self.answer_picker(path)

    def expect_picker(self):
        """Before the page opens its file picker: the engine is to report
        it."""

    def answer_picker(self, path):
        raise NotImplementedError

    def drop(self, name, data):
        """A file of that name and bytes dragged onto the page's picture and
        dropped, as a browser hands it over; the page must take each step
        of the drag for itself (else the browser would open the file)."""
        taken = self.js("""((b64, name) => {
            const dt = new DataTransfer();
            dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
            const target = document.getElementById('canvas');
            return ['dragenter', 'dragover', 'drop'].map((type) => !target.dispatchEvent(
              new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: dt})));
        })(%s, %s)""" % (json.dumps(base64.b64encode(data).decode()), json.dumps(name)))
        if taken != [True, True, True]:
            fail("the page did not take a dropped file (dragenter, dragover, drop: %s)" % taken)

    def save(self, name, picture=None):
        picture = picture or self.canvas()
        if picture:
            picture.save(os.path.join(self.scratch, name + ".png"))

    def watch_console(self):
        """For engines that report no console: the page's own warnings,
        errors and uncaught exceptions, from now on, gathered in the page
        and read when a test fails."""
        self.js("""(() => {
            if (window.lumpekoConsole) return;
            const kept = window.lumpekoConsole = [];
            for (const level of ['log', 'warn', 'error']) {
                const was = console[level].bind(console);
                console[level] = (...args) => { kept.push(args.join(' ')); was(...args); };
            }
            addEventListener('error', (e) => kept.push('exception: ' + e.message));
            addEventListener('unhandledrejection', (e) => kept.push('exception: ' + e.reason));
        })()""")

    def page_console(self):
        ok, kept = self.evaluate("window.lumpekoConsole || []")
        return kept if ok and isinstance(kept, list) else []


def ws_call(ws, seq, method, params, event):
    """A command over a protocol of JSON messages on a websocket (the
    DevTools protocol, WebDriver BiDi): its answer; the events that come
    before it go to event()."""
    ws.send(json.dumps({"id": seq, "method": method, "params": params}))
    while True:
        m = json.loads(ws.recv())
        if m.get("id") == seq:
            return m
        event(m)


# The engines, by the name that LUMPEKO_ENGINE and the tests' names give.
ENGINES = ("chromium", "firefox", "webkit")


def engine():
    name = os.environ.get("LUMPEKO_ENGINE", "chromium")
    if name not in ENGINES:
        fail("no browser engine %r: one of %s" % (name, ", ".join(ENGINES)))
    return name


def private_tmp():
    """A folder of the browser's own under /tmp, for its sockets: a socket's
    path holds 107 bytes, which a deep checkout's build tree would pass. It
    goes when the browser is closed."""
    return tempfile.mkdtemp(prefix="lumpeko-web.", dir="/tmp")


def spawn(args, **options):
    """A process of the test's in a session of its own, which stop() ends
    with all it started. It dies with the test: a test killed at its time
    limit (SIGKILL, which the test cannot catch) takes its browsers, their
    displays and sound servers with it."""
    return subprocess.Popen(DIES_WITH_PARENT + list(args), start_new_session=True, **options)


# Runs a command that is killed when its parent dies (PR_SET_PDEATHSIG):
# util-linux's, from Debian's essential packages. Not a preexec_fn: the
# test's server thread runs already, and a forked child may run no Python.
DIES_WITH_PARENT = ["setpriv", "--pdeathsig", "KILL", "--"]


def stop(proc, grace=10):
    """Ends a process started in a session of its own, and all it started."""
    if proc and proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        except ProcessLookupError:
            pass


def title_expected():
    """The title screen as the desktop game draws it at depth 24."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import img
    return img.compose_title(DATA, 24)[0]


def title_shown(b):
    """A test that the canvas shows the title, pixel for pixel (compared by
    their digest, which the page works out: a cheap poll in every engine)."""
    want = hashlib.sha256(title_expected().tobytes()).hexdigest()
    return lambda: b.digest() == want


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
    d = ImageChops.difference(a, b)
    box = d.getbbox()
    if not box:
        return 0, None
    n = sum(1 for p in d.crop(box).getdata() if p != (0, 0, 0))
    return n, box


# Where the meter bars are (the power's rows, the other three's columns),
# and where the bather sits (his pose and the legs over it), for a
# canvas() that reads only them.
BARS_BOXES = ((810, 30, W, 50), (820, 0, 840, 561), (900, 0, 920, 561), (980, 0, 1000, 561))
BATHER_BOX = (10, 285, 300, 545)


def pose(b):
    """The bather's pose in the page's frame: ukko, kalja, piiska or kiuas."""
    return pose_of(b.canvas(BATHER_BOX))[0]


def wait_pose(b, what, name, limit=10):
    """Waits for the bather in that pose; a wait in vain says the pose
    last seen."""
    seen = []

    def shown():
        seen[:] = [pose(b)]
        return seen[0] == name
    try:
        b.wait(what, shown, limit)
    except Failure:
        log("the bather was last seen as %s" % (seen or ["nothing"])[0])
        raise


def pose_of(picture):
    """The pose in a picture of the round, as play.pose_of reads it (the
    frame whose pixels, but for its colour key and the legs drawn over it,
    match best, and that share), in a twentieth of its time: a wait polls
    it while the browser beside it needs the machine."""
    x, y = play.POSE_AT
    best = ("none", 0.0)
    for name, pic, counted in pose_frames():
        d = different(picture.crop((x, y, x + pic.width, y + pic.height)), pic).histogram(counted)
        if sum(d) and d[0] / sum(d) > best[1]:
            best = (name, d[0] / sum(d))
    return best


def different(a, b):
    """255 where two RGB pictures differ, else 0."""
    red, green, blue = ImageChops.difference(a, b).split()
    return ImageChops.lighter(ImageChops.lighter(red, green), blue).point(lambda v: 255 if v else 0)


@functools.lru_cache(maxsize=None)
def pose_frames():
    """Each pose's frames, with the pixels that tell it (255): neither its
    colour key nor under the legs."""
    legs, legs_key = play.frame_set(os.path.join(DATA, "ukko2"))[0]
    frames = []
    for name in play.POSES:
        for pic, key in play.frame_set(os.path.join(DATA, name)):
            covered = Image.new("L", pic.size, 0)
            covered.paste(different(legs, Image.new("RGB", legs.size, legs_key)),
                          (play.LEGS_AT[0] - play.POSE_AT[0], play.LEGS_AT[1] - play.POSE_AT[1]))
            frames.append((name, pic, ImageChops.subtract(different(pic, Image.new("RGB", pic.size, key)), covered)))
    return frames


def power(b):
    """The power bar, alone."""
    return bars(b.canvas(BARS_BOXES[0]))[0]


def in_round(b):
    """A test that the round shows: its heat bar, which the title has not,
    at least where a round starts."""
    return lambda: bars(b.canvas(*BARS_BOXES))[1] >= 100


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
        self.started = 0

    def site(self, zip_path=None, encoded=False, link=None):
        self.sites.append(Site(self.scratch, zip_path, encoded, link))
        return self.sites[-1]

    def browser(self, width=W, height=H, engine_name=None, **options):
        """A browser of the test's engine, or of the one named, with one
        page."""
        self.started += 1
        folder = os.path.join(self.scratch, "browser%d" % self.started)
        os.makedirs(folder)
        module = __import__(engine_name or engine())
        self.browsers.append(module.Browser(folder, width, height, **options))
        return self.browsers[-1]

    def close(self, failed):
        for b in self.browsers:
            if failed:
                try:
                    lines = b.console or b.page_console()
                except Exception:
                    lines = []
                if lines:
                    log("--- the page's console in %s ---\n%s" % (b.name, "\n".join(lines[-30:])))
            b.close()
        for s in self.sites:
            s.close()


def run(test):
    """Runs test(session) with a scratch folder of its own, and exits with 0
    when it passes and 1 when it fails."""
    scratch = os.path.abspath(tempfile.mkdtemp(prefix="lumpeko-web.", dir=os.environ.get("TMPDIR")))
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
