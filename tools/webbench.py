#!/usr/bin/python3
"""Passes of the main loop per second of the browser zip in headless
Chromium, on the title screen and in the round, counted from the screen
updates that SDL's canvas driver adds up in Module.sdlUpdates (a pass
flips once). Part of make bench, beside tools/xbench.sh's rows. Then what
the page costs a visitor over an emulated link of 10 Mbit/s with 100 ms
of latency: a first visit's bytes (counted at the server) and its time to
the title, and a second visit's time with the server stopped.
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

    site = session.site(sys.argv[1])
    b = session.browser()
    b.call("Network.enable")
    b.call("Network.emulateNetworkConditions", offline=False, latency=100, downloadThroughput=10e6 / 8,
           uploadThroughput=10e6 / 8)
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 60)
    first = time.time() - b.opened
    b.wait_js("the page kept for offline play", "navigator.serviceWorker.controller !== null", 60)
    sent = site.server.sent
    site.close()
    b.open("about:blank")
    b.open(site.url)
    b.wait("the title with the server stopped", B.title_shown(b), 60)
    print("over 10 Mbit/s and 100 ms: a first visit moves %.2f MB and shows the title in %.1f s; "
          "the next, with the server stopped, in %.1f s" % (sent / 1e6, first, time.time() - b.opened))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    B.run(bench)
