#!/usr/bin/python3
"""The page as an accessibility audit sees it: axe-core's rules of WCAG
2.0, 2.1 and 2.2 at levels A and AA, and its best practices, with no
violation, in a desktop window and on a phone, at the loading note (over
a slow link), on the title, in a round and at the end. On the phone the
touch controls show in the round: Chromium's mobile emulation has them
from the start, Firefox and WebKit from the first touch, a tap on the
picture that also starts the round.

axe runs as the test's own script (the engine's evaluate, which the
page's security policy does not govern): the page itself is served as it
is. Also at the end: the note has the focus and names how the game ended
and how long the bather lasted; Start is marked inactive in the round, and
each held control pressed.

Environment, beside browser.py's: LUMPEKO_AXE, axe.min.js (tools/deps.sh
test puts it in build-axe/).
"""
import json
import os

import browser as B

TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]

# axe's run over the whole page: each violation by its rule, with the
# elements it found.
RUN = """axe.run(document, {runOnly: {type: 'tag', values: %s}, resultTypes: ['violations']}).then((r) =>
  r.violations.map((v) => ({id: v.id, help: v.help, nodes: v.nodes.slice(0, 4).map((n) =>
    n.target.join(' ') + ': ' + (n.failureSummary || '').replace(/\\s+/g, ' '))})))""" % json.dumps(TAGS)


def axe_source():
    path = os.environ.get("LUMPEKO_AXE", "")
    if not os.path.isfile(path):
        B.fail("no axe-core at %r: tools/deps.sh test installs it" % path)
    with open(path) as f:
        return f.read()


def audit(b, source, where):
    if not b.js("typeof window.axe === 'object'"):
        b.js("(() => {\n%s\n;return true; })()" % source)
    found = b.js(RUN)
    if found:
        B.fail("axe in %s, %s: %s" % (b.name, where, json.dumps(found, indent=1)))
    B.log("%s, %s: no violation" % (b.name, where))


def states(session, b, source, form):
    """The title, a round and its end, each audited."""
    b.wait("the title", B.title_shown(b), 60)
    audit(b, source, form + ", the title")
    if form == "a phone" and b.js("document.getElementById('pad').hidden"):
        x, y = b.centre("#canvas")
        b.touch("touchStart", (1, x, y))
        b.touch("touchEnd", (1, x, y))
    else:
        b.tap("space")
    b.wait("the round", B.in_round(b), 10)
    if form == "a phone":
        b.wait_js("Start marked inactive in the round",
                  "document.querySelector('[data-key=space]').getAttribute('aria-disabled') === 'true'", 10)
        x, y = b.centre('[data-key="left"]')
        b.touch("touchStart", (2, x, y))
        pressed = b.js("document.querySelector('[data-key=left]').getAttribute('aria-pressed')")
        b.touch("touchEnd", (2, x, y))
        if pressed != "true":
            B.fail("a held Beer is told as aria-pressed=%s" % pressed)
    audit(b, source, form + ", a round")
    b.tap("escape")
    b.wait_js("the end", "document.body.dataset.exitStatus === '0'", 10)
    got = b.js("[document.activeElement.id, document.getElementById('ended-text').textContent]")
    if got[0] != "ended" or "lasted" not in got[1]:
        B.fail("at the end the focus is on %r and the note says %r" % tuple(got))
    audit(b, source, form + ", the end")


def test(session):
    source = axe_source()
    # The loading note, over a link slow enough to see it.
    slow = session.site(link=(300000, 0.05))
    b = session.browser()
    b.open(slow.url)
    b.wait_js("the loading note's progress", "document.getElementById('progress') && !document.getElementById('status').hidden && "
              "document.getElementById('progress').value > 0", 60)
    audit(b, source, "a desktop window, loading")
    said = b.js("document.getElementById('said').textContent")
    if said != "Loading Lumpeko\u2026":
        B.fail("the live region says %r while the bytes come, before half of them" % said)
    b.close()
    session.browsers.remove(b)
    slow.close()

    site = session.site()
    b = session.browser()
    b.open(site.url)
    states(session, b, source, "a desktop window")
    # MiniBrowser's window is at least 447 pixels wide.
    p = session.browser(390 if B.engine() != "webkit" else 450, 844, touch=True)
    p.open(site.url)
    states(session, p, source, "a phone")


if __name__ == "__main__":
    B.run(test)
