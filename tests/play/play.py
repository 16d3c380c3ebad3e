#!/usr/bin/python3
"""Readings of the round for the playthroughs, from screenshots at depth 24
and from the data files (so the numbers follow the art when it changes).

  play.py bars SHOT
      -> "power P heat H stamina S hangover K": the length of each meter bar
         in steps (columns for the power, rows for the others)
  play.py pose SHOT DATA
      -> "SET FRACTION": the bather's pose on the screen, as the frame set
         whose frame matches best, and the share of its pixels that match
"""
import os
import sys

from PIL import Image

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
    if cmd == "pose":
        return cmd_pose(args[0], args[1])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
