#!/usr/bin/python3
"""Picture checks for the end-to-end tests.

Expected pictures are composed from the data files themselves, so the checks
follow the art when it changes. Screenshots come back in the window's depth:
exact at 24 bits, quantised at 16, snapped to SDL's 3-3-2 palette at 8
(see candidates()).

  img.py pixel SHOT X Y              -> "R G B"
  img.py rect SHOT X Y W H           -> one "X Y R G B" line per pixel
  img.py diff A B [X Y W H]          -> number of pixels that differ exactly
  img.py title SHOT DATA DEPTH       -> exit 0 if SHOT shows the title screen
  img.py compose-title DATA OUT [DEPTH]
                                     -> writes the expected title screen
  img.py region SHOT REF X Y W H DEPTH
                                     -> exit 0 if that rectangle of SHOT shows
                                        the same rectangle of REF (a picture
                                        drawn at (0, 0))
"""
import os
import sys

from PIL import Image, ImageChops

W, H = 1024, 600
GREEN = (0, 255, 0)
# Drawing order of the title screen: later ones cover earlier ones.
DECORATIONS = [("puska", 200, 430), ("sauna", 0, 410),
               ("kuusi", 400, 380), ("koivu", 600, 380)]


def load(path):
    if not os.path.exists(path):
        sys.exit("missing picture: %s" % path)
    return Image.open(path).convert("RGB")


def keyed_out(pic, depth):
    """255 where a decoration is transparent. The key is pure green in the
    display's format, so at 16 and 8 bits the colours that convert to the
    same pixel value go too."""
    lo_r, hi_g, lo_b = {24: (0, 255, 0), 16: (7, 252, 7), 8: (31, 224, 63)}[depth]
    r, g, b = pic.split()
    mask = r.point(lambda v: 255 if v <= lo_r else 0)
    mask = ImageChops.darker(mask, g.point(lambda v: 255 if v >= hi_g else 0))
    return ImageChops.darker(mask, b.point(lambda v: 255 if v <= lo_b else 0))


def compose_title(data, depth=24):
    """Returns the expected screen and a mask of the pixels that show a
    decoration (255) and of those where a decoration is keyed out (128)."""
    screen = Image.new("RGB", (W, H), (0, 0, 0))
    screen.paste(load(os.path.join(data, "tausta1.bmp")), (0, 0))
    classes = Image.new("L", (W, H), 0)
    for name, x, y in DECORATIONS:
        pic = load(os.path.join(data, "taustaspritet", name + ".bmp"))
        opaque = ImageChops.invert(keyed_out(pic, depth))
        screen.paste(pic, (x, y), opaque)
        keyed = opaque.point(lambda v: 0 if v else 128)
        # Keyed pixels are marked only where no decoration shows yet; a later
        # decoration's opaque pixels override both.
        below = classes.crop((x, y, x + pic.width, y + pic.height))
        classes.paste(ImageChops.lighter(below, keyed), (x, y))
        classes.paste(255, (x, y, x + pic.width, y + pic.height), opaque)
    return screen, classes


def palette_index(img):
    """SDL's 8-bit conversion: each component truncated to its bits of the
    3-3-2 colour index."""
    r, g, b = img.split()
    r = r.point(lambda v: v & 0xE0)
    g = g.point(lambda v: (v >> 5) << 2)
    b = b.point(lambda v: v >> 6)
    return ImageChops.add(ImageChops.add(r, g), b)


def index_colour(i):
    """The colour that SDL's default 8-bit palette holds at index i."""
    r = i & 0xE0
    r |= r >> 3 | r >> 6
    g = (i << 3) & 0xE0
    g |= g >> 3 | g >> 6
    b = i & 0x03
    b |= b << 2
    b |= b << 4
    return (r, g, b)


def candidates(shot, expected, depth):
    """The pictures that the window may show for `expected` at this depth,
    and the tolerance per component.

    At 8 bits the X server's shared colour map may not give SDL all of its
    256 colours; SDL then takes the closest colour it got. The colours on
    the screen stand in for those it got, so each pixel must show the one of
    them closest to its palette colour (either one of a tie)."""
    if depth >= 24:
        return [expected], 0
    if depth >= 15:
        # The SDL2-backed library converts its 32-bit picture to the 16-bit
        # display itself: red and blue come back up to 11 above what was
        # drawn (measured), where classic SDL's truncation stays within 8.
        return [expected], 11 if os.environ.get("LUMPEKO_SDL") == "compat" else 8
    got = [c for _, c in shot.getcolors(1 << 24)]
    first, last = [], []
    for i in range(256):
        want = index_colour(i)
        dist = [sum((a - b) ** 2 for a, b in zip(c, want)) for c in got]
        best = min(dist)
        ties = [c for c, d in zip(got, dist) if d == best]
        first.extend(ties[0])
        last.extend(ties[-1])
    out = []
    for pal in (first, last):
        idx = palette_index(expected)
        idx.putpalette(pal)
        out.append(idx.convert("RGB"))
    return out, 0


def off_mask(shot, expected, tol):
    """255 where some component of shot is more than tol away."""
    diff = ImageChops.difference(shot, expected)
    bands = [b.point(lambda v: 255 if v > tol else 0) for b in diff.split()]
    mask = bands[0]
    for b in bands[1:]:
        mask = ImageChops.lighter(mask, b)
    return mask


def mismatches(shot, expected, depth):
    """A mask, 255 where the shot does not show the expected colour at this
    depth."""
    pictures, tol = candidates(shot, expected, depth)
    mask = off_mask(shot, pictures[0], tol)
    for other in pictures[1:]:
        mask = ImageChops.darker(mask, off_mask(shot, other, tol))
    return mask


def stray_green(shot, expected, depth):
    """Pure green on the screen where the picture shows none: a key that
    failed."""
    green = Image.new("RGB", shot.size, GREEN)
    here = off_mask(shot, green, 0).point(lambda v: 0 if v else 255)
    pictures, tol = candidates(shot, expected, depth)
    for p in pictures:
        here = ImageChops.darker(here, off_mask(p, green, tol))
    return count(here)


def count(mask, within=None):
    if within is not None:
        mask = ImageChops.darker(mask, within)
    return mask.histogram()[255]


def examples(mask, shot, expected, n=5):
    out = []
    px, sp, ep = mask.load(), shot.load(), expected.load()
    for y in range(mask.height):
        for x in range(mask.width):
            if px[x, y] == 255:
                out.append("(%d,%d) got %s want %s" % (x, y, sp[x, y], ep[x, y]))
                if len(out) == n:
                    return out
    return out


def screenshot(path):
    shot = Image.open(path).convert("RGB")
    if shot.size != (W, H):
        sys.exit("screenshot is %dx%d, not %dx%d" % (shot.size + (W, H)))
    return shot


def cmd_title(shot_path, data, depth):
    shot = screenshot(shot_path)
    expected, classes = compose_title(data, depth)
    bad = mismatches(shot, expected, depth)
    opaque = classes.point(lambda v: 255 if v == 255 else 0)
    keyed = classes.point(lambda v: 255 if v == 128 else 0)
    rest = classes.point(lambda v: 255 if v == 0 else 0)
    green = stray_green(shot, expected, depth)
    report = [
        ("decoration pixels", count(bad, opaque), count(opaque)),
        ("keyed-out pixels", count(bad, keyed), count(keyed)),
        ("background pixels", count(bad, rest), count(rest)),
    ]
    failed = green > 0 or any(n for _, n, _ in report)
    for what, n, total in report:
        print("%s: %d of %d differ" % (what, n, total))
    print("pure green where none belongs: %d" % green)
    if count(opaque) == 0:
        print("no decoration shows: nothing to check")
        failed = True
    if failed:
        for line in examples(bad, shot, expected):
            print("  " + line)
    return 1 if failed else 0


def cmd_region(shot_path, ref_path, x, y, w, h, depth):
    box = (x, y, x + w, y + h)
    shot = screenshot(shot_path).crop(box)
    ref = Image.new("RGB", (W, H), (0, 0, 0))
    ref.paste(load(ref_path), (0, 0))
    ref = ref.crop(box)
    bad = mismatches(shot, ref, depth)
    n = count(bad)
    print("%d of %d pixels differ from %s" % (n, w * h, ref_path))
    for line in examples(bad, shot, ref):
        print("  " + line)
    return 1 if n else 0


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    cmd, args = argv[1], argv[2:]
    if cmd == "pixel":
        img = Image.open(args[0]).convert("RGB")
        print("%d %d %d" % img.getpixel((int(args[1]), int(args[2]))))
        return 0
    if cmd == "rect":
        img = Image.open(args[0]).convert("RGB")
        x, y, w, h = map(int, args[1:5])
        px = img.load()
        for j in range(y, y + h):
            for i in range(x, x + w):
                print("%d %d %d %d %d" % ((i, j) + px[i, j]))
        return 0
    if cmd == "diff":
        a = Image.open(args[0]).convert("RGB")
        b = Image.open(args[1]).convert("RGB")
        if len(args) == 6:
            x, y, w, h = map(int, args[2:6])
            a, b = a.crop((x, y, x + w, y + h)), b.crop((x, y, x + w, y + h))
        print(count(mismatches(a, b, 24)))
        return 0
    if cmd == "title":
        return cmd_title(args[0], args[1], int(args[2]))
    if cmd == "compose-title":
        depth = int(args[2]) if len(args) > 2 else 24
        compose_title(args[0], depth)[0].save(args[1])
        return 0
    if cmd == "region":
        return cmd_region(args[0], args[1], *map(int, args[2:7]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
