#!/usr/bin/python3
"""The browser zip in each engine the tests drive (Chromium, Firefox,
WebKitGTK): passes of the main loop per second on the title screen and in
the round, counted from the screen updates that SDL's canvas driver adds
up in Module.sdlUpdates (a pass flips once), and frames shown per second
in the round, counted from the page's animation frames; in Chromium also
with its CPU slowed 4 and 6 times, as a phone's, and where the page's
thread spends 3 s of a round at 4x, by function. Part of make bench, beside
tools/xbench.sh's rows. Then what the page costs a visitor over a link of
10 Mbit/s with 100 ms of latency, which the test server paces for every
engine alike: a first visit's bytes and its time to the title, and a
second visit's time with the server stopped; in Chromium also with its
CPU slowed 4 times. Then Chromium's first visit at 1x and 4x, over its
own network emulation and over the paced server: the title's moment, the
data's last byte, and the time between them; and the next visit's.
With --timedemo, the timedemo alone instead: the recorded game of FILE
watched as fast as it goes in each engine (window.lumpekoWatch), in
passes a second from its first picture to its end. With --visits,
Chromium's first visits alone. With --profile, where
Chromium's main thread spends a first visit at 4x over its network
emulation, from the data's last byte to the title, by function; SYMBOLS
(emcc's --emit-symbol-map, by default game/lumpeko.js.symbols beside the
zip) names the WebAssembly's functions. With --profile round, where it
spends 3 s of a round at 4x instead; with --rates, the round's rates in
Chromium at 1x, 4x and 6x alone.
  tools/webbench.py ZIP
  tools/webbench.py ZIP --timedemo FILE
  tools/webbench.py ZIP --visits
  tools/webbench.py ZIP --rates
  tools/webbench.py ZIP --profile [SYMBOLS]
  tools/webbench.py ZIP --profile round [SYMBOLS]"""
import base64
import collections
import json
import os
import re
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


def rates(session, name, throttle=None, profile=False):
    """Passes a second on the title and in the round, and frames shown a
    second in the round; with profile, the page thread's profile of those
    3 s of the round instead of the title's rate (the sampling costs the
    page some of its frames)."""
    site = session.site(sys.argv[1])
    b = session.browser(engine_name=name)
    if throttle:
        b.call("Emulation.setCPUThrottlingRate", rate=throttle)
    b.open(site.url)
    b.wait_js("the game", DRAWN, 120)
    time.sleep(1)
    title = None if profile else b.js(RATES)[0]
    b.tap("space")
    time.sleep(1)
    if profile:
        b.call("Profiler.enable")
        b.call("Profiler.setSamplingInterval", interval=200)
        b.call("Profiler.start")
    round_, frames = b.js(RATES)
    if profile:
        title = b.call("Profiler.stop")["profile"]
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


# The title's moment, stamped by the page's own drawing: the first
# putImageData whose picture has a dozen of the title's pixels. Nothing
# polls: the bench reads window.lumpekoTitle every half second.
STAMP = """((width, samples) => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const d = image.data;
    if (image.width === width && samples.every(([at, r, g, b]) => d[at] === r && d[at + 1] === g && d[at + 2] === b)) {
      window.lumpekoTitle = performance.now();
      CanvasRenderingContext2D.prototype.putImageData = put;
    }
    return put.call(this, image, ...rest);
  };
})"""

# The data file's last byte in the page's resource timing, in ms from
# navigation.
LAST_BYTE = """(() => {
  const e = performance.getEntriesByName(new URL('lumpeko.data.gz', location.href).href)[0];
  return e ? e.responseEnd : null;
})()"""

LINK = (10e6 / 8, 0.1)


def stamp():
    """The stamping script, with 12 pixels of the title on a grid."""
    title = B.title_expected().convert("RGB")
    px = title.load()
    samples = []
    for y in (70, 300, 530):
        for x in (60, 380, 640, 960):
            samples.append([(y * title.width + x) * 4] + list(px[x, y]))
    return "%s(%d, %s)" % (STAMP, title.width, json.dumps(samples))


def titled(b, what):
    """Seconds from navigation to the title, read every half second."""
    return b.wait(what, lambda: b.js("window.lumpekoTitle"), 120, every=0.5) / 1000


def first_visit(session, throttle, emulated, profile=False):
    """A first visit in Chromium over 10 Mbit/s and 100 ms of latency, by
    Chromium's own network emulation (the server unpaced) or by the paced
    server: the title and the data's last byte from navigation, in
    seconds, and the next visit's title with the server stopped; with
    profile, the main thread's profile of the first visit instead, and the
    data's last byte on the profile's clock."""
    site = session.site(sys.argv[1], link=None if emulated else LINK)
    b = session.browser(engine_name="chromium")
    events = []
    if emulated:
        heard = b._event

        def event(m):
            if m.get("method") in ("Network.requestWillBeSent", "Network.loadingFinished"):
                events.append(m)
            heard(m)
        b._event = event
        b.call("Network.enable")
        b.call("Network.setCacheDisabled", cacheDisabled=True)
        b.call("Network.emulateNetworkConditions", offline=False, latency=LINK[1] * 1000,
               downloadThroughput=LINK[0], uploadThroughput=-1)
    b.before_load(stamp())
    if throttle:
        b.call("Emulation.setCPUThrottlingRate", rate=throttle)
    if profile:
        b.call("Profiler.enable")
        b.call("Profiler.setSamplingInterval", interval=200)
        b.call("Profiler.start")
    b.open(site.url)
    title = titled(b, "the title")
    if profile:
        got = b.call("Profiler.stop")["profile"]
    last = b.wait("the data's last byte", lambda: b.js(LAST_BYTE), 10) / 1000
    if profile:
        # The page's clock and the profile's meet at the data's last byte.
        data = next(m["params"]["requestId"] for m in events if m["method"] == "Network.requestWillBeSent"
                    and m["params"]["request"]["url"].endswith("/lumpeko.data.gz"))
        done = next(m["params"]["timestamp"] for m in events if m["method"] == "Network.loadingFinished"
                    and m["params"]["requestId"] == data)
        b.close()
        session.browsers.remove(b)
        return title, last, got, done * 1e6
    b.wait_js("the page kept for offline play", "navigator.serviceWorker.controller !== null", 120)
    site.close()
    b.open("about:blank")
    b.open(site.url)
    again = titled(b, "the title with the server stopped")
    b.close()
    session.browsers.remove(b)
    return title, last, again


def first_visits(session):
    print("Chromium, a first visit over 10 Mbit/s and 100 ms: the title and the data's last byte from navigation, "
          "and the next visit with the server stopped")
    for throttle in (None, 4):
        for emulated in (True, False):
            what = "  %s, CPU %s" % ("Chromium's network emulation" if emulated else "the paced server",
                                     "slowed %d times" % throttle if throttle else "1x")
            try:
                title, last, again = first_visit(session, throttle, emulated)
                print("%-50s title %5.2f s, last byte %5.2f s, title after it %5.2f s; next visit %5.2f s"
                      % (what, title, last, title - last, again))
            except B.Failure as e:
                print("%-50s %s" % (what, e))


def symbols(path):
    """The WebAssembly's function names by index."""
    if not os.path.isfile(path):
        return {}
    with open(path) as f:
        pairs = [line.rstrip("\n").split(":", 1) for line in f if ":" in line]
    # C++ names come demangled, with \XX for the characters a name section
    # cannot hold.
    return {int(i): re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), n) for i, n in pairs}


def where(node, names):
    """A profile node's function, as a reader knows it."""
    frame = node["callFrame"]
    name, url = frame["functionName"], frame["url"]
    if url.startswith("wasm://"):
        for prefix in ("$func", "wasm-function["):
            if name.startswith(prefix):
                index = int(name[len(prefix):].rstrip("]"))
                return "wasm " + names.get(index, name)
        return "wasm " + name
    if not url:
        return name or "(anonymous)"
    return "%s %s:%d" % (name or "(anonymous)", url.rsplit("/", 1)[-1], frame["lineNumber"] + 1)


def symbol_map(path=None):
    return symbols(path or os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "game",
                                        "lumpeko.js.symbols"))


IDLE = ("(idle)", "(program)", "(garbage collector)", "(root)")


def round_profile(session, throttle=4, path=None, top=12):
    """Where the page's thread spends 3 s of a round with the CPU slowed
    THROTTLE times: each function's own time as a share of the whole, the
    share busy (all but idle), and the frames and passes a second it ran
    at meanwhile."""
    names = symbol_map(path)
    profile, passes, frames = rates(session, "chromium", throttle, profile=True)
    nodes = {n["id"]: where(n, names) for n in profile["nodes"]}
    spent = collections.Counter()
    deltas = profile["timeDeltas"]
    for i, node in enumerate(profile["samples"]):
        spent[nodes[node]] += deltas[i + 1] if i + 1 < len(deltas) else 0
    total = sum(spent.values()) or 1
    wasm = sum(us for name, us in spent.items() if name.startswith("wasm "))
    print("Chromium with its CPU slowed %d times, 3 s of a round profiled: %.0f frames/s, %.0f passes/s; "
          "the page's thread busy %.1f %% (the browser's own work %.1f %%, garbage collection %.1f %%), "
          "the game's WebAssembly %.1f %%; by function, its own time:"
          % (throttle, frames, passes, 100 - 100 * spent["(idle)"] / total, 100 * spent["(program)"] / total,
             100 * spent["(garbage collector)"] / total, 100 * wasm / total))
    for name, us in spent.most_common(top + len(IDLE)):
        if name not in IDLE and us * 200 >= total:
            print("  %5.1f %%  %s" % (100 * us / total, name[:110]))


def profiled(session):
    names = symbol_map(sys.argv[3] if len(sys.argv) > 3 else None)
    title, last, profile, last_at = first_visit(session, 4, True, profile=True)
    title_at = last_at + (title - last) * 1e6
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {c: n["id"] for n in profile["nodes"] for c in n.get("children", ())}
    before = collections.Counter()
    after = collections.Counter()
    # With its callees, each function once a sample.
    within = collections.Counter()
    t = profile["startTime"]
    samples, deltas = profile["samples"], profile["timeDeltas"]
    for i, node in enumerate(samples):
        t += deltas[i]
        took = deltas[i + 1] if i + 1 < len(deltas) else 0
        if t < last_at:
            before[where(nodes[node], names)] += took
        elif t < title_at:
            after[where(nodes[node], names)] += took
            stack = set()
            while node in parent:
                stack.add(where(nodes[node], names))
                node = parent[node]
            for name in stack:
                within[name] += took
    print("Chromium with its CPU slowed 4 times, a first visit over its network emulation: the data's last byte at "
          "%.2f s, the title at %.2f s (%.2f s after it)" % (last, title, title - last))
    idle = IDLE
    for label, spent in (("before the last byte", before), ("from the last byte to the title", after)):
        total = sum(spent.values())
        busy = total - sum(spent[k] for k in idle)
        print("\n%s: %.0f ms, %.0f ms of it busy (%s); by function, its own time:" % (
            label, total / 1000, busy / 1000, ", ".join("%s %.0f ms" % (k, spent[k] / 1000) for k in idle[:3])))
        for name, us in spent.most_common(30 if spent is after else 12):
            if name not in idle and us >= 2000:
                print("  %7.0f ms  %s" % (us / 1000, name[:110]))
    print("\nfrom the last byte to the title, with what each calls:")
    for name, us in within.most_common(30):
        if name not in idle and us >= 5000:
            print("  %7.0f ms  %s" % (us / 1000, name[:110]))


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


def round_rates(session):
    """The round's frames and passes a second in Chromium at 1x, 4x and 6x."""
    print("%-44s %12s %10s %9s" % ("", "title screen", "round", "shown"))
    for throttle in (None, 4, 6):
        what = "Chromium, CPU " + ("slowed %d times" % throttle if throttle else "1x")
        try:
            row(what, *rates(session, "chromium", throttle))
        except B.Failure as e:
            print("%-44s %s" % (what, e))


def bench(session):
    for name in B.ENGINES:
        try:
            row("browser zip in " + NAMES[name], *rates(session, name))
            if name == "chromium":
                for throttle in (4, 6):
                    row("  with its CPU slowed %d times (a phone's)" % throttle, *rates(session, name, throttle))
        except B.Failure as e:
            print("%-44s %s" % ("browser zip in " + NAMES[name], e))
    print()
    try:
        round_profile(session)
    except B.Failure as e:
        print("Chromium's profile of a round: %s" % e)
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
    print()
    first_visits(session)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[2] == "--timedemo":
        B.run(timedemos)
    elif len(sys.argv) == 3 and sys.argv[2] == "--visits":
        B.run(first_visits)
    elif len(sys.argv) in (4, 5) and sys.argv[2:4] == ["--profile", "round"]:
        B.run(lambda session: round_profile(session, path=sys.argv[4] if len(sys.argv) > 4 else None, top=30))
    elif len(sys.argv) == 3 and sys.argv[2] == "--rates":
        B.run(round_rates)
    elif len(sys.argv) in (3, 4) and sys.argv[2] == "--profile":
        B.run(profiled)
    elif len(sys.argv) == 2:
        B.run(bench)
    else:
        sys.exit(__doc__)
