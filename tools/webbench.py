#!/usr/bin/python3
"""The browser zip in each engine the tests drive (Chromium, Firefox,
WebKitGTK): passes of the main loop per second on the title screen and in
the round, counted from the screen updates that SDL's canvas driver adds
up in Module.sdlUpdates (a pass flips once), and frames shown per second
in the round, counted from the page's animation frames; in Chromium also
with its CPU slowed 4 times, as a phone's. Part of make bench, beside
tools/xbench.sh's rows. Then what the page costs a visitor over a link of
10 Mbit/s with 100 ms of latency, which the test server paces for every
engine alike: a first visit's bytes and its time to the title, and a
second visit's time with the server stopped; in Chromium also with its
CPU slowed 4 times. With --timedemo, the timedemo alone instead: the
recorded game of FILE watched as fast as it goes in each engine
(window.lumpekoWatch), in passes a second from its first picture to its
end.
  tools/webbench.py ZIP
  tools/webbench.py ZIP --timedemo FILE"""
import base64
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as B  # noqa: E402

NAMES = {"chromium": "headless Chromium", "firefox": "headless Firefox ESR", "webkit": "WebKitGTK under Xvfb"}

# Passes and animation frames a second over the next 3 s, counted in the
# page: nothing is read from it meanwhile.
RATES = """new Promise((done) => {
  const game = window.lumpeko, n0 = game.sdlUpdates, t0 = performance.now();
  let frames = 0;
  const frame = () => {
    frames++;
    const t = performance.now();
    if (t - t0 < 3000) requestAnimationFrame(frame);
    else done([(game.sdlUpdates - n0) * 1000 / (t - t0), frames * 1000 / (t - t0)]);
  };
  requestAnimationFrame(frame);
})"""

# The game's first frame: cheap to ask for, unlike the canvas's pixels,
# whose reading would slow the load it times.
DRAWN = "!!(window.lumpeko && window.lumpeko.sdlUpdates > 0)"


def row(what, title, round_, frames):
    print("%-44s %12s %10.0f %9.0f frames/s" % (what, "%.0f" % title if title else "", round_, frames))


def rates(session, name, throttle=None):
    site = session.site(sys.argv[1])
    b = session.browser(engine_name=name)
    if throttle:
        b.call("Emulation.setCPUThrottlingRate", rate=throttle)
    b.open(site.url)
    b.wait_js("the game", DRAWN, 120)
    time.sleep(1)
    title = b.js(RATES)[0]
    b.tap("space")
    time.sleep(1)
    round_, frames = b.js(RATES)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 30)
    b.close()
    session.browsers.remove(b)
    return title, round_, frames


# When the game's first frame came, in seconds from the page's navigation:
# an animation-frame poll in the page notes it, and the bench reads the
# note only every half second. Polling the page itself, as a test does,
# takes the page's own thread and made a phone's start read 0.4 s later.
SHOWN = """(() => {
  const poll = () => {
    if (window.lumpeko && window.lumpeko.sdlUpdates > 0) window.lumpekoShown = performance.now() / 1000;
    else requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
})()"""


def shown(b, what):
    """Seconds from navigation to the game's first frame. An engine that
    runs no script before the page's is polled, as the tests do."""
    if not b.preload:
        b.wait_js(what, DRAWN, 120)
        return time.time() - b.opened
    return b.wait(what, lambda: b.js("window.lumpekoShown"), 120, every=0.5)


def visits(session, name, throttle=None):
    site = session.site(sys.argv[1], link=(10e6 / 8, 0.1))
    b = session.browser(engine_name=name)
    if b.preload:
        b.before_load(SHOWN)
    if throttle:
        b.call("Emulation.setCPUThrottlingRate", rate=throttle)
    b.open(site.url)
    first = shown(b, "the first frame")
    b.wait("the title", B.title_shown(b), 10)
    b.wait_js("the page kept for offline play", "navigator.serviceWorker.controller !== null", 120)
    sent = site.server.sent
    site.close()
    b.open("about:blank")
    b.open(site.url)
    again = shown(b, "the first frame with the server stopped")
    b.wait("the title with the server stopped", B.title_shown(b), 10)
    b.close()
    session.browsers.remove(b)
    return sent, first, again


# The recorded game watched fast in a new game: from its first picture
# (the new game's first screen update) to its end, with its passes.
TIMEDEMO = """((data) => new Promise((done) => {
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  const before = window.lumpeko;
  let t0 = 0;
  const first = () => {
    if (window.lumpeko !== before && window.lumpeko.sdlUpdates > 0) t0 = performance.now();
    else requestAnimationFrame(first);
  };
  requestAnimationFrame(first);
  window.lumpekoWatch(bytes, { fast: true }).then((end) =>
    done([end && end.end ? end.end.passes : 0, performance.now() - t0]));
}))"""


def timedemo(session, name, data):
    site = session.site(sys.argv[1])
    b = session.browser(engine_name=name)
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 120)
    passes, ms = b.js(TIMEDEMO + "(%s)" % repr(data))
    b.close()
    session.browsers.remove(b)
    if not passes:
        B.fail("the timedemo did not end")
    return passes * 1000 / ms


def timedemos(session):
    with open(sys.argv[3], "rb") as f:
        data = base64.b64encode(f.read()).decode()
    for name in B.ENGINES:
        try:
            print("%-44s %12.0f" % ("browser zip in " + NAMES[name], timedemo(session, name, data)))
        except B.Failure as e:
            print("%-44s %s" % ("browser zip in " + NAMES[name], e))


def bench(session):
    for name in B.ENGINES:
        try:
            row("browser zip in " + NAMES[name], *rates(session, name))
            if name == "chromium":
                row("  with its CPU slowed 4 times (a phone's)", *rates(session, name, 4))
        except B.Failure as e:
            print("%-44s %s" % ("browser zip in " + NAMES[name], e))
    print()
    for name in B.ENGINES:
        for throttle in ((None, 4) if name == "chromium" else (None,)):
            what = NAMES[name] + (" with its CPU slowed %d times" % throttle if throttle else "")
            try:
                sent, first, again = visits(session, name, throttle)
                print("%s, over 10 Mbit/s and 100 ms: a first visit moves %.2f MB and shows the title in %.1f s; "
                      "the next, with the server stopped, in %.2f s" % (what, sent / 1e6, first, again))
            except B.Failure as e:
                print("%s: %s" % (what, e))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[2] == "--timedemo":
        B.run(timedemos)
    elif len(sys.argv) == 2:
        B.run(bench)
    else:
        sys.exit(__doc__)
