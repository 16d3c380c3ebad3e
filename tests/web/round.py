#!/usr/bin/python3
"""The round in the browser, read from the canvas as the desktop's
playthroughs read the window. The rules themselves (the meters, a throw,
the ends) are held against the desktop's through recorded games
(replays.py), not against the clock of a busy machine: here the page's
part, waiting only on what the game shows.

  round.py keys     a round by keys, in every engine: Space starts it, a
                    held Up throws and charges the power bar, Left drinks
                    a beer and a tap of Up puts it down; F11 and Alt+Enter
                    where the browser has no fullscreen for elements (an
                    iPhone's Safari) throw nothing and the game plays on;
                    Escape ends the game with status 0, the page keeps the
                    last frame and says so; Space plays again; Escape on
                    the title, and a click plays again
  round.py hidden   five minutes of the game's clock in another tab: while
                    hidden the game makes no pass and no sound; back, the
                    round goes on with the meters it had
"""
import sys
import time

from PIL import Image

import browser as B
import sound

# The top left of the round shows its background alone while nothing flies.
ROUND_BOX = (0, 0, 790, 270)


def into_round(session, before_load=None):
    """A browser with the game in the round."""
    b = B.at_title(session, before_load=before_load)[1]
    b.tap("space")
    background = Image.open(B.DATA + "/tausta2.bmp").convert("RGB").crop(ROUND_BOX)
    b.wait("the round's background", lambda: (lambda c: c is not None and B.differing(
        c.crop(ROUND_BOX), background)[0] == 0)(b.canvas(ROUND_BOX)), 10)
    return b


# What the page throws from now on, gathered in the page.
ERRORS = """(() => {
  const errors = window.lumpekoErrors = [];
  addEventListener('error', (e) => errors.push(String(e.message)));
  addEventListener('unhandledrejection', (e) => errors.push(String(e.reason)));
})()"""

# An iPhone's Safari: no element goes fullscreen.
NO_FULLSCREEN = """(() => {
  for (const o of [Element.prototype, HTMLElement.prototype, HTMLCanvasElement.prototype, Document.prototype, document])
    for (const name of ['requestFullscreen', 'webkitRequestFullscreen', 'webkitRequestFullScreen', 'exitFullscreen',
                        'webkitExitFullscreen', 'fullscreenElement', 'webkitFullscreenElement', 'fullscreenEnabled'])
      if (Object.getOwnPropertyDescriptor(o, name)) delete o[name];
  return typeof document.createElement('canvas').requestFullscreen === 'undefined' &&
    document.fullscreenElement === undefined;
})()"""


def keys(session):
    b = into_round(session)
    b.js(ERRORS)
    # A throw: the pose, and the power charging while Up is held.
    b.key("up")
    B.wait_pose(b, "the bather to throw", "kiuas", 10)
    b.wait("the power bar to charge", lambda: B.power(b) > 0, 10)
    b.key("up", False)
    B.wait_pose(b, "the bather idle after Up was released", "ukko", 10)
    b.tap("left")
    B.wait_pose(b, "the bather to drink", "kalja", 10)
    # A release of Up ends a beer at once.
    b.tap("up")
    B.wait_pose(b, "the beer put down", "ukko", 10)

    if not b.js(NO_FULLSCREEN):
        B.fail("the page still offers fullscreen")
    b.tap("f11")
    b.key("left alt", True, B.ALT)
    b.tap("return", B.ALT)
    b.key("left alt", False)
    b.key("up")
    B.wait_pose(b, "a throw after F11 and Alt+Enter without fullscreen", "kiuas", 10)
    b.key("up", False)
    B.wait_pose(b, "the bather idle", "ukko", 10)
    errors = b.js("window.lumpekoErrors")
    if errors or b.exit_status() is not None:
        B.fail("without fullscreen F11 and Alt+Enter threw %s (status %s)" % (errors, b.exit_status()))
    B.log("without fullscreen, F11 and Alt+Enter did nothing and the round went on")

    # Escape: the end, the last frame kept with no pass after it.
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus !== undefined", 10)
    if b.exit_status() != "0":
        B.fail("Escape ended the game with status %s, not 0" % b.exit_status())
    said = b.js("document.getElementById('ended').hidden ? '' : document.getElementById('ended').innerText")
    if "The bather left the sauna." not in said or "Space" not in said:
        B.fail("the page does not say how the game ended and how to play again: %r" % said)
    kept = b.canvas()
    updates = b.js("window.lumpeko.sdlUpdates")
    b.frames(10)
    if b.js("window.lumpeko.sdlUpdates") != updates or B.differing(b.canvas(), kept)[0]:
        B.fail("the game went on drawing after it ended")
    if B.bars(kept)[1] < 100:
        B.fail("the canvas did not keep the round, the last frame")
    B.log("Escape: status 0, the last frame kept, and the page says: %s" % " ".join(said.split()))

    b.play_again()
    b.wait("the fresh game's title", B.title_shown(b), 30)

    # Escape on the title: the page keeps the title; a click plays again.
    b.tap("escape")
    b.wait_js("the end of the fresh game", "document.body.dataset.exitStatus === '0'", 10)
    if not B.title_shown(b)():
        B.fail("the canvas did not keep the title, the last frame")
    b.play_again(lambda: b.click(*b.centre("#frame")))
    b.wait("the title after a click", B.title_shown(b), 30)
    b.tap("space")
    b.wait("the round after a click", B.in_round(b), 10)


# Date.now, which SDL's ticks read, runs ahead by what the test adds.
SKEW = """(() => {
  const now = Date.now.bind(Date);
  window.lumpekoSkew = 0;
  Date.now = () => now() + window.lumpekoSkew;
})()"""


def hidden(session):
    b = into_round(session, SKEW)
    sound.tap(b)
    b.wait("the round's tune", lambda: sound.heard(sound.since(b, 0)) > 0, 10)
    before, read_before = B.bars(b.canvas(*B.BARS_BOXES)), time.time()
    b.hide()
    b.wait_js("the page hidden", "document.visibilityState === 'hidden'", 10)
    # Five minutes away on SDL's clock, which would end the round by the
    # time and faint the bather three times over; the real wait shows that
    # nothing runs.
    b.js("window.lumpekoSkew += 300000")
    updates, heard = b.js("window.lumpeko.sdlUpdates"), sound.mark(b)
    b.wait("five of the tap's buffers while hidden", lambda: sound.mark(b) >= heard + 5, 20)
    if b.js("window.lumpeko.sdlUpdates") != updates:
        B.fail("the hidden page went on running passes")
    # The first buffers may end the sound already on its way.
    if not sound.silent(sound.since(b, heard), 3):
        B.fail("the hidden page made sound: %s" % sound.since(b, heard))
    b.show()
    b.wait_js("the page shown again", "document.visibilityState === 'visible'", 10)
    b.wait_js("passes again", "window.lumpeko.sdlUpdates > %d" % (updates + 20), 10)
    after, read_after = B.bars(b.canvas(*B.BARS_BOXES)), time.time()
    B.log("meters before %s, after five minutes hidden %s, %.1f s apart" % (before, after, read_after - read_before))
    # The stamina drains four rows a second of the game's clock, which ran
    # at most as long as the two readings lie apart; five minutes would be
    # 1200 rows.
    most = 4 * (read_after - read_before) + 2
    if b.exit_status() is not None or after[1] != before[1] or not before[2] - most <= after[2] <= before[2]:
        B.fail("five minutes hidden took the meters from %s to %s (status %s)" % (before, after, b.exit_status()))
    b.wait("the tune again", lambda: sound.heard(sound.since(b, sound.mark(b) - 1)) > 0, 10)


if __name__ == "__main__":
    tests = {"hidden": hidden, "keys": keys}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
