#!/usr/bin/python3
"""The game's sound in the browser, heard at the page's WebAudio output: a
tap beside the game's node records the peak of every 1024 samples that it
plays, and the runs of silence in it.

Silence on the title screen until Down: a swear is heard (the first key
also starts the page's sound). Space: the round's tune, with no gap while
the game runs passes back to back. M: silence; M again: the tune back."""
import browser as B

# The tap: a ScriptProcessorNode fed by the game's node. For each buffer
# it keeps the peak and whether it holds a gap: a run of 64 or more
# samples of exact silence (the tune has none; an underrun of the game's
# node, whose buffer came too late, gives a run of silence).
TAP = """(() => {
  const a = window.lumpeko.sdlAudio;
  const tap = a.context.createScriptProcessor(1024, 2, 1);
  const buffers = window.lumpekoTap = [];
  tap.onaudioprocess = (e) => {
    const left = e.inputBuffer.getChannelData(0), right = e.inputBuffer.getChannelData(1);
    let peak = 0, zeros = 0, gap = false;
    for (let i = 0; i < left.length; i++) {
      const v = Math.max(Math.abs(left[i]), Math.abs(right[i]));
      peak = Math.max(peak, v);
      zeros = v === 0 ? zeros + 1 : 0;
      if (zeros === 64) gap = true;
    }
    buffers.push([peak, gap]);
  };
  a.node.connect(tap);
  tap.connect(a.context.destination);
  window.lumpekoTapNode = tap;
  return a.context.sampleRate;
})()"""


def mark(b):
    """Where the tap's record is now."""
    return b.js("window.lumpekoTap.length")


def since(b, at):
    """[(peak, gap)] of the buffers played since a mark."""
    return b.js("window.lumpekoTap.slice(%d)" % at)


def heard(buffers, level=0.05):
    return sum(1 for peak, _ in buffers if peak > level)


def silent(buffers, n):
    """The last n buffers, of at least n, are exact silence."""
    return len(buffers) >= n and all(peak == 0 for peak, _ in buffers[-n:])


def test(session):
    b = B.at_title(session)[1]
    b.wait_js("the game's sound", "window.lumpeko.sdlAudio != null", 10)
    rate = b.js(TAP)
    if rate != 44100:
        B.fail("the sound runs at %s Hz, not the 44100 the game asked for" % rate)
    state = b.js("window.lumpeko.sdlAudio.context.state")
    B.log("before any key the sound is %s" % state)

    # A swear on the title screen. Down is also the gesture that lets the
    # browser start the sound.
    # Held until heard: the game swears when it finds Down held at an event.
    start = mark(b)
    b.key("down")
    b.wait_js("the sound to start", "window.lumpeko.sdlAudio.context.state === 'running'", 10)
    swear = b.wait("a swear to be heard", lambda: (lambda l: heard(l, 0.1) and l)(since(b, start)), 10)
    b.key("down", False)
    B.log("swear: peak %.3f, %d buffers of 1024 samples after the key" % (
        max(peak for peak, _ in swear), next(i for i, x in enumerate(swear) if x[0] > 0.1)))
    # The swear ends in silence: the title has no tune.
    b.wait("silence after the swear", lambda: silent(since(b, start), 10), 10)

    # The tune of the round, without a gap, while the game runs its passes.
    b.tap("space")
    start = mark(b)
    b.wait("3 s of the tune", lambda: heard(since(b, start)) >= 130, 30)
    tune = since(b, start)
    first = next(i for i, x in enumerate(tune) if x[0] > 0.05)
    # The first buffer may hold the silence before the tune starts.
    playing = tune[first + 1:]
    gaps = [i for i, x in enumerate(playing) if x[1]]
    B.log("the tune: %d buffers heard, peak %.3f, %d with a gap" % (
        len(playing), max(peak for peak, _ in playing), len(gaps)))
    if gaps:
        B.fail("the tune has gaps in %d of %d buffers (%s)" % (len(gaps), len(playing), gaps[:10]))

    # M: silence, however long; M again: the tune where it would be.
    b.tap("m")
    muted = mark(b)
    b.wait("silence after M", lambda: silent(since(b, muted), 15), 10)
    b.tap("m")
    back = mark(b)
    b.wait("the tune after M again", lambda: heard(since(b, back)) >= 10, 10)
    B.log("M silenced the tune and M again brought it back")
    if any("toimi" in line for line in b.console):
        B.fail("the game said it has no sound: %s" % b.console)


if __name__ == "__main__":
    B.run(test)
