#!/usr/bin/python3
"""Readings of the round for the playthroughs, from screenshots at depth 24
and from the data files (so the numbers follow the art when it changes).

  play.py bars SHOT
      -> "power P heat H stamina S hangover K": the length of each meter bar
         in steps (columns for the power, rows for the others)
  play.py hitrange DATA
      -> "LO HI FULL_LO FULL_HI": the powers of a throw whose water touches
         the hot stones, and those that give it the longest touch
  play.py flight DATA POWER
      -> "HIT_FROM HIT_TO LAND HEAT": seconds after the throw at which the
         water first and last touches the stones and lands, and the heat it
         adds
  play.py shows SHOT X Y FRAMESET
      -> exit 0 if the screen at (X, Y) shows one of the frame set's frames,
         its keyed-out pixels left aside
  play.py pose SHOT DATA
      -> "SET FRACTION": the bather's pose on the screen, as the frame set
         whose frame matches best, and the share of its pixels that match
"""
import os
import sys

from PIL import Image

# Where the round puts things; the water's speed is 3 px per hundredth of a
# second on each axis, the power grows 10 per hundredth while Up is held.
WATER_START = (100, 320)
STONES_AT = (425, 445)
SPEED = 3.0
CHARGE = 10.0
LANDING_Y = 800
FOOT = 560


def heat_colour(i):
    return (255, (100 - i // 4) & 255, 0)


def stamina_colour(i):
    return (0, 255, (100 - i // 4) & 255)


def hangover_colour(i):
    v = (int((i // 4) * 2.5) + 5) & 255
    return (v, v, 100)


def column_length(px, x0, colour):
    """Rows from the foot up whose 20 pixels all show the bar's colour."""
    i = 0
    while FOOT - i >= 0:
        want = colour(i)
        if any(px[x, FOOT - i] != want for x in range(x0, x0 + 20)):
            break
        i += 1
    return i


def power_length(px, width):
    i = 0
    while 810 + i < width:
        want = heat_colour(i)
        if any(px[810 + i, y] != want for y in range(30, 50)):
            break
        i += 1
    return i


def cmd_bars(shot_path):
    shot = Image.open(shot_path).convert("RGB")
    px = shot.load()
    print("power %d heat %d stamina %d hangover %d" % (
        power_length(px, shot.width),
        column_length(px, 980, heat_colour),
        column_length(px, 900, stamina_colour),
        column_length(px, 820, hangover_colour)))
    return 0


def frame_set(directory):
    """The frames of a frame set as (picture, colour key) pairs, read as the
    game reads its "info" file."""
    frames = []
    with open(os.path.join(directory, "info")) as f:
        lines = [l.split() for l in f if l.strip() and not l.lstrip().startswith("#")]
    count = int(lines[0][1])
    for words in lines[1:1 + count]:
        pic = Image.open(os.path.join(directory, words[0])).convert("RGB")
        frames.append((pic, tuple(int(w) for w in words[2:5])))
    return frames


def collision_box(x, y, w, h):
    return (x + 0.1 * w, y + 0.1 * h, x + 0.9 * w, y + 0.9 * h)


def touching(a, b):
    return not (a[3] < b[1] or a[1] > b[3] or a[2] < b[0] or a[0] > b[2])


def simulate(data, power, dt=0.1):
    """One throw charged up to `power` at a steady frame step `dt`, in the
    order of a pass: flight, landing, charge, then the round's hit test.
    Returns (first touch, last touch, landing) in seconds and the heat."""
    ww, wh = frame_set(os.path.join(data, "vesi"))[0][0].size
    sw, sh = frame_set(os.path.join(data, "kansi"))[0][0].size
    stones = collision_box(STONES_AT[0], STONES_AT[1], sw, sh)
    x, y = WATER_START
    voima, falling, heat = 0.0, False, 0.0
    first = last = None
    step = 0
    prev_dt = 0.0
    while True:
        step += 1
        x += prev_dt * SPEED
        if not falling:
            if WATER_START[1] - y > voima:
                falling = True
            else:
                y -= prev_dt * SPEED
        else:
            y += prev_dt * SPEED
        t = step * dt / 100.0
        if y > LANDING_Y:
            return first, last, t, heat
        if voima < power:
            voima += dt * CHARGE
        if touching(collision_box(x, y, ww, wh), stones):
            heat += dt
            first = t if first is None else first
            last = t
        prev_dt = dt


def cmd_hitrange(data):
    heats = {p: simulate(data, p)[3] for p in range(0, 301)}
    hits = [p for p, h in heats.items() if h > 0]
    if not hits:
        print("no power hits the stones")
        return 1
    best = max(heats.values())
    full = [p for p, h in heats.items() if h >= best - 0.5]
    print("%d %d %d %d" % (min(hits), max(hits), min(full), max(full)))
    return 0


def cmd_flight(data, power):
    first, last, land, heat = simulate(data, power)
    print("%.3f %.3f %.3f %.1f" % (first or -1, last or -1, land, heat))
    return 0


def cmd_shows(shot_path, x, y, directory):
    shot = Image.open(shot_path).convert("RGB")
    px = shot.load()
    best = None
    for n, (pic, key) in enumerate(frame_set(directory)):
        pp = pic.load()
        bad = opaque = 0
        for j in range(pic.height):
            for i in range(pic.width):
                want = pp[i, j]
                if want == key or not (0 <= x + i < shot.width and 0 <= y + j < shot.height):
                    continue
                opaque += 1
                if px[x + i, y + j] != want:
                    bad += 1
        if opaque and (best is None or bad < best[0]):
            best = (bad, opaque, n)
    if best is None:
        print("%s has no opaque pixel" % directory)
        return 1
    print("frame %d of %s: %d of %d pixels differ" % (best[2], directory, best[0], best[1]))
    return 0 if best[0] == 0 else 1


# The bather's poses, all drawn at one place; his legs and bucket (ukko2)
# are drawn over them.
POSES = ("ukko", "kalja", "piiska", "kiuas")
POSE_AT = (10, 285)
LEGS_AT = (150, 363)


def cmd_pose(shot_path, data):
    print("%s %.3f" % pose_of(Image.open(shot_path).convert("RGB"), data))
    return 0


def pose_of(shot, data):
    """The frame set of the bather's pose in a picture of the round, and the
    share of that frame's pixels that match."""
    px = shot.load()
    legs, legs_key = frame_set(os.path.join(data, "ukko2"))[0]
    lp = legs.load()

    def covered(x, y):
        i, j = x - LEGS_AT[0], y - LEGS_AT[1]
        return 0 <= i < legs.width and 0 <= j < legs.height and lp[i, j] != legs_key

    best = ("none", 0.0)
    for name in POSES:
        for pic, key in frame_set(os.path.join(data, name)):
            pp = pic.load()
            same = total = 0
            for j in range(pic.height):
                for i in range(pic.width):
                    x, y = POSE_AT[0] + i, POSE_AT[1] + j
                    if pp[i, j] == key or covered(x, y):
                        continue
                    total += 1
                    same += px[x, y] == pp[i, j]
            if total and same / total > best[1]:
                best = (name, same / total)
    return best


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    cmd, args = argv[1], argv[2:]
    if cmd == "bars":
        return cmd_bars(args[0])
    if cmd == "hitrange":
        return cmd_hitrange(args[0])
    if cmd == "flight":
        return cmd_flight(args[0], float(args[1]))
    if cmd == "pose":
        return cmd_pose(args[0], args[1])
    if cmd == "shows":
        return cmd_shows(args[0], int(args[1]), int(args[2]), args[3])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
