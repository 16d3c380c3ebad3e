#!/usr/bin/python3
"""The browser draws the desktop's frames, pixel for pixel: the title, the
round, a throw charged and flying, a beer, and the picture that ends the
round, with status 1.

frames.txt is the script. lumpeko_shots (LUMPEKO_SHOTS) plays it natively
on classic SDL 1.2 at 32 bits, the format of an X display of depth 24; the
game from the web zip plays it in Chromium, its clock held still by the
page's Date.now (SDL's ticks come from gettimeofday, which reads it) and
moved only at the script's clock steps. Each frame of the canvas must equal
the native one: a single differing pixel fails."""
import os
import subprocess

from PIL import Image

import browser as B

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frames.txt")

# The game's clock, frozen: it moves only when the test moves it.
FROZEN_CLOCK = """
(() => {
  let now = 1765800000000;
  Date.now = () => now;
  window.lumpekoClock = (ms) => { now += ms; return now; };
})();
"""


def steps():
    out = []
    for n, line in enumerate(open(SCRIPT), 1):
        words = line.split("#")[0].split()
        if words:
            out.append((n, words))
    return out


def native(scratch):
    """The frames drawn natively, and the status the script ends with."""
    out = os.path.join(scratch, "native")
    os.makedirs(out)
    r = subprocess.run([os.environ["LUMPEKO_SHOTS"], "script", SCRIPT, out], cwd=B.ROOT,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    want = [int(w[1]) for _, w in steps() if w[0] == "end"]
    if r.returncode != (want[0] if want else 0):
        B.fail("lumpeko_shots ended with status %d: %s" % (r.returncode, r.stdout.strip()))
    return out


def test(session):
    frames = native(session.scratch)
    site = session.site()
    b = session.browser()
    b.before_load(FROZEN_CLOCK)
    b.open(site.url)

    def same_as(name):
        want = Image.open(os.path.join(frames, name + ".bmp")).convert("RGB")
        last = [None]

        def check():
            got = b.canvas()
            last[0] = got
            return got is not None and B.differing(got, want)[0] == 0
        try:
            b.wait("the frame \"%s\"" % name, check, 30)
        except B.Failure:
            if last[0] is None:
                raise
            n, box = B.differing(last[0], want)
            b.save("browser-" + name, last[0])
            want.save(os.path.join(b.scratch, "native-" + name + ".png"))
            B.fail("frame \"%s\": %d pixels differ from the desktop's, within %s" % (name, n, box))
        B.log("%-10s the same as on the desktop" % name)

    for n, words in steps():
        kind = words[0]
        if kind == "shot":
            same_as(words[1])
        elif kind == "key":
            b.key(words[1], words[2] == "down")
        elif kind == "clock":
            # The keys before it are taken first, as natively: the game's
            # main loop has run a whole animation frame since.
            b.frames(2)
            b.js("window.lumpekoClock(%d)" % int(words[1]))
        elif kind == "end":
            b.wait_js("the end of the game", "document.body.dataset.exitStatus !== undefined")
            if b.exit_status() != words[1]:
                B.fail("the game ended with status %s, not %s" % (b.exit_status(), words[1]))
            same_as(words[2])
            text = b.js("document.getElementById('ended').textContent")
            if "ended" not in text or b.js("document.getElementById('ended').hidden"):
                B.fail("the page does not say that the game has ended: %r" % text)
            B.log("status %s, and the page says: %s" % (words[1], text))


if __name__ == "__main__":
    B.run(test)
