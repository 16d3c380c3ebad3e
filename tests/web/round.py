#!/usr/bin/python3
"""The round in the browser, at the game's own pace and clock, read from
the canvas as the desktop's playthroughs read the window.

  round.py keys     a round by keys, in every engine: Space starts it, a
                    held Up charges the power bar, Left drinks a beer and
                    a tap of Up puts it down; F11
                    and Alt+Enter where the browser has no fullscreen for
                    elements (an iPhone's Safari) throw nothing and the
                    game plays on; Escape ends the game with status 0, the
                    page keeps the last frame and says so; Space plays
                    again; Escape on the title, and a click plays again
  round.py stamina  Up held until the bather faints: status 1, and the
                    page keeps the end picture
  round.py meters   Space starts the round: its background, the heat at 30
                    of 120, no hangover, no power, and the stamina draining
  round.py throw    a throw: held Up charges the power bar to 120 columns at
                    a cost in stamina; released, the bather sits idle, the
                    power stays while the water flies and empties when it
                    lands
  round.py hidden   a minute in another tab: while hidden the game makes no
                    pass and no sound; back, the round goes on with the
                    meters it had
"""
import os
import sys
import time

from PIL import Image

import browser as B
import sound

# The top left of the round shows its background alone while nothing flies.
ROUND_BOX = (0, 0, 790, 270)


def into_round(session, before_load=None):
    """A browser with the game in the round, and the time Space was sent."""
    b = B.at_title(session, before_load=before_load)[1]
    b.tap("space")
    started = time.time()
    background = Image.open(B.DATA + "/tausta2.bmp").convert("RGB").crop(ROUND_BOX)
    b.wait("the round's background", lambda: (lambda c: c is not None and B.differing(
        c.crop(ROUND_BOX), background)[0] == 0)(b.canvas(ROUND_BOX)), 10)
    return b, started


def meters(session):
    b, started = into_round(session)
    power, heat, stamina, hangover = B.bars(b.canvas(*B.BARS_BOXES))
    # The stamina drains from the first frame of the round, one a second
    # (four rows); a busy machine reads it later.
    full = 400 - 4 * int(time.time() - started + 1)
    B.log("bars: power %d, heat %d, stamina %d, hangover %d" % (power, heat, stamina, hangover))
    if (power, heat, hangover) != (0, 100, 0) or not full - 2 <= stamina <= 400:
        B.fail("the round starts with bars of power %d, heat %d, stamina %d and hangover %d, not 0, 100, "
               "%d to 400 and 0" % (power, heat, stamina, hangover, full - 2))
    # One stamina a second, four rows of the bar.
    start = time.time()
    b.wait("the stamina to drain", lambda: B.bars(b.canvas(*B.BARS_BOXES))[2] <= stamina - 4, 20)
    B.log("the stamina bar lost 4 rows in %.1f s" % (time.time() - start))


def throw(session):
    b = into_round(session)[0]
    stamina0 = B.bars(b.canvas(*B.BARS_BOXES))[2]
    start = time.time()
    b.key("up")
    b.wait("the power bar to fill", lambda: B.bars(b.canvas(*B.BARS_BOXES))[0] >= 120, 10)
    b.key("up", False)

    # The pass that takes the release draws the bather idle and charges no
    # more: that frame shows the final power, the water still in flight.
    def released():
        c = b.canvas(B.BATHER_BOX, *B.BARS_BOXES)
        return c if B.play.pose_of(c, B.DATA)[0] == "ukko" else None
    frame = b.wait("the bather idle after Up was released", released, 10)
    power, heat, stamina, _ = B.bars(frame)
    B.log("charged: power %d columns, stamina %d rows from %d" % (power, stamina, stamina0))
    # 300 is 120 columns. The last pass's charge carries it past: a little
    # at the game's usual pace, up to the screen's edge (214 columns, a
    # power of 535) when a busy machine makes a pass slow.
    if power < 120:
        B.fail("a power bar of %d columns after a full charge, not 120" % power)
    # Each unit of power costs 0.1 stamina: the stamina bar falls by as many
    # rows as the power bar has columns, and by four rows a second besides;
    # at the edge the bar shows only that the power got there.
    drop = stamina0 - stamina
    decay = 4 * (time.time() - start) + 5
    if drop < power - 2 or (power < 214 and drop > power + decay):
        B.fail("the stamina bar fell by %d rows during a charge to %d columns" % (drop, power))
    flying = 0

    def landed():
        nonlocal flying
        got = B.bars(b.canvas(*B.BARS_BOXES))[0]
        if got == 0:
            return True
        if got != power:
            B.fail("a power bar of %d columns while the water flies, not %d" % (got, power))
        flying += 1
        return False
    b.wait("the water to land (the power bar to empty)", landed, 20)
    B.log("%d frames showed the water in flight at %d columns" % (flying, power))
    if B.bars(b.canvas(*B.BARS_BOXES))[1] != 100:
        B.fail("a throw at full power heated the sauna")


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
    b = into_round(session)[0]
    b.js(ERRORS)
    b.key("up")
    b.wait("the bather to throw", lambda: B.pose(b) == "kiuas", 10)
    b.wait("the power bar to fill", lambda: B.bars(b.canvas(*B.BARS_BOXES))[0] >= 120, 10)
    b.key("up", False)
    b.wait("the bather idle after Up was released", lambda: B.pose(b) == "ukko", 10)
    b.wait("the water to land", lambda: B.bars(b.canvas(*B.BARS_BOXES))[0] == 0, 20)
    b.tap("left")
    b.wait("the bather to drink", lambda: B.pose(b) == "kalja", 10)
    # A release of Up ends a beer at once.
    b.tap("up")
    b.wait("the beer put down", lambda: B.pose(b) == "ukko", 10)

    if not b.js(NO_FULLSCREEN):
        B.fail("the page still offers fullscreen")
    b.tap("f11")
    b.key("left alt", True, B.ALT)
    b.tap("return", B.ALT)
    b.key("left alt", False)
    b.key("up")
    b.wait("a throw after F11 and Alt+Enter without fullscreen", lambda: B.pose(b) == "kiuas", 10)
    b.key("up", False)
    b.wait("the bather idle", lambda: B.pose(b) == "ukko", 10)
    errors = b.js("window.lumpekoErrors")
    if errors or b.exit_status() is not None:
        B.fail("without fullscreen F11 and Alt+Enter threw %s (status %s)" % (errors, b.exit_status()))
    B.log("without fullscreen, F11 and Alt+Enter did nothing and the round went on")

    # Escape: the end, the last frame kept with no pass after it.
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus !== undefined", 10)
    if b.exit_status() != "0":
        B.fail("Escape ended the game with status %s, not 0" % b.exit_status())
    said = b.js("document.getElementById('ended').hidden ? '' : document.getElementById('ended').textContent")
    if "ended" not in said or "Space" not in said:
        B.fail("the page does not say that the game has ended and how to play again: %r" % said)
    kept = b.canvas()
    updates = b.js("window.lumpeko.sdlUpdates")
    b.frames(10)
    if b.js("window.lumpeko.sdlUpdates") != updates or B.differing(b.canvas(), kept)[0]:
        B.fail("the game went on drawing after it ended")
    if B.bars(kept)[1] != 100:
        B.fail("the canvas did not keep the round, the last frame")
    B.log("Escape: status 0, the last frame kept, and the page says: %s" % said)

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
    b.wait("the round after a click", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)


# Date.now, which SDL's ticks read, runs four times as fast from now on:
# the game's every rate follows its clock, and a round ends sooner.
FAST = """(() => {
  const now = Date.now.bind(Date), from = now();
  Date.now = () => from + (now() - from) * 4;
})()"""


def stamina(session):
    b = into_round(session)[0]
    b.js(FAST)
    # Charge after charge, each at a cost in stamina, until he faints.
    b.key("up")
    status = b.wait_js("the round to end", "document.body.dataset.exitStatus ?? null", 60)
    b.key("up", False)
    if status != "1":
        B.fail("out of stamina the game ended with status %s, not 1" % status)
    path = os.path.join(b.scratch, "end.png")
    b.save("end")
    if B.play.cmd_shows(path, 500, 400, os.path.join(B.DATA, "stamina")) != 0:
        B.fail("the page does not keep the end picture of data/stamina at (500, 400)")
    said = b.js("document.getElementById('ended').textContent")
    if "round is over" not in said:
        B.fail("at the end of the round the page says: %r" % said)


# Date.now, which SDL's ticks read, runs ahead by what the test adds.
SKEW = """(() => {
  const now = Date.now.bind(Date);
  window.lumpekoSkew = 0;
  Date.now = () => now() + window.lumpekoSkew;
})()"""


def hidden(session):
    b = into_round(session, SKEW)[0]
    b.js(sound.TAP)
    b.wait("the round's tune", lambda: sound.heard(sound.since(b, 0)) > 0, 10)
    before = B.bars(b.canvas(*B.BARS_BOXES))
    b.hide()
    b.wait_js("the page hidden", "document.visibilityState === 'hidden'", 10)
    # A minute away, on SDL's clock; the real wait shows that nothing runs.
    b.js("window.lumpekoSkew += 60000")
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
    after = B.bars(b.canvas(*B.BARS_BOXES))
    B.log("meters before %s, after a minute hidden %s" % (before, after))
    # A second or two of stamina (four rows each) at most; a minute is 240.
    if b.exit_status() is not None or after[1] != before[1] or not before[2] - 12 <= after[2] <= before[2]:
        B.fail("a minute hidden took the meters from %s to %s (status %s)" % (before, after, b.exit_status()))
    b.wait("the tune again", lambda: sound.heard(sound.since(b, sound.mark(b) - 1)) > 0, 10)


if __name__ == "__main__":
    tests = {"meters": meters, "throw": throw, "hidden": hidden, "keys": keys, "stamina": stamina}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
