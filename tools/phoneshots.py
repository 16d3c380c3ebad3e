#!/usr/bin/python3
"""The pictures of the browser build on a phone: the title with the touch
controls, and the round that Space starts, upright (390x844) and on its
side (844x390), as headless Chromium shows the page of the browser zip in
its mobile emulation. The title's are the README's, and all four the
manifest's. The game's clock stands still, as in the pixel test, so the
round's smoke and bather are caught at the same moment on every run;
pngquant packs them as tools/screenshots.sh does. Run by
`make screenshots` once `make web` has built the zip.
  tools/phoneshots.py ZIP"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as B  # noqa: E402
from pixels import FROZEN_CLOCK  # noqa: E402

DOCS = os.path.join(B.ROOT, "docs")


def save(session, b, name):
    raw = os.path.join(session.scratch, name + ".png")
    b.screenshot(raw)
    subprocess.run(["pngquant", "--speed", "1", "--strip", "--force", "--output",
                    os.path.join(DOCS, name + ".png"), raw], check=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
    print(os.path.join("docs", name + ".png"))


def shots(session):
    site = session.site(sys.argv[1])
    b = session.browser()
    b.before_load(FROZEN_CLOCK)
    for side, width, height in (("portrait", 390, 844), ("landscape", 844, 390)):
        b.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
               mobile=True)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.open(site.url)
        b.wait("the title", B.title_shown(b), 60)
        b.frames(3)
        save(session, b, "phone-" + side)
        # The round as it starts.
        b.tap("space")
        b.wait("the round", B.in_round(b), 30)
        b.wait("the bather at rest", lambda: B.pose(b) == "ukko", 30)
        b.frames(3)
        save(session, b, "phone-round-" + side)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    B.run(shots)
