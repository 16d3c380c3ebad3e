#!/usr/bin/python3
"""The game on a touch screen and with a gamepad, in Chromium's mobile
emulation with touch, and in every engine as far as it sends touch.

  touch.py basics   every engine, a phone on its side: a tap on the picture
                    starts the round (and, from a real finger, its sound);
                    a held Throw charges as Up does, and a second finger
                    neither presses nor releases it; Safari's own pinch
                    events zoom nothing; at the end a tap plays again.
                    Firefox sends real touch events once its profile turns
                    them on. WebKitGTK's WebDriver sends none, so there the
                    page's own script makes them (webkit.py): that proves
                    the page's handling of them in WebKit, not that WebKit
                    turns a finger into them, nor that they count as the
                    gesture that starts the sound, nor any zoom or scroll
                    of WebKit's own

  touch.py layout   a phone upright and on its side and a tablet, one of
                    each arrangement: the frame and the controls where
                    layout.js puts them (its unit tests hold the rules for
                    every size), the frame as large as the controls leave
                    room for, its proportions kept; six controls, each at
                    least 48x48, none over the frame or another; nothing
                    on a desktop until its first touch; on the phone and
                    the desktop no layout shift from the first paint on
  touch.py play     fingers alone: a tap starts the round and its sound; a
                    held Throw charges the power as Up does; a second and a
                    third finger neither release nor press what the first
                    holds; a finger sliding off and a cancelled touch
                    release it; a pinch and a double tap neither zoom nor
                    scroll; at the end the note's buttons, each at least
                    48x48 and over no control, take a tap: Save downloads
                    the recording, Watch opens the file picker, and Stop
                    stops the replay picked (the controls dimmed meanwhile,
                    but Sound); a tap on the picture plays again
  touch.py gamepad  a stand-in gamepad: Start begins the round, the d-pad
                    charges a throw, the left stick throws, A plays again
"""
import json
import os
import sys

import browser as B
import sound

KEYS = ("up", "down", "left", "right", "space", "m")

# What the page shows: the frame's box, each control's box, the viewport.
BOXES = """(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
  const pad = document.getElementById('pad');
  return {frame: box(document.getElementById('frame')), pad: !pad.hidden,
          controls: Object.fromEntries([...pad.querySelectorAll('[data-key]')].map(c => [c.dataset.key, box(c)])),
          view: [innerWidth, innerHeight], scale: visualViewport.scale, scroll: [scrollX, scrollY]};
})()"""


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_layout(b, width, height):
    got = b.js(BOXES)
    frame, controls = got["frame"], got["controls"]
    if got["view"] != [width, height]:
        B.fail("a %dx%d screen shows a viewport of %s" % (width, height, got["view"]))
    if not got["pad"] or sorted(controls) != sorted(KEYS):
        B.fail("at %dx%d the controls are %s" % (width, height, sorted(controls) if got["pad"] else "hidden"))
    if abs(frame[2] * 600 / 1024 - frame[3]) > 1:
        B.fail("at %dx%d the frame is %gx%g: not 1024:600" % (width, height, frame[2], frame[3]))
    inside = lambda r: r[0] >= 0 and r[1] >= 0 and r[0] + r[2] <= width and r[1] + r[3] <= height
    if not inside(frame):
        B.fail("at %dx%d the frame %s leaves the screen" % (width, height, frame))
    for key, r in controls.items():
        if r[2] < 48 or r[3] < 48 or not inside(r):
            B.fail("at %dx%d the control %s is %s" % (width, height, key, r))
        if overlap(r, frame):
            B.fail("at %dx%d the control %s %s covers the frame %s" % (width, height, key, r, frame))
        for other, q in controls.items():
            if other != key and overlap(r, q):
                B.fail("at %dx%d the controls %s and %s overlap" % (width, height, key, other))
    # As large as the controls leave room for: a little larger about its
    # centre, it would leave the screen or meet a control.
    grown = [frame[0] - frame[2] * 0.02, frame[1] - frame[3] * 0.02, frame[2] * 1.04, frame[3] * 1.04]
    if inside(grown) and not any(overlap(grown, r) for r in controls.values()):
        B.fail("at %dx%d the frame is only %gx%g" % (width, height, frame[2], frame[3]))
    size = min(r[2] for r in controls.values())
    B.log("%4dx%-4d the frame %4dx%-3d at (%d, %d), controls of %d px" % (width, height, frame[2], frame[3],
                                                                           frame[0], frame[1], size))
    return got


def on_phone(session):
    """The zip served, and a phone held upright on the game's title."""
    site = session.site()
    b = session.browser()
    b.mobile(390, 844)
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 60)
    return site, b


# Where layout.js puts the frame and each control for the window: the
# rules for every size are its unit tests' (tests/web/unit); here the page
# must show what they give.
RULED = """(() => {
  const l = window.lumpekoLayout.layout(innerWidth, innerHeight, true);
  return {frame: [l.frame.left, l.frame.top, l.frame.width, l.frame.height],
          controls: Object.fromEntries(Object.entries(l.at).map(([k, [x, y]]) => [k, [x, y, l.size, l.size]]))};
})()"""


# The layout shifts since the page began, as Chromium counts them for its
# Cumulative Layout Shift: the frame has its place from the first paint.
# Each shift comes with what moved, from where to where.
SHIFTS = """new Promise((resolve) => {
  let sum = 0;
  const moved = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      sum += e.value;
      for (const s of e.sources || []) {
        const n = s.node;
        const box = (r) => [r.x, r.y, r.width, r.height].map(Math.round);
        moved.push([n ? n.id || n.className || n.nodeName : '?', box(s.previousRect), box(s.currentRect)]);
      }
    }
  }).observe({type: 'layout-shift', buffered: true});
  requestAnimationFrame(() => requestAnimationFrame(() => resolve([sum, moved])));
})"""


def no_shift(b, where):
    shifted, moved = b.js(SHIFTS)
    if shifted:
        B.fail("%s the page's layout shifted by %g after its first paint: %s" % (where, shifted, moved))


def layout(session):
    site, b = on_phone(session)
    no_shift(b, "on a phone")
    # Each arrangement once: two columns upright, the sides on its side,
    # rows under the frame on a tablet.
    for width, height in ((390, 844), (844, 390), (768, 1024)):
        b.mobile(width, height)
        b.wait("the layout of %dx%d" % (width, height), lambda: b.js(BOXES)["view"] == [width, height], 10)
        b.frames(2)
        got = check_layout(b, width, height)
        ruled = b.js(RULED)
        if [got["frame"], got["controls"]] != [ruled["frame"], ruled["controls"]]:
            B.fail("at %dx%d the page shows %s, where layout.js puts %s" % (
                width, height, {k: got[k] for k in ("frame", "controls")}, ruled))
        if (width, height) in ((390, 844), (844, 390)):
            b.screenshot(os.path.join(b.scratch, "phone-%dx%d.png" % (width, height)))
    if not B.title_shown(b)():
        B.fail("the canvas no longer shows the title after the layouts")

    # A desktop without touch: the page as it always was.
    d = session.browser()
    d.open(site.url)
    d.wait("the title on a desktop", B.title_shown(d), 60)
    no_shift(d, "on a desktop")
    got = d.js(BOXES)
    if got["pad"] or got["frame"] != [0, 0, 1024, 600]:
        B.fail("on a desktop the controls show (%s) or the frame is at %s" % (got["pad"], got["frame"]))
    # A touch where the browser said nothing of one: the controls come.
    d.touch("touchStart", (1, 512, 300))
    d.touch("touchEnd", (1, 512, 300))
    d.wait("the controls after a touch", lambda: d.js(BOXES)["pad"], 10)
    check_layout(d, 1024, 600)


# Safari's own pinch events: the page keeps them from zooming.
GESTURES = """['gesturestart', 'gesturechange', 'gestureend'].map((type) => {
  const e = new Event(type, {bubbles: true, cancelable: true});
  document.getElementById('frame').dispatchEvent(e);
  return e.defaultPrevented;
})"""


def basics(session):
    site = session.site()
    b = session.browser(844, 390, touch=True)
    b.open(site.url)
    b.wait("the title", B.title_shown(b), 60)
    b.wait_js("the game's sound", "window.lumpeko.sdlAudio != null", 10)
    B.log("%s: touch points %s, the controls %s, the sound %s" % (
        b.name, b.js("navigator.maxTouchPoints"), "hidden" if b.js(BOXES)["pad"] is False else "shown",
        b.js(sound.STATE)))

    # A tap on the picture: the round, and the controls where the browser
    # had said nothing of touch.
    fx, fy = b.centre("#frame")
    b.touch("touchStart", (1, fx, fy))
    b.touch("touchEnd", (1, fx, fy))
    b.wait("the round after a tap", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    b.wait("the controls", lambda: b.js(BOXES)["pad"], 10)
    if b.touch_events:
        b.wait_js("the sound to start with the tap", sound.RUNNING, 10)

    # The game's clock runs on through a stall of the page, in one step:
    # on a machine busy enough to stall WebKit's page for most of a
    # second, a held Throw can charge away the bather's stamina at once.
    # The round then ends with status 1, by the game's rules; the hold is
    # tried again in a fresh round.
    for attempt in range(3):
        if held_throw(b):
            break
        B.log("the bather fainted while Throw was held (status 1): the page stalled; again in a fresh round")
        b.play_again(lambda: (b.touch("touchStart", (4, fx, fy)), b.touch("touchEnd", (4, fx, fy))))
        b.wait("the fresh game's title", B.title_shown(b), 30)
        b.touch("touchStart", (1, fx, fy))
        b.touch("touchEnd", (1, fx, fy))
        b.wait("the round after a tap", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    else:
        B.fail("the bather fainted in each of three rounds while Throw was held")

    prevented = b.js(GESTURES)
    if prevented != [True, True, True]:
        B.fail("Safari's pinch events are not kept from zooming: %s" % prevented)

    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    b.play_again(lambda: (b.touch("touchStart", (4, fx, fy)), b.touch("touchEnd", (4, fx, fy))))
    b.wait("the fresh game's title", B.title_shown(b), 30)
    B.log("%s: a tap started the round, a held Throw charged, a tap played again" % b.name)


def fainted(b):
    return b.js("document.body.dataset.exitStatus === '1'")


def held_throw(b):
    """A held Throw charges, and a second finger neither presses nor
    releases it; false if the round ended meanwhile by the game's rules."""
    tx, ty = finger_on(b, "up")
    b.touch("touchStart", (2, tx, ty))
    b.wait("the bather to throw", lambda: fainted(b) or B.pose(b) == "kiuas", 10)
    sx, sy = finger_on(b, "down")
    b.touch("touchStart", (2, tx, ty), (3, sx, sy))
    b.touch("touchEnd", (3, sx, sy))
    b.wait("the power to charge", lambda: fainted(b) or B.power(b) > 0, 10)
    b.frames(5)
    if not fainted(b) and B.pose(b) != "kiuas":
        B.fail("a second finger released the throw")
    b.touch("touchEnd", (2, tx, ty))
    b.wait("the bather idle after the finger lifted", lambda: fainted(b) or B.pose(b) == "ukko", 10)
    return not fainted(b)


def finger_on(b, key):
    return b.centre('[data-key="%s"]' % key)


def play(session):
    b = on_phone(session)[1]
    b.wait_js("the game's sound", "window.lumpeko.sdlAudio != null", 10)
    B.log("before a touch the sound is %s" % b.js(sound.STATE))

    # A tap on Start: the round, and its sound.
    x, y = finger_on(b, "space")
    b.touch("touchStart", (1, x, y))
    b.touch("touchEnd", (1, x, y))
    b.wait("the round", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    b.wait_js("the sound to start", sound.RUNNING, 10)
    sound.tap(b)
    b.wait("the round's tune", lambda: sound.heard(sound.since(b, 0)) > 0, 10)
    if not b.js("document.querySelector('[data-key=space]').classList.contains('idle')"):
        B.fail("Start does not show that it has nothing to do in the round")

    # A held Throw charges as a held Up does, and shows that it is held.
    tx, ty = finger_on(b, "up")
    b.touch("touchStart", (1, tx, ty))
    B.wait_pose(b, "the bather to throw", "kiuas", 10)
    if not b.js("document.querySelector('[data-key=up]').classList.contains('down')"):
        B.fail("the held Throw does not look pressed")
    # Two more fingers, on Swear and on the picture, land and lift: the
    # bather throws on, and the power charges.
    sx, sy = finger_on(b, "down")
    fx, fy = b.centre("#frame")
    b.touch("touchStart", (1, tx, ty), (2, sx, sy))
    b.touch("touchStart", (1, tx, ty), (2, sx, sy), (3, fx, fy))
    b.touch("touchEnd", (2, sx, sy))
    b.touch("touchEnd", (3, fx, fy))
    b.frames(5)
    if B.pose(b) != "kiuas":
        B.fail("the other fingers released the throw")
    b.wait("the power to charge", lambda: B.power(b) > 0, 10)
    # The first finger slides off Throw onto the picture: released.
    b.touch("touchMove", (1, fx, fy))
    B.wait_pose(b, "the bather idle after the finger slid off", "ukko", 10)
    if b.js("document.querySelector('[data-key=up]').classList.contains('down')"):
        B.fail("Throw still looks pressed after the finger slid off it")
    b.touch("touchEnd", (1, fx, fy))

    # A cancelled touch lets go of what it held.
    b.touch("touchStart", (4, tx, ty))
    B.wait_pose(b, "the bather to throw again", "kiuas", 10)
    b.touch("touchCancel")
    B.wait_pose(b, "the bather idle after the touch was cancelled", "ukko", 10)

    # Beer: the bather drinks.
    bx, by = finger_on(b, "left")
    b.touch("touchStart", (5, bx, by))
    b.touch("touchEnd", (5, bx, by))
    B.wait_pose(b, "the bather to drink", "kalja", 10)

    # A pinch and a double tap: no zoom, no scroll.
    b.touch("touchStart", (6, fx - 20, fy))
    b.touch("touchStart", (6, fx - 20, fy), (7, fx + 20, fy))
    for step in range(1, 6):
        b.touch("touchMove", (6, fx - 20 - 25 * step, fy - 10 * step), (7, fx + 20 + 25 * step, fy + 10 * step))
    b.touch("touchEnd", (6, fx - 145, fy - 50), (7, fx + 145, fy + 50))
    for _ in range(2):
        b.touch("touchStart", (8, fx, fy))
        b.touch("touchEnd", (8, fx, fy))
    b.frames(5)
    got = b.js(BOXES)
    if got["scale"] != 1 or got["scroll"] != [0, 0]:
        B.fail("a pinch and a double tap zoomed the page to %s or scrolled it to %s" % (got["scale"], got["scroll"]))

    # The end (Escape, from a keyboard). The note's buttons take a tap
    # each: Save downloads the game's recording, Watch opens the picker,
    # and Stop stops the replay picked. Then a tap on the picture plays
    # again.
    b.js("addEventListener('lumpekoend', (e) => { window.lumpekoLast = e.detail; })")
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    said = b.js("document.getElementById('ended').innerText")
    if "Tap" not in said or "Space" in said or "click" in said:
        B.fail("on a touch screen the page says: %r" % said)
    fingers_fit(b, "#again", "#save", "#watch")
    b.screenshot(os.path.join(b.scratch, "phone-ended.png"))
    size = b.js("window.lumpekoLast.recording.length")
    name, data = b.download(lambda: tap_on(b, "#save", 10), size)
    if len(data) != size:
        B.fail("a tap on Save downloaded %d bytes, not the recording's %d" % (len(data), size))
    b.pick(lambda: tap_on(b, "#watch", 11), os.path.join(B.ROOT, "tests", "replays", "time.replay"))
    b.wait_js("the note of a replay watched", "!document.getElementById('watching').hidden", 30)
    fingers_fit(b, "#stop")
    b.screenshot(os.path.join(b.scratch, "phone-watching.png"))
    dimmed = b.js("Object.fromEntries([...document.querySelectorAll('#pad [data-key]')].map("
                  "(c) => [c.dataset.key, getComputedStyle(c).opacity]))")
    if any((float(o) < 1) != (k != "m") for k, o in dimmed.items()):
        B.fail("while a replay plays the controls show the opacities %s: all dimmed but Sound" % dimmed)
    tap_on(b, "#stop", 12)
    b.wait_js("the replay stopped", "document.body.dataset.exitStatus === '0' && "
              "document.getElementById('ended-text').textContent === 'You stopped the replay.'", 10)
    # Beside the note: the picture's lower left corner.
    left, top, width, height = b.js(BOXES)["frame"]
    cx, cy = left + 5, top + height - 5
    b.wait("a fresh game after a tap", lambda: (b.touch("touchStart", (9, cx, cy)), b.touch(
        "touchEnd", (9, cx, cy)), b.js("document.body.dataset.exitStatus === undefined"))[2], 10)
    b.wait("the fresh game's title", B.title_shown(b), 30)
    B.log("fingers alone: a round started and played; at its end %s saved, a replay picked and stopped; "
          "a fresh game after a tap" % name)


def tap_on(b, selector, finger):
    x, y = b.centre(selector)
    b.touch("touchStart", (finger, x, y))
    b.touch("touchEnd", (finger, x, y))


def fingers_fit(b, *selectors):
    """Each of the note's buttons a finger's size, and over no control."""
    controls = b.js(BOXES)["controls"]
    for selector in selectors:
        r = b.js("(() => { const r = document.querySelector(%s).getBoundingClientRect(); "
                 "return [r.left, r.top, r.width, r.height]; })()" % json.dumps(selector))
        if r[2] < 48 or r[3] < 48:
            B.fail("the button %s is %gx%g, less than 48x48" % (selector, r[2], r[3]))
        for key, c in controls.items():
            if overlap(r, c):
                B.fail("the button %s %s covers the control %s %s" % (selector, r, key, c))


# A stand-in for a gamepad in the standard mapping, which the test presses.
PAD = """(() => {
  const pad = {id: 'Stand-in gamepad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
               axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  window.lumpekoPad = pad;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => [pad, null, null, null]});
})()"""


def press(b, button, down=True):
    b.js("(() => { const p = window.lumpekoPad.buttons[%d]; p.pressed = p.touched = %s; p.value = %d; })()"
         % (button, json.dumps(down), down))


def stick(b, x, y):
    b.js("window.lumpekoPad.axes[0] = %g; window.lumpekoPad.axes[1] = %g" % (x, y))


def gamepad(session):
    b = B.at_title(session, before_load=PAD)[1]
    press(b, 9)
    b.wait("the round after Start", lambda: B.bars(b.canvas(*B.BARS_BOXES))[1] == 100, 10)
    press(b, 9, False)
    # The d-pad's Up held: a charge; which button and which
    # way of the stick is which key are input.js's unit tests'.
    press(b, 12)
    b.wait("a charge from the d-pad", lambda: B.power(b) > 0, 10)
    press(b, 12, False)
    B.wait_pose(b, "the bather idle after the d-pad", "ukko", 10)
    B.log("the d-pad threw")
    # The stick, read each frame as the buttons are: pushed up, the bather
    # throws.
    stick(b, 0.1, -0.9)
    B.wait_pose(b, "the throw from the stick", "kiuas", 10)
    stick(b, 0, 0)
    B.wait_pose(b, "the bather idle after the stick", "ukko", 10)
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    said = b.js("document.getElementById('ended').textContent")
    if "gamepad" not in said:
        B.fail("after a game on a gamepad the page says: %r" % said)
    b.wait("a fresh game after A", lambda: (press(b, 0), b.frames(2), press(b, 0, False), b.frames(2), b.js(
        "document.body.dataset.exitStatus === undefined"))[4], 10)
    b.wait("the fresh game's title", B.title_shown(b), 30)


if __name__ == "__main__":
    tests = {"basics": basics, "layout": layout, "play": play, "gamepad": gamepad}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
