#!/usr/bin/python3
"""The game's sound in the browser, heard at the page's WebAudio output: a
tap beside the game's node records, for every 16384 samples it plays, the
peak, where the first sound in them is, the runs of silence, and when it
came.

The browser's own autoplay policy holds: no flag or setting lifts it.
Space, the first key, is the gesture that starts the sound and the round:
the round's tune is heard within 3 s of it, with no gap while the game
runs passes back to back. M: silence; M again: the tune back. Escape,
then Space: a fresh game, whose title is silent but for a swear (Down).

The page plays through its AudioWorklet (speaker.js) where the engine has
them, as on this server's 127.0.0.1; with "processor" the page is shown
an engine without them, and plays through a ScriptProcessorNode."""
import sys

import browser as B

PROCESSOR = sys.argv[1:] == ["processor"]

# An engine without AudioWorklets, as a page over plain http from another
# machine sees it.
NO_WORKLET = """(() => {
  Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
  delete window.AudioWorkletNode;
})()"""

# The game's node is there: the worklet's once its module has loaded.
NODE = "!!(window.lumpeko.sdlAudio && window.lumpeko.sdlAudio.node)"
# The game's sound plays; and its context's state, which the page makes
# at the first gesture.
RUNNING = "window.lumpeko.sdlAudio?.context?.state === 'running'"
STATE = "window.lumpeko.sdlAudio.context?.state ?? 'not made yet'"

# The tap: the test's own ScriptProcessorNode fed by the game's node, with a buffer long
# enough (0.37 s) that a busy main thread cannot make it miss or mangle
# one. A gap is a run of 64 or more samples of exact silence after the
# tune has started (the tune has none; a buffer of the game's node that
# came too late plays as one), kept as where it starts and how long it is
# within its buffer.
TAP = """(() => {
  const a = window.lumpeko.sdlAudio;
  const tap = a.context.createScriptProcessor(16384, 2, 1);
  const buffers = window.lumpekoTap = [];
  let zeros = 0;
  tap.onaudioprocess = (e) => {
    const left = e.inputBuffer.getChannelData(0), right = e.inputBuffer.getChannelData(1);
    let peak = 0, onset = -1;
    // A run of silence from the last buffer goes on in this one.
    const gaps = zeros >= 64 ? [[0, zeros]] : [];
    for (let i = 0; i < left.length; i++) {
      const v = Math.max(Math.abs(left[i]), Math.abs(right[i]));
      peak = Math.max(peak, v);
      if (onset < 0 && v > 0) onset = i;
      zeros = v === 0 ? zeros + 1 : 0;
      if (zeros === 64) gaps.push([Math.max(0, i - 63), 64]);
      else if (zeros > 64) gaps[gaps.length - 1][1] = zeros;
    }
    buffers.push([peak, onset, gaps, performance.now()]);
  };
  a.node.connect(tap);
  tap.connect(a.context.destination);
  window.lumpekoTapNode = tap;
  return a.context.sampleRate;
})()"""


def tap(b):
    """Puts the tap on the game's node, once there is one (the worklet's
    comes a moment after its context runs); returns the sound's rate."""
    b.wait_js("the game's sound", NODE, 10)
    return b.js(TAP)


def mark(b):
    """Where the tap's record is now."""
    return b.js("window.lumpekoTap.length")


def since(b, at):
    """[(peak, onset, gaps)] of the buffers played since a mark."""
    return b.js("window.lumpekoTap.slice(%d)" % at)


def heard(buffers, level=0.05):
    return sum(1 for x in buffers if x[0] > level)


def silent(buffers, n):
    """The last n buffers, of more than n, are exact silence."""
    return len(buffers) > n and all(x[0] == 0 for x in buffers[-n:])


def gaps_after_onset(buffers):
    """The gaps from the first loud buffer's first sound on, as (buffer,
    sample, length)."""
    first = next(i for i, x in enumerate(buffers) if x[0] > 0.05)
    return [(i, at, n) for i in range(first, len(buffers)) for at, n in buffers[i][2]
            if i > first or at > buffers[i][1]]


# Firefox and WebKit play a ScriptProcessorNode's sound with little to
# spare: on a busy machine (these tests run two at a time on two cores)
# they drop moments of it, from a render quantum (128 samples) to a
# buffer's worth, though the game runs the same passes as in Chromium,
# which drops a render quantum at most (QUANTUM, below). There single gaps
# are shown, not held against the game (the README says so), but a tune
# with more than 5 % of it missing fails: a driver that lost one of its
# parts every buffer would. Most of all they drop as the sound starts,
# while the round's first passes keep the page's thread busy and the
# engine has nothing in hand yet (Firefox once lost a quarter of the first
# two of the tap's buffers): the 5 % are held against the tune once it
# plays steadily, from its third buffer on, and its start may lose no
# more than half of its first two.
GAPS_SHOWN_ONLY = ("firefox", "webkit")
QUANTUM = 128
GAPS_MOST = 0.05
STARTING = 2
STARTING_MOST = 0.5


# When the page saw its first key.
FIRST_KEY = """(() => {
  window.lumpekoFirstKey = null;
  addEventListener('keydown', () => { window.lumpekoFirstKey ??= performance.now(); }, true);
})()"""


def played_through(b):
    """The game's node is the one this test expects."""
    worklet = b.js("!!window.lumpeko.sdlAudio.node.port")
    B.log("the game plays through %s" % ("its AudioWorklet" if worklet else "a ScriptProcessorNode"))
    if worklet == PROCESSOR:
        B.fail("the game plays through %s, in an engine %s AudioWorklets" % (
            "its AudioWorklet" if worklet else "a ScriptProcessorNode", "without" if PROCESSOR else "with"))


def test(session):
    b = B.at_title(session, before_load=NO_WORKLET if PROCESSOR else None)[1]
    b.wait_js("the game's sound device", "window.lumpeko.sdlAudio != null", 10)
    b.js(FIRST_KEY)
    # The page's first context comes with the first gesture.
    before = b.js(STATE)
    B.log("before any key the sound is %s" % before)
    if before == "running":
        B.fail("the sound runs before any gesture")

    # The first key: the round, and its tune within 3 s. The tap hears a
    # buffer once it has played it whole, up to 0.37 s after its sound.
    b.tap("space")
    b.wait_js("the sound to start", RUNNING, 10)
    rate = tap(b)
    played_through(b)
    if rate != 44100:
        B.fail("the sound runs at %s Hz, not the 44100 the game asked for" % rate)
    b.wait("the round's tune", lambda: heard(since(b, 0)) > 0, 10)
    key = b.js("window.lumpekoFirstKey")
    came = next(x[3] for x in since(b, 0) if x[0] > 0.05)
    B.log("the tune came %.2f s after the first key" % ((came - key) / 1000))
    if came - key > 3000:
        B.fail("the tune came %.2f s after the first key, not within 3 s" % ((came - key) / 1000))

    # The tune of the round, without a gap, while the game runs its passes:
    # 3 s of it after its start.
    start = mark(b)
    b.wait("3 s of the tune", lambda: heard(since(b, start)) >= STARTING + 9, 30)
    tune = since(b, start)
    gaps = gaps_after_onset(tune)
    B.log("the tune: %d buffers of 16384 samples heard, peak %.3f, gaps at (buffer, sample, length) %s" % (
        heard(tune), max(x[0] for x in tune), gaps[:10]))
    if PROCESSOR:
        # Chromium's node plays a render quantum of silence when its audio
        # thread finds the buffer still taken by the page's thread: the
        # engine's, on a busy machine; a late buffer leaves a longer gap.
        blamed = [g for g in gaps if g[2] > QUANTUM]
    else:
        # The worklet knows when the game was late: it ran dry. A gap it
        # did not play is the engine's.
        starved, queue = b.js("[window.lumpeko.sdlAudio.starved, window.lumpeko.sdlAudio.queue]")
        B.log("the worklet ran dry for %d frames; its queue holds %d" % (starved, queue))
        blamed = gaps if starved else []
    if blamed and b.name not in GAPS_SHOWN_ONLY:
        B.fail("the tune has gaps, at (buffer, sample, length) %s" % blamed[:10])
    first = next(i for i, x in enumerate(tune) if x[0] > 0.05)
    for what, part, most in (("its start", lambda i: i < first + STARTING, STARTING_MOST),
                             ("the steady tune", lambda i: i >= first + STARTING, GAPS_MOST)):
        buffers = sum(1 for i in range(first, len(tune)) if part(i))
        missing = sum(n for i, _, n in gaps if part(i)) / (16384.0 * buffers)
        B.log("%s: %d buffers, %.1f %% missing" % (what, buffers, 100 * missing))
        if missing > most:
            B.fail("%.1f %% of %s is missing, more than a busy machine explains" % (100 * missing, what))

    # M: silence, however long; M again: the tune where it would be.
    b.tap("m")
    muted = mark(b)
    b.wait("silence after M", lambda: silent(since(b, muted), 2), 10)
    b.tap("m")
    back = mark(b)
    b.wait("the tune after M again", lambda: heard(since(b, back)) >= 2, 10)
    B.log("M silenced the tune and M again brought it back")

    # A fresh game: its title is silent but for a swear. Down is held until
    # heard: the game swears when it finds Down held at an event.
    b.tap("escape")
    b.wait_js("the end of the game", "document.body.dataset.exitStatus === '0'", 10)
    b.play_again()
    b.wait("the fresh game's title", B.title_shown(b), 30)
    tap(b)
    played_through(b)
    b.key("down")
    b.wait_js("the sound to start", RUNNING, 10)
    swear = b.wait("a swear to be heard", lambda: (lambda l: heard(l, 0.1) and l)(since(b, 0)), 10)
    b.key("down", False)
    B.log("swear: peak %.3f" % max(x[0] for x in swear))
    b.wait("silence after the swear", lambda: silent(since(b, 0), 2), 10)
    if any("toimi" in line for line in b.console + b.page_console()):
        B.fail("the game said it has no sound")


if __name__ == "__main__":
    B.run(test)
