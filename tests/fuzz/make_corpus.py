#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into corpus/.

The seeds are committed; run this only to change them.  Frame-set seeds are
"info" files naming the frames that fuzz_frameset puts beside them: a.bmp
(8 x 8, 24-bit), b.bmp (4 x 6, palettised), c.txt (not a bitmap) and
sub/d.bmp.  Font seeds follow fuzz_font's layout: the length of font.ini in
one byte, that of font.dat in two (0xFF / 0xFFFF: no such file), the two
files, then font.raw.  Replay seeds are the recorded games kept as test
fixtures in tests/replays/ (tools/replays.sh makes them), whole, cut short,
without their trailer, and with a damaged byte.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

FRAMESET = {
    "valid": b"FILES: 2\na.bmp 100 0 255 0\nb.bmp 50 -1\n",
    "comments_crlf": b"FILES: 3\r\n# pose\r\n\r\na.bmp 120 0 255 0\r\n  b.bmp\r\n"
                     b"sub/d.bmp 80 -1 0 0\r\n",
    "inherit_fields": b"FILES:3 frames\na.bmp\nb.bmp 40 255 0 255\n\ta.bmp\n",
    "missing_frame": b"FILES: 4\na.bmp 10\nmissing.bmp\nb.bmp\n",
    "not_a_bitmap": b"FILES: 2\nb.bmp 5 1 2 3\nc.txt 5\n",
    "directory_as_frame": b"FILES: 2\na.bmp 1 -1\nsub 3 -1\n",
    "huge_count": b"FILES: 2000000000\na.bmp\n",
    "zero_count": b"FILES: 0\na.bmp\n",
    "negative_count": b"FILES:-3\na.bmp\n",
    "long_line": b"FILES: 2\n#" + b"x" * 300 + b"a.bmp 1 -1\nb.bmp 2\n",
    "long_name": b"FILES: 2\na.bmp 1 -1\n" + b"n" * 260 + b" 2\n",
    "blank_lines_only": b"FILES: 1\n   \n\t\n",
    "ends_early": b"FILES: 5\nb.bmp 1 -1\n# no more",
    "overflowing_fields": b"FILES: 2\na.bmp 99999999999 -99999999999 300 -300\n"
                          b"b.bmp 1 511 256 -255\n",
    "nul_byte": b"FILES: 2\n\0a.bmp\na.bmp 3\n",
    "empty": b"",
}


def font(ini, raw, dat):
    """One font input; ini or dat None leaves that file out."""
    head = bytes([0xFF if ini is None else len(ini)])
    n = 0xFFFF if dat is None else len(dat)
    head += bytes([n >> 8, n & 0xFF])
    return head + (ini or b"") + (dat or b"") + raw


def sheet(width):
    """Coverage with some ink in every cell and soft edges."""
    return bytes((x * 7 + y * 13) % 256 if (x + y) % 3 else 0
                 for y in range(width) for x in range(width))


def widths(cell):
    return bytes((i * 5) % (cell + 3) for i in range(256))


FONT = {
    "valid_16": font(b"16\n", sheet(16), widths(1)),
    "valid_32_no_dat": font(b"32", sheet(32), None),
    "valid_48": font(b" +48 pixels\n", sheet(48), widths(3)),
    "not_a_multiple_of_16": font(b"50", sheet(50), widths(3)),
    "short_raw_and_dat": font(b"64", bytes([255]) * 100, bytes([4]) * 100),
    "wide_glyphs": font(b"32", sheet(32), bytes([255, 0, 17, 2]) * 64),
    "no_ini": font(None, sheet(16), widths(1)),
    "no_number": font(b"sixteen", sheet(16), widths(1)),
    "too_small": font(b"15", sheet(15), widths(1)),
    "negative": font(b"-256", sheet(16), widths(1)),
    "overflowing": font(b"99999999999999999999", sheet(16), widths(1)),
    "empty_raw": font(b"16", b"", b""),
}


def replays():
    folder = os.path.join(HERE, "..", "replays")
    seeds = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".replay"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        stem = name[:-len(".replay")]
        seeds[stem] = data
        seeds[stem + "_no_trailer"] = data[:-32]
        seeds[stem + "_cut"] = data[:len(data) // 2]
        seeds[stem + "_damaged"] = data[:40] + bytes([data[40] ^ 0x5A]) + data[41:]
    seeds["header_only"] = seeds["quit"][:24]
    seeds["newer_format"] = seeds["quit"][:8] + bytes([9, 0]) + seeds["quit"][10:]
    return seeds


# Seeds of fixed crashes, named by their hash, join the folders by hand:
# they stay.
def write(name, seeds):
    folder = os.path.join(HERE, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    for seed, data in seeds.items():
        with open(os.path.join(folder, seed), "wb") as f:
            f.write(data)


write("frameset", FRAMESET)
write("font", FONT)
write("replay", replays())
