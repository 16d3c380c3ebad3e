#!/usr/bin/python3
"""No deprecated API reported by the engine through a round, a replay
watched and a second game: Chromium's own reports (its issues and its log
of deprecations), Firefox's console. With "processor" the page is shown an
engine without AudioWorklets, where its ScriptProcessorNode must be
reported: the check can fail."""
import base64
import os
import sys

import browser as B
import sound

PROCESSOR = sys.argv[1:] == ["processor"]

WATCH = """window.lumpekoWatch(Uint8Array.from(atob(%r), (c) => c.charCodeAt(0)), {fast: true})
    .then((end) => end && end.status)"""


def listen(b):
    """What the engine reports as deprecated, as it comes."""
    heard = []
    if b.name == "chromium":
        was = b._event

        def event(m):
            p = m.get("params", {})
            if m.get("method") == "Audits.issueAdded" and p["issue"]["code"] == "DeprecationIssue":
                heard.append(str(p["issue"]["details"]))
            elif m.get("method") == "Log.entryAdded" and p["entry"].get("source") == "deprecation":
                heard.append(p["entry"].get("text", ""))
            was(m)

        b._event = event
        b.call("Audits.enable")
        b.call("Log.enable")
        return lambda: heard
    return lambda: [line for line in b.console if "deprecat" in line.lower()]


def round_played(b):
    b.tap("space")
    b.wait("the round", lambda: B.in_round(b), 30)
    b.wait_js("the sound to start", sound.RUNNING, 10)
    b.wait_js("the game's sound", sound.NODE, 10)
    b.tap("up")
    b.tap("down")
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)


def test(session):
    site = session.site()
    b = session.browser()
    heard = listen(b)
    if PROCESSOR:
        b.before_load(sound.NO_WORKLET)
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 60)
    b.wait_js("the game's sound device", "window.lumpeko.sdlAudio != null", 10)
    round_played(b)

    replay = open(os.path.join(B.ROOT, "tests", "replays", "stamina.replay"), "rb").read()
    status = b.js(WATCH % base64.b64encode(replay).decode())
    if status != 1:
        B.fail("the replay watched ended with %r, not 1" % status)

    b.play_again()
    b.wait("the second game's title", B.title_shown(b), 30)
    b.wait_js("the second game's sound", sound.NODE, 10)
    round_played(b)

    reports = heard()
    B.log("reported as deprecated: %s" % (reports[:5] or "nothing"))
    if PROCESSOR and not reports:
        B.fail("the page's ScriptProcessorNode was not reported as deprecated: the check hears nothing")
    if not PROCESSOR and reports:
        B.fail("the engine reports deprecated use: %s" % reports[:5])


if __name__ == "__main__":
    B.run(test)
