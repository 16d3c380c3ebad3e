#!/usr/bin/python3
"""The page's own Content-Security-Policy: no inline script or style, no
eval, nothing from elsewhere; and nothing the page does breaks it. A
listener, in place before the page's scripts, records every
securitypolicyviolation while the test plays: a round by keys, its
recording saved and a replay dropped on the page and watched, a fresh
game, the touch controls on a phone (which show what the game tells the
page: Start idle in the round, Sound crossed out while muted), and a
second visit with the server stopped. At the end an inline script and a
style attribute, added by the test, must be refused and reported, so the
policy is in force and the listener hears it."""

import os

import browser as B

LISTEN = """(() => {
  window.lumpekoViolations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.lumpekoViolations.push([e.effectiveDirective, e.blockedURI, e.sourceFile + ':' + e.lineNumber,
                                   e.sample].join(' '));
  }, true);
})()"""

# Once the service worker serves the page and its release's cache holds
# the page's own files.
KEPT = """(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  if (!r || !r.active || r.active.state !== 'activated' || !navigator.serviceWorker.controller) return false;
  const names = await caches.keys();
  if (names.length !== 1) return false;
  const kept = (await (await caches.open(names[0])).keys()).map((q) => q.url.split('/').pop());
  return ['', 'page.css', 'page.js', 'release.js', 'lumpeko.data.gz'].every((f) => kept.includes(f));
})()"""

FORBIDDEN = ("'unsafe-inline'", "'unsafe-eval'", "*", "http:", "https:")


def none_reported(b, during):
    got = b.js("window.lumpekoViolations")
    if got is None:
        B.fail("the listener was not in place %s" % during)
    if got:
        B.fail("the policy was broken %s: %s" % (during, got))
    B.log("no violation %s" % during)


def has_class(b, key, name):
    return b.js("document.querySelector('[data-key=%s]').classList.contains('%s')" % (key, name))


def tap(b, key, finger):
    x, y = b.centre('[data-key="%s"]' % key)
    b.touch("touchStart", (finger, x, y))
    b.touch("touchEnd", (finger, x, y))


def test(session):
    site, b = B.at_title(session, before_load=LISTEN)
    policy = b.js("document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
    B.log("the policy: %s" % policy)
    directives = {d.split()[0]: d.split()[1:] for d in policy.split(";") if d.strip()}
    for name in ("default-src", "script-src", "style-src"):
        if name not in directives or any(w in FORBIDDEN for w in directives[name]):
            B.fail("the policy's %s is %s" % (name, directives.get(name)))

    # A round by keys: a throw, a beer, the whisk, the sound off and on,
    # the end; its recording saved, a replay dropped and watched, and a
    # fresh game.
    b.tap("space")
    b.wait("the round", B.in_round(b), 10)
    b.key("up")
    b.wait("the power to charge", lambda: B.power(b) > 0, 10)
    b.key("up", False)
    for key in ("left", "right", "m", "m"):
        b.tap(key)
        b.frames(2)
    b.js("addEventListener('lumpekoend', (e) => { window.lumpekoLast = e.detail; })")
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    b.download(lambda: b.tap("s"), b.js("window.lumpekoLast.recording.length"))
    with open(os.path.join(B.ROOT, "tests", "replays", "closed.replay"), "rb") as f:
        b.drop("closed.replay", f.read())
    b.wait_js("the replay dropped, to its end", "window.lumpekoLast.replay && "
              "document.body.dataset.exitStatus === '0'", 30)
    b.wait("a fresh game after Space", lambda: (b.tap("space"), b.exit_status() is None)[1], 10)
    b.wait("the fresh game's title", B.title_shown(b), 30)
    none_reported(b, "in a round by keys, a replay saved and one watched, and a fresh game")

    # The same page on a phone: the touch controls, and what the game
    # tells the page.
    b.phone(390, 844)
    b.wait("the phone's width", lambda: b.js("innerWidth") == 390, 10)
    if has_class(b, "space", "idle") or has_class(b, "m", "muted"):
        B.fail("on the title Start shows idle or Sound muted")
    # Where the browser said nothing of touch, the controls come with the
    # first touch: a tap on the picture, which starts the round as Start
    # does.
    if b.js("document.getElementById('pad').hidden"):
        x, y = b.centre("#frame")
        b.touch("touchStart", (1, x, y))
        b.touch("touchEnd", (1, x, y))
    else:
        tap(b, "space", 1)
    b.wait("the round by touch", B.in_round(b), 10)
    b.wait("Start idle in the round", lambda: has_class(b, "space", "idle"), 10)
    tap(b, "m", 2)
    b.wait("Sound crossed out", lambda: has_class(b, "m", "muted"), 10)
    b.tap("m")
    b.wait("Sound back from the keyboard's M", lambda: not has_class(b, "m", "muted"), 10)
    x, y = b.centre('[data-key="up"]')
    b.touch("touchStart", (3, x, y))
    b.wait("the power to charge by touch", lambda: B.power(b) > 0, 10)
    b.touch("touchEnd", (3, x, y))
    b.tap("escape")
    b.wait_js("the end of the game on the phone", "document.body.dataset.exitStatus === '0'", 10)
    if has_class(b, "space", "idle"):
        B.fail("at the end Start still shows idle")
    none_reported(b, "with the touch controls")

    # A second visit with the server stopped, and a round in it.
    b.wait_js("the page kept for offline play", KEPT, 30)
    site.close()
    b.open("about:blank")
    b.open(site.url)
    b.wait("the title with the server stopped", B.title_shown(b), 30)
    b.tap("space")
    b.wait("the round with the server stopped", B.in_round(b), 10)
    none_reported(b, "in a second visit with the server stopped")

    # What the policy is for: the page's own script and style only.
    got = b.js("""(() => {
      const s = document.createElement('script');
      s.textContent = 'window.lumpekoInline = true;';
      document.body.appendChild(s);
      document.getElementById('ended').setAttribute('style', 'color: red');
      return [window.lumpekoInline === undefined,
              getComputedStyle(document.getElementById('ended')).color !== 'rgb(255, 0, 0)'];
    })()""")
    if got != [True, True]:
        B.fail("an inline script ran or a style attribute took (refused: %s)" % got)
    reported = b.wait_js("the refusals reported", "window.lumpekoViolations.length >= 2 && window.lumpekoViolations",
                         10)
    B.log("refused and reported: %s" % reported)
    if not (any(r.startswith("script-src") for r in reported) and any(r.startswith("style-src") for r in reported)):
        B.fail("the refusals were reported as %s" % reported)


if __name__ == "__main__":
    B.run(test)
