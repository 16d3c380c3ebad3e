#!/usr/bin/python3
"""Passes of the main loop per second of the browser zip in headless
Chromium, on the title screen and in the round, counted from the screen
updates that SDL's canvas driver adds up in Module.sdlUpdates (a pass
flips once). Part of make bench, beside tools/xbench.sh's rows.
  tools/webbench.py ZIP"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as B  # noqa: E402


def rate(b, seconds):
    n1, t1 = b.js("[window.lumpeko.sdlUpdates, performance.now()]")
    time.sleep(seconds)
    n2, t2 = b.js("[window.lumpeko.sdlUpdates, performance.now()]")
    return (n2 - n1) * 1000 / (t2 - t1)


def bench(session):
    site = session.site(sys.argv[1])
    b = session.browser()
    b.open(site.url)
    b.wait_js("the game", "window.lumpeko && window.lumpeko.sdlUpdates > 0", 60)
    time.sleep(1)
    title = rate(b, 3)
    b.tap("space")
    time.sleep(1)
    round_ = rate(b, 3)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    print("%-44s %12.0f %10.0f" % ("browser zip in headless Chromium", title, round_))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    B.run(bench)
