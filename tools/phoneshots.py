#!/usr/bin/python3
"""The README's pictures of the browser build on a phone: the title with
the touch controls, upright (390x844) and on its side (844x390), as
headless Chromium shows the page of the browser zip in its mobile
emulation. pngquant packs them as tools/screenshots.sh does. Run by
`make screenshots` once `make web` has built the zip.
  tools/phoneshots.py ZIP"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as B  # noqa: E402

DOCS = os.path.join(B.ROOT, "docs")


def shots(session):
    site = session.site(sys.argv[1])
    b = session.browser()
    for name, width, height in (("phone-portrait", 390, 844), ("phone-landscape", 844, 390)):
        b.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
               mobile=True)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.open(site.url)
        b.wait("the title", B.title_shown(b), 60)
        b.frames(3)
        raw = os.path.join(session.scratch, name + ".png")
        b.screenshot(raw)
        subprocess.run(["pngquant", "--speed", "1", "--strip", "--force", "--output",
                        os.path.join(DOCS, name + ".png"), raw], check=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
        print(os.path.join("docs", name + ".png"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    B.run(shots)
