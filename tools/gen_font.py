#!/usr/bin/python3
"""Rasterises Lumpeko's bitmap font, data/font1, from DejaVu Sans Bold.

Usage:

    gen_font.py [OUTDIR]

writes into OUTDIR (default: data/font1 of this repository)

    font.ini  the side of the glyph sheet: 256
    font.raw  256 x 256 coverage bytes, rows from the top; a 16 x 16 grid of
              16-pixel cells, code c in column c % 16 and row c // 16
    font.dat  256 bytes, the advance width of each code
    LICENSE   the font's licence, taken from fonts-dejavu-core's copyright
              file: the glyphs stay under it

The game draws code c from the cell's columns cw/2 - w/2 .. cw/2 + w/2 + 1
(w its width, each half rounded down) and advances the pen by w.  So each
glyph is drawn with its pen position at cw/2 - w/2 and all of its ink lies
between the pen and the advance: nothing falls into the two spare columns
that every blit drags along into the next glyph's place.

Codes are Latin-1: 32-126 and 160-255 carry glyphs; the control codes 0-31
and 127-159 are empty cells of width 0.

Needs python3-pil and fonts-dejavu-core.  Uses PIL's basic layout (no
shaping library) so that the output is the same byte for byte on every run.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
COPYRIGHT_FILE = "/usr/share/doc/fonts-dejavu-core/copyright"
LICENSE_HEAD = """\
data/font1 (font.raw, font.dat) holds bitmaps rasterised by tools/gen_font.py
from DejaVu Sans Bold (Debian package fonts-dejavu-core). The glyph designs
remain under the licence of that font, reproduced below from the package's
copyright file. This bitmap font is a modified form of the Font Software; it
is not named "Bitstream" or "Vera".
"""
SHEET = 256
CELL = SHEET // 16
# Pixels per em.  12 would read a little larger, but the round's label line
# " Krapula       Stamina      Kuumuus" at x = 800 would then run past the
# right edge of the 1024-pixel screen; at 11 it ends near x = 1013 with each
# word under its bar.
SIZE = 11
# Baseline row within the cell: capitals and ascenders start near row 3,
# accents on capitals at row 1, descenders end at row 14.
BASELINE = 12
# Widest glyph allowed.  A glyph of width w starts at column 8 - w/2 and its
# blit reaches column 8 - w/2 + w + 1; up to 14 that spills at most into
# column 0 of the next cell, which no glyph inks (they all start at 1 or more).
MAX_WIDTH = 14
# Rendering canvas per glyph: roomy enough for any glyph at the pen position.
PAD = 16


def has_glyph(code):
    return 32 <= code <= 126 or 160 <= code <= 255


def char_of(code):
    if code == 0xA0:  # no-break space looks like a space
        return " "
    if code == 0xAD:  # soft hyphen: show it as a hyphen
        return "-"
    return chr(code)


def render(ch, size):
    """The glyph's coverage with its pen at (PAD, PAD + BASELINE), its
    advance in pixels and the ink's box (left, top, right, bottom) relative
    to that canvas, or None for an empty glyph."""
    font = ImageFont.truetype(FONT_FILE, size, layout_engine=ImageFont.Layout.BASIC)
    img = Image.new("L", (3 * PAD + CELL, 3 * PAD + CELL), 0)
    ImageDraw.Draw(img).text((PAD, PAD + BASELINE), ch, font=font, fill=255, anchor="ls")
    return img, int(round(font.getlength(ch))), img.getbbox()


def place(code):
    """The glyph of a code as (coverage image, x shift, width): the part of
    the canvas from column PAD + shift goes to the glyph's pen position."""
    ch = char_of(code)
    # A glyph that does not fit its cell at the common size is drawn smaller
    # (only a few wide Latin-1 signs); the baseline stays.
    for size in range(SIZE, 5, -1):
        img, advance, box = render(ch, size)
        if box is None:
            return img, 0, min(max(advance, 1), MAX_WIDTH)
        left, top, right, bottom = box
        # Ink left of the pen (j, y in bold) moves right: it would be cut off.
        shift = min(0, left - PAD)
        width = max(advance - shift, right - PAD - shift)
        rows_fit = top >= PAD and bottom <= PAD + CELL
        if width <= MAX_WIDTH and rows_fit:
            return img, shift, width
    sys.exit("gen_font: %r does not fit a %d-pixel cell" % (ch, CELL))


def build():
    sheet = Image.new("L", (SHEET, SHEET), 0)
    widths = bytearray(256)
    for code in range(256):
        if not has_glyph(code):
            continue
        img, shift, width = place(code)
        cell_x = (code % 16) * CELL
        cell_y = (code // 16) * CELL
        pen = CELL // 2 - width // 2
        # Canvas column PAD + shift lands on the pen; ink stays within the
        # width, so the crop never cuts any.
        crop = img.crop((PAD + shift, PAD, PAD + shift + width, PAD + CELL))
        sheet.paste(crop, (cell_x + pen, cell_y))
        widths[code] = width
    return sheet, widths


def licence():
    """LICENSE_HEAD, the fonts' address and the copyright file's paragraph
    for the fonts themselves ("Files: *"), unfolded into plain text."""
    with open(COPYRIGHT_FILE, encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    source = ""
    for line in paragraphs[0].splitlines():
        if line.startswith("Source:"):
            source = line.split(":", 1)[1].strip()
    fonts = next(p for p in paragraphs if p.startswith("Files: *"))
    lines = []
    for line in fonts.strip("\n").splitlines():
        if line.startswith(" "):
            line = line[1:]
            if line == ".":
                line = ""
        lines.append(line.rstrip())
    return "%s\nDejaVu fonts: %s\n\n%s\n" % (LICENSE_HEAD, source, "\n".join(lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "font1")
    os.makedirs(out, exist_ok=True)
    sheet, widths = build()
    with open(os.path.join(out, "font.ini"), "w") as f:
        f.write("%d\n" % SHEET)
    with open(os.path.join(out, "font.raw"), "wb") as f:
        f.write(sheet.tobytes())
    with open(os.path.join(out, "font.dat"), "wb") as f:
        f.write(bytes(widths))
    with open(os.path.join(out, "LICENSE"), "w", encoding="utf-8") as f:
        f.write(licence())


if __name__ == "__main__":
    main()
