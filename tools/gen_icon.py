#!/usr/bin/python3
"""Make the application icon from the game's own art.

The icon is the stove (kiuas) of the round's background, data/tausta2.bmp:
its stones over the glowing firebox, cut square and given rounded corners.
Writes dist/icons/NxN/io.github.lumpeko.Lumpeko.png for every size the
install rules want; dist/windows/lumpeko.ico, the Windows exe's icon, with
the same pictures from 16 to 256 pixels; dist/web/icon-192.png and
icon-512.png, the browser page's icons for its web app manifest, and
icon-maskable.png, the one a launcher may cut to its own shape; and
data/icon.bmp, the window's icon that the game hands to SDL: a BMP, which
SDL 1.2 reads itself, with its rounded corners in pure green for the game's
colour key.  Needs Debian's python3-pil; run from anywhere:

    /usr/bin/python3 tools/gen_icon.py

Output is byte-identical from run to run.  Rerun it when the stove's
picture changes.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "data", "tausta2.bmp")
OUT = os.path.join(ROOT, "dist", "icons")
APP_ID = "io.github.lumpeko.Lumpeko"
SIZES = (16, 32, 48, 64, 128, 256)
WINDOWS_ICON = os.path.join(ROOT, "dist", "windows", "lumpeko.ico")
# Explorer's and the task bar's sizes, at 100% to 200% display scaling.
WINDOWS_SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)
WEB = os.path.join(ROOT, "dist", "web")
# What Chromium and Android ask of an installable page.
WEB_SIZES = (192, 512)
WINDOW_ICON = os.path.join(ROOT, "data", "icon.bmp")
WINDOW_ICON_SIZE = 64
KEY = (0, 255, 0)

# The stove stands here on the 1024x600 background: a square around the
# stones and the firebox, with a little brick wall on every side.
CROP = (430, 435, 590, 595)
CORNER = 0.14        # corner radius as a share of the side
MASK_SCALE = 4       # the corner mask is drawn large and averaged down


def rounded_mask(size):
    big = size * MASK_SCALE
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle(
        (0, 0, big - 1, big - 1), radius=round(big * CORNER), fill=255)
    return mask.resize((size, size), Image.Resampling.BOX)


def maskable(stove):
    """dist/web/icon-maskable.png: the stove in the middle of a square of the
    page's background, for launchers that cut icons to their own shape: the
    stove inside the circle they keep (80% of the side), but its corners."""
    size, inner = 512, 352
    icon = Image.new("RGB", (size, size), (0x12, 0x10, 0x15))
    icon.paste(stove.resize((inner, inner), Image.Resampling.LANCZOS), ((size - inner) // 2,) * 2,
               rounded_mask(inner))
    # As the other icons: 256 colours, dithered (this quantizer wants RGBA)
    icon = icon.convert("RGBA").quantize(256, method=Image.Quantize.LIBIMAGEQUANT,
                                         dither=Image.Dither.FLOYDSTEINBERG)
    icon.save(os.path.join(WEB, "icon-maskable.png"), "PNG", optimize=True)


def main():
    if not os.path.isfile(SOURCE):
        sys.exit("gen_icon.py: %s is missing: generate data/ first "
                 "(tools/gen_sauna.py)" % os.path.relpath(SOURCE, ROOT))
    art = Image.open(SOURCE).convert("RGB")
    if art.size != (1024, 600):
        sys.exit("gen_icon.py: %s is %dx%d, not 1024x600"
                 % ((os.path.relpath(SOURCE, ROOT),) + art.size))
    stove = art.crop(CROP)

    def rounded(size):
        icon = stove.resize((size, size), Image.Resampling.LANCZOS)
        icon.putalpha(rounded_mask(size))
        return icon

    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        rounded(size).save(os.path.join(folder, APP_ID + ".png"), "PNG")

    # Each size drawn from the art itself, not shrunk from the largest.
    largest, *rest = [rounded(size) for size in reversed(WINDOWS_SIZES)]
    os.makedirs(os.path.dirname(WINDOWS_ICON), exist_ok=True)
    largest.save(WINDOWS_ICON, "ICO", sizes=[(s, s) for s in WINDOWS_SIZES],
                 append_images=rest)

    # Larger than the art: Lanczos alone leaves the stones' outlines soft,
    # a light unsharp mask gives them back their edge.
    os.makedirs(WEB, exist_ok=True)
    for size in WEB_SIZES:
        icon = stove.resize((size, size), Image.Resampling.LANCZOS)
        icon = icon.filter(ImageFilter.UnsharpMask(radius=2, percent=50, threshold=2))
        icon.putalpha(rounded_mask(size))
        # 256 colours, dithered: the eye sees the same stove, and a phone's
        # first visit, which fetches icon-192.png for the manifest, 30 KB
        # less.
        icon = icon.quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
        icon.save(os.path.join(WEB, "icon-%d.png" % size), "PNG", optimize=True)

    maskable(stove)

    # SDL 1.2 keys one colour out instead of blending an alpha channel.
    size = WINDOW_ICON_SIZE
    icon = stove.resize((size, size), Image.Resampling.LANCZOS)
    if KEY in [c for _, c in icon.getcolors(size * size)]:
        sys.exit("gen_icon.py: the stove holds the key colour itself")
    keyed = Image.new("RGB", (size, size), KEY)
    keyed.paste(icon, (0, 0), rounded_mask(size).point(lambda a: 255 if a >= 128 else 0))
    keyed.save(WINDOW_ICON, "BMP")


if __name__ == "__main__":
    main()
