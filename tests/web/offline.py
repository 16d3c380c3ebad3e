#!/usr/bin/python3
"""The page on a real connection: what a first visit costs, a second one
with the server gone, a new release, and the page as an app. The test
server compresses nothing and sends Cache-Control: no-cache, so that only
the page's own storage can start the game without it.

  offline.py first    a first visit moves at most 3.6 MB, counted at the
                      server; the game's code and data, unpacked in the
                      page, are the build's bytes; Chromium finds the page
                      installable as an app
  offline.py encoded  from a server that sends the .gz files with
                      Content-Encoding: gzip, which the browser unpacks
                      itself, the game gets the same bytes
  offline.py again    a first visit fetches each file once and keeps the
                      code and data unpacked; once the page has been
                      played, it starts with the server stopped, with the
                      build's bytes
  offline.py update   a new release at the same address replaces the old
                      one whole: every visit shows one release's page with
                      that release's data, which the worker keeps unpacked
"""
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys
import time

import browser as B

# A first visit, headers and all, in every engine: 3.42 MB in Chromium and
# Firefox, 3.49 MB in WebKit, which fetches the page's modules again for the
# service worker and for the unpacking worker, with the pictures' rows
# filtered before gzip (4.36 MB before, in 1.5.0).
FIRST_VISIT_BYTES = 3_600_000

# Once the service worker has taken the page over, and the release's cache
# holds every file it keeps.
KEPT = """(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  if (!r || !r.active || r.active.state !== 'activated' || !navigator.serviceWorker.controller) return false;
  const names = await caches.keys();
  if (names.length !== 1) return false;
  return (await (await caches.open(names[0])).keys()).length >= 6 && names[0];
})()"""

# A SHA-256 in the page, as hex.
HEX = """const hex = async (b) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', b))]
    .map(x => x.toString(16).padStart(2, '0')).join('');"""

# The SHA-256 of the bytes the game was given.
GIVEN = """(async () => {
  %s
  const g = window.lumpeko;
  return [await hex(g.wasmBinary), await hex(g.getPreloadedPackage())];
})()""" % HEX


# The SHA-256 of what the release's cache keeps of the game's files.
KEPT_SUMS = """(async () => {
  %s
  const cache = await caches.open((await caches.keys())[0]);
  return Promise.all(['lumpeko.wasm.gz', 'lumpeko.data.gz'].map(async (n) => hex(await (await cache.match(n)).arrayBuffer())));
})()""" % HEX


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def the_build():
    """The SHA-256 of the code and data the build linked and packed."""
    game = os.path.join(os.path.dirname(os.environ["LUMPEKO_WEB_ZIP"]), "game")
    return [sha256(os.path.join(game, "lumpeko.wasm")), sha256(os.path.join(game, "lumpeko.data"))]


def given_the_build(b):
    """The game got what the build linked and packed, unpacked again."""
    if b.js(GIVEN) != the_build():
        B.fail("the game was given other code or data than the build's")


def first(session):
    site, b = B.at_title(session)
    cache = b.wait_js("the page kept for offline play", KEPT, 30)
    sent = site.server.sent
    B.log("a first visit moved %d bytes, and the page keeps %s" % (sent, cache))
    if sent > FIRST_VISIT_BYTES:
        B.fail("a first visit moved %d bytes, more than %d" % (sent, FIRST_VISIT_BYTES))

    given_the_build(b)

    errors = b.call("Page.getInstallabilityErrors")["installabilityErrors"]
    manifest = b.call("Page.getAppManifest")
    if errors or manifest.get("errors"):
        B.fail("Chromium finds the page not installable: %s %s" % (errors, manifest.get("errors")))
    app = json.loads(manifest["data"])
    B.log("installable as %r, %s, icons %s" % (app["name"], app["display"], [i["sizes"] for i in app["icons"]]))


def encoded(session):
    site = session.site(encoded=True)
    b = session.browser()
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 60)
    given_the_build(b)
    b.wait_js("the page kept for offline play", KEPT, 30)
    b.open("about:blank")
    b.open(site.url)
    b.wait("the title again", B.title_shown(b), 30)
    given_the_build(b)
    B.log("sent with Content-Encoding: gzip, the game got the build's bytes, and again from the page's cache")


def again(session):
    site, b = B.at_title(session)
    b.wait_js("the page kept for offline play", KEPT, 30)
    # Each file once: a browser that did not take the page's early
    # requests for its own would fetch the game twice.
    B.log("a first visit moved %d bytes" % site.server.sent)
    if site.server.sent > FIRST_VISIT_BYTES:
        B.fail("a first visit moved %d bytes, more than %d" % (site.server.sent, FIRST_VISIT_BYTES))
    # Kept unpacked: the next visit neither unpacks nor hashes them.
    if b.js(KEPT_SUMS) != the_build():
        B.fail("the cache keeps other bytes than the build's code and data, unpacked")
    b.tap("space")
    b.wait("the round", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)

    site.close()
    b.open("about:blank")
    b.open(site.url)
    b.wait("the title with the server stopped", B.title_shown(b), 30)
    took = time.time() - b.opened
    B.log("with the server stopped the title showed %.2f s after the page was opened" % took)
    given_the_build(b)
    b.tap("space")
    b.wait("the round with the server stopped", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)


def other_release(folder):
    """Makes the site in folder another release: the title picture's top
    left corner red, its pictures filtered by the build's own rowfilter,
    and the page and the service worker that say so."""
    game = os.path.join(os.path.dirname(os.environ["LUMPEKO_WEB_ZIP"]), "game")
    packed = os.path.join(folder, "lumpeko.data.gz")
    with open(packed, "rb") as f:
        old_gz = f.read()
    with open(os.path.join(game, "lumpeko.data"), "rb") as f:
        old_data = f.read()
    data = bytearray(old_data)
    with open(os.path.join(folder, "lumpeko.js.gz"), "rb") as f:
        script = gzip.decompress(f.read()).decode()
    start = int(re.search(r'"filename":"/data/tausta1.bmp","start":(\d+)', script).group(1))
    pixels = start + int.from_bytes(data[start + 10:start + 14], "little")
    for y in range(10):
        row = pixels + (599 - y) * 1024 * 3
        data[row:row + 30] = b"\x00\x00\xff" * 10
    scratch = os.path.dirname(os.path.dirname(folder))
    plain, filtered = os.path.join(scratch, "data"), os.path.join(scratch, "data.filtered")
    with open(plain, "wb") as f:
        f.write(data)
    starts = re.findall(r'"filename":"[^"]*\.bmp","start":(\d+)', script)
    pictures = subprocess.run([os.path.join(game, "rowfilter"), plain, filtered] + starts, check=True,
                              capture_output=True, text=True).stdout.strip()
    with open(filtered, "rb") as f:
        new_gz = gzip.compress(f.read(), mtime=0)
    with open(packed, "wb") as f:
        f.write(new_gz)
    with open(os.path.join(game, "lumpeko.data.pictures")) as f:
        old_pictures = f.read().strip()
    swap = {hashlib.sha256(old_gz).hexdigest(): hashlib.sha256(new_gz).hexdigest(),
            hashlib.sha256(old_data).hexdigest(): hashlib.sha256(data).hexdigest(),
            '[%d,"' % len(old_gz): '[%d,"' % len(new_gz), old_pictures: pictures}
    for page in ("release.js", "sw.js"):
        path = os.path.join(folder, page)
        with open(path) as f:
            text = f.read()
        release = re.search(r"var RELEASE = '([0-9a-f]+)'", text).group(1)
        for old, new in list(swap.items()) + [(release, "b" * len(release))]:
            if old not in text:
                B.fail("%s does not list %s" % (page, old[:40]))
            text = text.replace(old, new)
        with open(path, "w") as f:
            f.write(text)
    return release, "b" * len(release), hashlib.sha256(data).hexdigest()


def release_shown(b):
    """The release of the page, and whether its title is the red-cornered
    one, once it shows."""
    def shown():
        if not b.js("!!(window.lumpeko && window.lumpeko.sdlUpdates)"):
            return None
        return b.js("window.lumpekoRelease"), b.canvas((0, 0, 10, 10)).getpixel((5, 5)) == (255, 0, 0)
    return b.wait("a title", shown, 30)


def update(session):
    site = session.site()
    b = session.browser()
    b.open(site.url)
    old = release_shown(b)[0]
    b.wait_js("the page kept for offline play", KEPT, 30)
    B.log("release %s kept" % old)

    old, new, new_data = other_release(site.dir)
    for visit in range(1, 4):
        b.open("about:blank")
        b.open(site.url)
        release, red = release_shown(b)
        B.log("visit %d after the new release: release %s, %s title" % (visit, release, "the new" if red else "the old"))
        if (release == new) != red:
            B.fail("release %s's page with the other release's data" % release)
        if release == new:
            break
        # The browser looks for it once the page leaves it time: a round
        # over, or the page hidden.
        b.tap("escape")
        b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
        b.wait_js("the new release kept", KEPT.replace("&& names[0]", "&& names[0] === 'lumpeko-%s'" % new), 60)
    else:
        B.fail("the new release did not take over")
    if b.js("caches.keys()") != ["lumpeko-" + new]:
        B.fail("the old release is still kept: %s" % b.js("caches.keys()"))
    # The worker fetched the new data gzipped and keeps it unpacked.
    if b.js(KEPT_SUMS)[1] != new_data:
        B.fail("the worker keeps other bytes than the new release's data, unpacked")


if __name__ == "__main__":
    tests = {"first": first, "encoded": encoded, "again": again, "update": update}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
