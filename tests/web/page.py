#!/usr/bin/python3
"""The page around the game.

  page.py errors      a clear message, not a blank page, when a file of the
                      game is missing on the server, when the page is opened
                      from file://, and when WebAssembly is missing
  page.py keys        the keys reach the game without a click; the arrows
                      and Space never scroll a page around it, and the
                      browser keeps its own shortcuts. Inside another
                      page's frame the page asks for a click first.
  page.py fullscreen  F11 and Alt+Enter put the game's frame fullscreen, and
                      back
  page.py escape      Escape in fullscreen only leaves fullscreen, whether
                      the page sees it first or the browser has already
                      left; out of fullscreen it quits as ever
"""
import os
import sys

import browser as B


def errors(session):
    site = session.site()
    b = session.browser()

    # A file of the game missing on the server.
    os.rename(os.path.join(site.dir, "lumpeko.data.gz"), os.path.join(site.dir, "elsewhere.data"))
    b.open(site.url)
    said = b.wait_js("a message", "document.body && document.body.dataset.error", 30)
    B.log("lumpeko.data missing: %s" % said)
    if "lumpeko.data" not in said or not b.js("document.getElementById('status-text').textContent === "
                                              "document.body.dataset.error && !document.getElementById('status').hidden"):
        B.fail("the page does not show that lumpeko.data is missing: %r" % said)
    os.rename(os.path.join(site.dir, "elsewhere.data"), os.path.join(site.dir, "lumpeko.data.gz"))

    # Opened from the disk.
    b.open("file://" + os.path.join(site.dir, "index.html"))
    said = b.wait_js("a message", "document.body && document.body.dataset.error", 30)
    B.log("from file://: %s" % said)
    if "web server" not in said:
        B.fail("the page opened from file:// does not say that it needs a web server: %r" % said)

    # A browser without WebAssembly.
    b.before_load("delete window.WebAssembly;")
    b.open(site.url)
    said = b.wait_js("a message", "document.body && document.body.dataset.error", 30)
    B.log("no WebAssembly: %s" % said)
    if "WebAssembly" not in said:
        B.fail("the page without WebAssembly does not say so: %r" % said)


# A page of a game portal: text, the game in a frame, and more text below,
# taller than the window.
PORTAL = """<!doctype html><html><body style="margin:0">
<p>A portal's page.</p>
<iframe src="%s" width="1024" height="600" style="border:0"></iframe>
<div style="height:3000px">More games below.</div>
</body></html>"""

# Records whether the page prevented the browser's default for each key.
PREVENTED = """(() => {
  window.lumpekoPrevented = {};
  window.addEventListener('keydown', (e) => {
    window.lumpekoPrevented[e.code + (e.ctrlKey ? '+ctrl' : '')] = e.defaultPrevented;
  });
})()"""


def keys(session):
    site, b = B.at_title(session, 1024, 700)
    b.js(PREVENTED)
    # Space without a click first starts the round; the game's keys are
    # kept from the browser, the browser's shortcuts are not.
    b.tap("space")
    b.wait("the round", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    for name in ("up", "down", "left", "right", "page down"):
        b.tap(name)
    b.tap("f5")
    b.tap("r", modifiers=B.CTRL)
    prevented = b.js("window.lumpekoPrevented")
    B.log("default prevented: %s" % prevented)
    for code in ("Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageDown"):
        if prevented.get(code) is not True:
            B.fail("the page let the browser act on %s" % code)
    for code in ("F5", "KeyR+ctrl"):
        if prevented.get(code) is not False:
            B.fail("the page kept %s from the browser" % code)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)

    # In a portal's frame: the page asks for a click, then plays, and the
    # portal's page never scrolls.
    with open(os.path.join(os.path.dirname(site.dir), "portal.html"), "w") as f:
        f.write(PORTAL % (os.path.basename(site.dir) + "/"))
    b.open(site.root + "portal.html")
    game = "document.querySelector('iframe').contentWindow"
    b.wait_js("the game in the frame", "document.querySelector('iframe') && %s.lumpeko && "
              "%s.lumpeko.sdlUpdates > 0" % (game, game), 60)
    b.wait_js("the page to ask for a click", "[...%s.document.querySelectorAll('.note')].some(n => !n.hidden && "
              "n.textContent.includes('Click'))" % game, 10)
    b.click(512, 300)
    b.wait_js("the click to give the game the keyboard", "%s.document.hasFocus() && ![...%s.document."
              "querySelectorAll('.note')].some(n => !n.hidden && n.textContent.includes('Click'))" % (game, game), 10)
    b.tap("space")
    b.wait_js("the round in the frame", "%s.lumpeko.sdlAudio?.context?.state === 'running'" % game, 10)
    for name in ("down", "space", "page down", "down", "right"):
        b.tap(name)
    scrolled = b.js("[window.scrollY, %s.scrollY]" % game)
    if scrolled != [0, 0]:
        B.fail("the keys scrolled the portal's page to %d and the game's to %d" % tuple(scrolled))
    B.log("in a portal's frame: a click, then the keys, and nothing scrolled")


def fullscreen(session):
    b = B.at_title(session)[1]
    full = "document.fullscreenElement === document.querySelector('canvas')"

    def toggle(name, modifiers):
        if modifiers:
            b.key("left alt", True, modifiers)
        b.tap(name, modifiers)
        if modifiers:
            b.key("left alt", False)
    for name, modifiers in (("f11", 0), ("return", B.ALT)):
        toggle(name, modifiers)
        b.wait_js("the frame fullscreen after %s" % name, full, 10)
        box = b.js("(() => { const r = document.querySelector('canvas').getBoundingClientRect(); "
                   "return [r.width, r.height, innerWidth, innerHeight, "
                   "getComputedStyle(document.querySelector('canvas')).objectFit]; })()")
        B.log("%s: fullscreen, the canvas %dx%d in a window of %dx%d, object-fit %s" % (name, *box))
        if box[4] != "contain":
            B.fail("the fullscreen frame does not keep its proportions (object-fit %s)" % box[4])
        toggle(name, modifiers)
        b.wait_js("the frame back in the page after %s" % name, "document.fullscreenElement === null", 10)
    b.tap("space")
    b.wait("the round", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)


# When the page last saw fullscreen left, and an Escape: the page keeps an
# Escape from the game for a second after the browser left fullscreen.
ESCAPE_TIMES = """window.escapeTimes = {left: -Infinity, key: -Infinity};
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement) escapeTimes.left = performance.now();
});
window.addEventListener('keydown', (e) => { if (e.keyCode === 27) escapeTimes.key = performance.now(); }, true);
true"""


def escape(session):
    site, b = B.at_title(session)
    b.js(ESCAPE_TIMES)
    full = "document.fullscreenElement === document.querySelector('canvas')"
    for order in ("the page first", "the browser first"):
        for attempt in range(5):
            b.tap("f11")
            b.wait_js("the frame fullscreen", full, 10)
            if order == "the page first":
                b.tap("escape")
            else:
                b.js("document.exitFullscreen()")
                b.tap("escape")
            b.wait_js("the frame back in the page after Escape, %s" % order, "document.fullscreenElement === null", 10)
            # A busy machine may bring the key later than the page's second:
            # then it quits the game, as it should, and this proves nothing.
            if order == "the browser first" and b.js("escapeTimes.key - escapeTimes.left >= 1000"):
                B.log("Escape came a second after fullscreen was left: again")
                b.open(site.url)
                b.wait("the title", B.title_shown(b), 60)
                b.js(ESCAPE_TIMES)
                continue
            break
        else:
            B.fail("Escape never came within a second of leaving fullscreen")
        # The game would quit in its next pass: many go by.
        updates = b.js("window.lumpeko.sdlUpdates")
        b.wait_js("passes after Escape", "window.lumpeko.sdlUpdates > %d" % (updates + 30), 10)
        if b.exit_status() is not None:
            B.fail("Escape in fullscreen, %s, ended the game with status %s" % (order, b.exit_status()))
        B.log("Escape in fullscreen, %s: fullscreen left, the game goes on" % order)
    # Out of fullscreen for a while, Escape quits.
    b.wait_js("a second out of fullscreen", "new Promise(r => setTimeout(() => r(true), 1100))", 10)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)


if __name__ == "__main__":
    tests = {"errors": errors, "keys": keys, "fullscreen": fullscreen, "escape": escape}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
