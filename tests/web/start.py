#!/usr/bin/python3
"""The page loads and shows the title, as the desktop draws it, on the
page's first canvas (a 1024x600 backing store). The frame is centred and
scaled to the window, its proportions kept and its pixels sharp when
larger; added to a Home Screen, the page says it opens as an app. The
time from opening the page to the title is measured."""
import time

import browser as B


def frame_box(b):
    return b.js("""(() => {
        const r = document.querySelector('canvas').getBoundingClientRect();
        return [r.left, r.top, r.width, r.height, getComputedStyle(document.querySelector('canvas')).imageRendering];
    })()""")


def test(session):
    b = B.at_title(session)[1]
    B.log("the title %.2f s after the page was opened" % (time.time() - b.opened))

    if not b.js("document.getElementById('status').hidden"):
        B.fail("the loading note still shows over the title")
    n = b.js("document.querySelectorAll('canvas').length")
    if n != 1:
        B.fail("%d canvases on the page" % n)
    if b.js("window.lumpeko.print === undefined"):
        B.fail("the page gave the game no print")
    text = "\n".join(b.console)
    if "toimi" in text:
        B.fail("the game has no sound: %s" % text)

    # Fitted to the window, centred, and sharp when scaled up: the engine's
    # own part, the centring and the drawing, one way each (the sizes for
    # any window are layout.js's unit tests').
    for width, height, want in ((1280, 800, (0, 25, 1280, 750)), (1400, 600, (188, 0, 1024, 600))):
        b.size(width, height)
        box = b.wait("the frame to fit %dx%d" % (width, height),
                     lambda: (lambda f: f if [round(v) for v in f[:4]] == list(want) else None)(frame_box(b)), 10)
        rendering = "pixelated" if box[2] > 1024 else "auto"
        if box[4] != rendering:
            B.fail("a frame of %dx%d is drawn %s, not %s" % (box[2], box[3], box[4], rendering))
        B.log("window %dx%d: the frame at (%d, %d), %dx%d, drawn %s" % (width, height, *box))
    if b.canvas() is None:
        B.fail("the canvas lost its 1024x600 backing store when scaled")

    # Added to an iPhone's or iPad's Home Screen, the page opens as an app:
    # Safari reads its own meta tag and icon, and the manifest.
    app = b.js("""(async () => {
        const href = (s) => document.querySelector(s).href;
        const icon = await fetch(href('link[rel=apple-touch-icon]'));
        const manifest = await (await fetch(href('link[rel=manifest]'))).json();
        return [document.querySelector('meta[name=apple-mobile-web-app-capable]')?.content,
                icon.ok && icon.headers.get('Content-Type'), manifest.display];
    })()""")
    B.log("on a Home Screen: apple-mobile-web-app-capable %s, its icon %s, the manifest's display %s" % tuple(app))
    if app[0] != "yes" or app[1] != "image/png" or app[2] not in ("fullscreen", "standalone"):
        B.fail("added to a Home Screen the page would not open as an app: %s" % app)

if __name__ == "__main__":
    B.run(test)
