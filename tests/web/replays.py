#!/usr/bin/python3
"""Recorded games in the page, held against the desktop's.

  replays.py fixtures  every recorded game of tests/replays watched fast
                       in one page, a new game each (window.lumpekoWatch):
                       the line it prints and the values it gives the page
                       are those of outcomes.txt, its status too; at its
                       end the canvas is the desktop's last frame
                       (lumpeko_shots replay), pixel for pixel; the page
                       says how it ended and how long the bather lasted.
                       The rules (the meters as a round starts, the
                       stamina's drain, a throw's charge, flight and
                       landing, the beer and the whisk, the four ends and
                       the quits) are checked here, through these games,
                       not against the clock of a busy machine. The first
                       replay, asked for on the title, ends that game as
                       Escape would, and its recording is kept. Those
                       that 1.5.0 kept (tests/replays/1.5.0) give their
                       lines and statuses too
  replays.py files     a game played by keys (Space, a throw, Escape) and
                       saved with the page's Save, a click and S, as the
                       engine downloads it: the desktop's lumpeko --replay
                       prints the line the page had for it and ends with
                       its status; a desktop recording picked in the
                       page's file picker (W, or the button, opens it) and
                       another dropped on the page play at their pace with
                       the desktop's line; Escape and Stop stop a replay;
                       a file of text picked and a recording of other data
                       dropped show the game's own complaint, the
                       desktop's. The note's buttons: a click on one
                       neither plays again nor leaves it without the
                       focus, Enter and Space work it; the note has the
                       focus at the end, where Space plays again; Play
                       again plays again

Environment, beside browser.py's: REPLAY_FRAMES, the desktop's last
frames of the recorded games (the replays_repeat test leaves them; without
it they are drawn here with LUMPEKO_SHOTS), and LUMPEKO_GAME, the desktop
game (build/lumpeko by default).
"""
import base64
import json
import os
import re
import subprocess
import sys

from PIL import Image

import browser as B

REPLAYS = os.path.join(B.ROOT, "tests", "replays")
# The recordings 1.5.0 kept, as it wrote them (format 1).
REPLAYS_150 = os.path.join(REPLAYS, "1.5.0")
DUMMY = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")

# How the page tells each end, by the words a player reads: the replays'
# names, and the two quits (on the title, closed; in the round, Escape).
WORDS = {
    "closed": "The game was left before the round began.",
    "quit": "The bather left the sauna.",
    "time": "Five minutes were up",
    "heat": "too hot",
    "stamina": "fainted",
    "hangover": "one beer too many",
}

# Every game's end as the page tells it (the lumpekoend event), gathered.
ENDS = """(() => {
  if (window.lumpekoEnds) return;
  window.lumpekoEnds = [];
  addEventListener('lumpekoend', (e) => window.lumpekoEnds.push(e.detail));
})()"""

# The end of that number, once it has come, with its recording as base64.
END_AT = """(() => {
  const e = window.lumpekoEnds[%d];
  if (!e) return null;
  let s = '';
  for (let i = 0; e.recording && i < e.recording.length; i += 32768)
    s += String.fromCharCode.apply(null, e.recording.subarray(i, i + 32768));
  return Object.assign({}, e, {recording: e.recording ? btoa(s) : null});
})()"""

# A replay watched through the page's script API; its end as it resolves.
WATCH = """window.lumpekoWatch(Uint8Array.from(atob(%s), (c) => c.charCodeAt(0)), {fast: %s, name: %s})
  .then((e) => Object.assign({}, e, {recording: e.recording ? e.recording.length : null}))"""


def outcomes(folder=REPLAYS):
    """Each recorded game's status and line, by its name."""
    got = {}
    with open(os.path.join(folder, "outcomes.txt")) as f:
        for row in f:
            name, status, line = row.rstrip("\n").split(" ", 2)
            got[name] = (int(status), line)
    return got


def replay(name):
    return os.path.join(REPLAYS, name + ".replay")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def parsed(line):
    """A line's end, clock (as printed), passes and state."""
    m = re.fullmatch(r"replay: ([^,]+), clock (\d+\.\d{3}) ms, (\d+) passes, state ([0-9a-f]{16})", line or "")
    if not m:
        B.fail("not a line a replay prints: %r" % line)
    return m.group(1), m.group(2), int(m.group(3)), m.group(4)


def minutes(ms):
    s = max(0, int(ms // 1000))
    return "%d:%02d" % (s // 60, s % 60)


def desktop(path):
    """The desktop game's watching of a file: its status, its line (or
    None) and what it said on stderr."""
    game = os.environ.get("LUMPEKO_GAME") or os.path.join(B.ROOT, "build", "lumpeko")
    r = subprocess.run([game, "--replay", path, "--fast"], cwd=B.ROOT, env=DUMMY, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, timeout=120)
    lines = [l for l in r.stdout.splitlines() if l.startswith("replay: ")]
    return r.returncode, lines[-1] if lines else None, r.stderr.strip()


def native_frame(scratch, name):
    """The last frame of a recorded game as the desktop draws it."""
    frames = os.environ.get("REPLAY_FRAMES")
    if frames:
        path = os.path.join(frames, name + ".bmp")
        if not os.path.isfile(path):
            B.fail("no %s: the replays_repeat test leaves it" % path)
    else:
        path = os.path.join(scratch, name + ".bmp")
        r = subprocess.run([os.environ.get("LUMPEKO_SHOTS") or os.path.join(B.ROOT, "build", "lumpeko_shots"),
                            "replay", replay(name), path], cwd=B.ROOT, env=DUMMY, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=120)
        if not os.path.isfile(path):
            B.fail("lumpeko_shots drew no last frame of %s: %s" % (name, r.stdout.strip()))
    return Image.open(path).convert("RGB")


def note(b):
    """What the end note says first, and all it says."""
    return b.js("(() => { const n = document.getElementById('ended'); return n.hidden ? null : "
                "[document.getElementById('ended-text').textContent, n.innerText]; })()") or (None, None)


def check_end(b, got, what, status, line, replay):
    """A game's end as the page told it, against the line and status the
    desktop gives the same game."""
    if got["status"] != status or b.exit_status() != str(status):
        B.fail("%s ended with status %s (the page shows %s), not %d" % (what, got["status"], b.exit_status(), status))
    if got["line"] != line:
        B.fail("%s: the page has\n  %s\nwhere the desktop prints\n  %s" % (what, got["line"], line))
    end, clock, passes, state = parsed(line)
    e = got["end"]
    if e is None and end != "stopped":
        B.fail("%s: the game gave the page no end" % what)
    if e is not None and ([e["end"], "%.3f" % e["clock"], e["passes"], e["state"], e["status"], e["replay"]]
                          != [end, clock, passes, state, status, replay]):
        B.fail("%s: the game gave the page %s, where its line says %s (status %d)" % (what, e, line, status))


def check_words(b, what, name, got, replay):
    """The end note: how the game ended, in a player's words, and how long
    the bather lasted once the round had begun."""
    text, whole = note(b)
    lasted = got["end"]["lasted"]
    head = "The replay has ended. " if replay else "The game has ended. "
    if not text or not text.startswith(head) or WORDS[name] not in text:
        B.fail("%s: the page says %r, not how it ended (%r)" % (what, text, WORDS[name]))
    if name == "closed" and (lasted != 0 or "lasted" in text):
        B.fail("%s: the round never began, yet the bather lasted %s ms: %r" % (what, lasted, text))
    if name != "closed" and not (0 < lasted <= got["end"]["clock"] and
                                 "He lasted %s in the sauna." % minutes(lasted) in text):
        B.fail("%s: a round of %s ms, and the page says %r" % (what, lasted, text))
    return whole


def fixtures(session):
    b = B.at_title(session)[1]
    b.js(ENDS)
    told = outcomes()
    for name in sorted(told):
        status, line = told[name]
        what = "the replay %s" % name
        data = base64.b64encode(read(replay(name))).decode()
        got = b.js(WATCH % (json.dumps(data), "true", json.dumps(name + ".replay")))
        check_end(b, got, what, status, line, True)
        if got["recording"] is not None or got["error"] is not None:
            B.fail("%s: a replay watched gave a recording of %s bytes, or a complaint %r" % (
                what, got["recording"], got["error"]))
        whole = check_words(b, what, name, got, True)
        if not b.js("document.getElementById('save').hidden"):
            B.fail("%s: the page offers to save a replay watched" % what)
        want, shown = native_frame(session.scratch, name), b.canvas()
        n, box = B.differing(shown, want)
        if n:
            b.save("browser-" + name, shown)
            want.save(os.path.join(b.scratch, "native-" + name + ".png"))
            B.fail("%s: its last frame differs from the desktop's in %d pixels, within %s" % (what, n, box))
        B.log("%-8s %s, status %d, the desktop's last frame; the page says: %s" % (
            name, line, status, " ".join(whole.split())))

    # The first replay came while the title ran: that game ended as Escape
    # ends it, with its recording, and no end was lost.
    ends = b.js("window.lumpekoEnds.map((e) => [e.status, e.replay, e.line, e.recording && e.recording.length])")
    first = ends[0]
    if len(ends) != 1 + len(told) or first[:2] != [0, False] or not first[2].startswith("replay: quit,") \
            or not first[3]:
        B.fail("the page told these ends: %s" % ends)

    # 1.5.0's, whose fingerprint of the data was another: to their lines.
    old = outcomes(REPLAYS_150)
    for name in sorted(old):
        status, line = old[name]
        data = base64.b64encode(read(os.path.join(REPLAYS_150, name + ".replay"))).decode()
        got = b.js(WATCH % (json.dumps(data), "true", json.dumps(name + ".replay")))
        check_end(b, got, "1.5.0's replay %s" % name, status, line, True)
        B.log("1.5.0's %-8s %s, status %d" % (name, line, status))


def file_end(b, count, what, limit=60):
    """The end of that number, once the page tells it."""
    return b.wait("the end of %s" % what, lambda: b.js(END_AT % count), limit)


def other_data(path):
    """A recording of the same game made with other data: its data's
    fingerprint, in the header after the version, changed."""
    data = bytearray(read(replay("quit")))
    at = 11 + data[10]
    data[at:at + 8] = bytes(x ^ 0xff for x in data[at:at + 8])
    with open(path, "wb") as f:
        f.write(data)
    return bytes(data)


def watching(b):
    """A replay runs at its pace: the note says so, and it does not end
    within twenty of the page's frames of its first (a recording of
    five minutes watched fast would)."""
    b.wait_js("the note of a replay watched", "!document.getElementById('watching').hidden && "
              "document.body.classList.contains('watching') && window.lumpeko.sdlUpdates > 0", 30)
    b.frames(20)
    if b.exit_status() is not None:
        B.fail("a replay of five minutes was over within twenty frames (status %s)" % b.exit_status())


def files(session):
    b = B.at_title(session)[1]
    b.js(ENDS)
    told = outcomes()
    ends = 0

    # A game by keys, saved by a click on Save, by S and by Enter.
    b.tap("space")
    b.wait("the round", B.in_round(b), 10)
    b.key("up")
    B.wait_pose(b, "the bather to throw", "kiuas", 10)
    b.key("up", False)
    B.wait_pose(b, "the bather idle", "ukko", 10)
    b.tap("escape")
    played = file_end(b, ends, "the game played")
    ends += 1
    recording = base64.b64decode(played["recording"] or "")
    if not recording or played["replay"] or played["end"]["end"] != "quit":
        B.fail("the game played ended as %s" % dict(played, recording=len(recording)))
    check_words(b, "the game played", "quit", played, False)
    # The click leaves Save with the focus, and Enter works it again
    # (where the engine's keys work a button at all).
    ways = [("a click on Save", lambda: b.click(*b.centre("#save"))), ("S", lambda: b.tap("s"))]
    if b.keys_work_buttons:
        ways.append(("Enter on Save", lambda: b.tap("return")))
    for how, act in ways:
        name, data = b.download(act, len(recording))
        if data != recording:
            B.fail("%s saved %d bytes, not the page's recording of %d" % (how, len(data), len(recording)))
        if not re.fullmatch(r"lumpeko-\d{4}(-\d\d){5}\.replay", name):
            B.fail("%s saved the recording as %r" % (how, name))
        B.log("%s: %s, %d bytes, the page's recording" % (how, name, len(data)))
    saved = os.path.join(session.scratch, name)
    with open(saved, "wb") as f:
        f.write(recording)
    status, line, said = desktop(saved)
    if (status, line) != (played["status"], played["line"]):
        B.fail("the desktop watched the saved game to\n  %s (status %s; %s)\nwhere the page had\n  %s (status %s)" % (
            line, status, said, played["line"], played["status"]))
    check_end(b, played, "the game played", status, line, False)
    B.log("the desktop watched it to the page's line: %s" % line)

    def stopped(what, act):
        nonlocal ends
        watching(b)
        act()
        got = file_end(b, ends, what)
        ends += 1
        if got["status"] != 0 or not (got["line"] or "").startswith("replay: stopped,") or got["end"]:
            B.fail("%s: the replay ended as %s" % (what, got))
        if note(b)[0] != "You stopped the replay.":
            B.fail("%s: the page says %r" % (what, note(b)[0]))
        B.log("%s: %s" % (what, got["line"]))

    def to_its_end(what, name):
        nonlocal ends
        got = file_end(b, ends, what)
        ends += 1
        check_end(b, got, what, told[name][0], told[name][1], True)
        check_words(b, what, name, got, True)
        B.log("%s: %s" % (what, got["line"]))

    def cannot(what, name, path):
        nonlocal ends
        got = file_end(b, ends, what)
        ends += 1
        status, _, said = desktop(path)
        complaint = said.split(": ", 2)[-1]
        want = "\u201c%s\u201d cannot be watched: %s." % (name, complaint)
        if got["status"] != 65 or status != 65 or got["error"] != complaint or note(b)[0] != want:
            B.fail("%s: status %s and %r (%r), where the desktop ends with %s and says %r" % (
                what, got["status"], got["error"], note(b)[0], status, said))
        B.log("%s: %s" % (what, want))

    # Picked with W, and with the button: a replay stopped, one to its end.
    b.pick(lambda: b.tap("w"), replay("time"))
    stopped("time.replay picked with W, and Escape", lambda: b.tap("escape"))
    b.pick(lambda: b.click(*b.centre("#watch")), replay("quit"))
    to_its_end("quit.replay picked with the button", "quit")
    # Dropped: one stopped, one to its end.
    b.drop("time.replay", read(replay("time")))
    stopped("time.replay dropped, and Stop", lambda: b.click(*b.centre("#stop")))
    b.drop("closed.replay", read(replay("closed")))
    to_its_end("closed.replay dropped", "closed")

    # What cannot be watched: text, and a recording of other data.
    text = os.path.join(session.scratch, "notes.txt")
    with open(text, "w") as f:
        f.write("Sauna at six, bring the whisk.\n")
    b.pick(lambda: b.tap("w"), text)
    cannot("a file of text picked", "notes.txt", text)
    other = os.path.join(session.scratch, "other.replay")
    b.drop("other.replay", other_data(other))
    cannot("a recording of other data dropped", "other.replay", other)

    # The note takes the focus at the end; Space on a focused button works
    # it, as a keyboard does; elsewhere Space plays again; then the note's
    # own Play again.
    if b.js("document.activeElement.id") != "ended":
        B.fail("at the end the focus is on %r, not the note" % b.js("document.activeElement.id"))
    if b.keys_work_buttons:
        b.js("document.getElementById('watch').focus()")
        b.pick(lambda: b.tap("space"), text)
        cannot("a file of text picked by Space on the focused Watch button", "notes.txt", text)
    picked = b.js("document.getElementById('replay-file').lumpekoClicks")
    b.play_again()
    b.wait("a fresh game's title after Space", B.title_shown(b), 30)
    if b.js("document.getElementById('replay-file').lumpekoClicks") != picked:
        B.fail("Space on the focused note opened the file picker")
    b.tap("escape")
    b.wait_js("the end of the fresh game", "document.body.dataset.exitStatus === '0'", 10)
    b.click(*b.centre("#again"))
    b.wait("a fresh game's title after Play again", B.title_shown(b), 30)


if __name__ == "__main__":
    tests = {"fixtures": fixtures, "files": files}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit(__doc__)
    B.run(tests[sys.argv[1]])
