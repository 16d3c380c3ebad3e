#!/usr/bin/python3
"""Deterministic generator for Lumpeko's title screen pictures.

Scene: a Finnish lakeside at dusk on a summer night.  Writes, relative to
the repository root:

    data/tausta1.bmp                 1024x600 background, drawn at (0, 0)
    data/taustaspritet/puska.bmp     bush,   drawn at (200, 430)
    data/taustaspritet/sauna.bmp     sauna,  drawn at (0, 410)
    data/taustaspritet/kuusi.bmp     spruce, drawn at (400, 380)
    data/taustaspritet/koivu.bmp     birch,  drawn at (600, 380)

The four decorations are colour-keyed with pure green (0, 255, 0).  They are
painted at 4x with an alpha mask, box-downsampled, and each edge pixel is
composited over the background pixel that will lie behind it on screen; a
pixel is opaque when its coverage is >= 50 %, otherwise it becomes key green.
So there is no green fringe, and the art itself never contains (0, 255, 0).

Requirements (Debian packages):
    apt-get install -y python3-pil python3-numpy fonts-dejavu-core
numpy is used for the per-pixel gradients, shading and noise.

Run:  /usr/bin/python3 tools/gen_title.py [--preview /tmp/title_preview.png]
      /usr/bin/python3 tools/gen_title.py --no-generate --preview OUT.png
      (the second only composes the pictures already in data/, as the game
      draws them, into a PNG to look at; never put previews into data/)
Output is byte-for-byte deterministic (every random number comes from
numpy.random.default_rng with a fixed seed).
"""
import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import detmath as dm

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

W, H = 1024, 600
KEY = (0, 255, 0)
SHORE_Y = 582          # the bases of the cabin, bush, spruce and birch stand here
WATER_Y = 352          # far shore water line (= horizon / eye level)
SUN_X = 905            # the sun has just set behind the far forest here
MOON = (118, 92, 21)   # pale moon, opposite to the sunset: x, y, radius
BG_SCALE = 3           # supersampling of the background
SPRITE_SCALE = 4       # supersampling of the decorations

# name: (file, screen x, screen y, width, height); list order = draw order.
SPRITES = [
    ("puska", "data/taustaspritet/puska.bmp", 200, 430, 150, 158),
    ("sauna", "data/taustaspritet/sauna.bmp", 0, 410, 210, 178),
    ("kuusi", "data/taustaspritet/kuusi.bmp", 400, 380, 150, 208),
    ("koivu", "data/taustaspritet/koivu.bmp", 600, 380, 180, 208),
]
BG_FILE = "data/tausta1.bmp"


def sprite_rect(name):
    """Screen x, y and picture width, height of a decoration."""
    return next(tuple(s[2:]) for s in SPRITES if s[0] == name)


# --------------------------------------------------------------------------
# small helpers
# --------------------------------------------------------------------------
def C(*rgb):
    return np.array(rgb, np.float32)


def lerp(a, b, t):
    return a + (b - a) * t


def gradient(stops, t):
    """Piecewise-linear colour ramp; t is any array shape, returns t.shape+(3,)."""
    ts = [s[0] for s in stops]
    out = [np.interp(t, ts, [s[1][i] for s in stops]) for i in range(3)]
    return np.stack(out, -1).astype(np.float32)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def value_noise(rng, w, h, cell_x, cell_y):
    """Smooth 0..1 noise of size (h, w): a random grid upsampled bicubically."""
    gw = int(math.ceil(w / cell_x)) + 3
    gh = int(math.ceil(h / cell_y)) + 3
    grid = rng.random((gh, gw)).astype(np.float32)
    img = Image.fromarray(grid, "F").resize(
        (int(round(gw * cell_x)), int(round(gh * cell_y))), Image.BICUBIC)
    ox, oy = int(cell_x), int(cell_y)
    return np.clip(np.asarray(img)[oy:oy + h, ox:ox + w], 0, 1)


def fbm(rng, w, h, cell_x, cell_y, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for _ in range(octaves):
        total = total + amp * value_noise(rng, w, h, max(cell_x, 1), max(cell_y, 1))
        norm += amp
        amp *= 0.5
        cell_x /= 2
        cell_y /= 2
    return total / norm


def noise1d(rng, n, cell):
    """Smooth 1-D noise in 0..1 of length n (cosine-interpolated knots)."""
    knots = rng.random(int(n / cell) + 3)
    x = np.arange(n) / cell
    i = np.floor(x).astype(int)
    f = x - i
    f = (1 - dm.cos(f * np.pi)) / 2
    return knots[i] * (1 - f) + knots[i + 1] * f


def _box(a, r, axis):
    """Moving average of width 2r+1 along an axis (edges clamp)."""
    if r < 1:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(mask, radius):
    """Gaussian-like blur (three box passes) of a float array."""
    r = int(round(math.sqrt(radius * radius * 4 + 1) / 2))   # 3 boxes ~ sigma=radius
    out = mask.astype(np.float32)
    for _ in range(3):
        out = _box(_box(out, r, 0), r, 1)
    return out


def shift(mask, dx, dy):
    """Shift a 2-D array by whole pixels, filling with zeros."""
    out = np.zeros_like(mask)
    h, w = mask.shape
    ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
    xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
    out[yd, xd] = mask[ys, xs]
    return out


# --------------------------------------------------------------------------
# Canvas: a supersampled, premultiplied RGBA painting surface
# --------------------------------------------------------------------------
class Canvas:
    def __init__(self, w, h, scale, opaque=False):
        self.w, self.h, self.s = w, h, scale
        H_, W_ = h * scale, w * scale
        self.rgb = np.zeros((H_, W_, 3), np.float32)      # premultiplied
        self.a = np.full((H_, W_), 1.0 if opaque else 0.0, np.float32)
        self.soft = np.zeros((H_, W_), np.float32)        # smoke etc., see finish_sprite
        # pixel-centre coordinates in 1x units, broadcastable
        self.x = ((np.arange(W_, dtype=np.float32) + 0.5) / scale)[None, :]
        self.y = ((np.arange(H_, dtype=np.float32) + 0.5) / scale)[:, None]

    def paint(self, mask, color, soft=False):
        """Paint colour (3-vector or HxWx3 array) with coverage mask (0..1)."""
        m = np.clip(mask, 0, 1).astype(np.float32)
        col = np.broadcast_to(np.asarray(color, np.float32), self.rgb.shape)
        self.rgb *= (1 - m)[..., None]
        self.rgb += m[..., None] * col
        self.a = self.a * (1 - m) + m
        if soft:
            self.soft = np.maximum(self.soft, m)

    def pen(self):
        return Pen(self)

    def paint_pen(self, pen, soft=False):
        rgb, m = pen.arrays()
        self.paint(m, rgb, soft)

    def downsample(self):
        s = self.s

        def box(arr):
            sh = (self.h, s, self.w, s) + arr.shape[2:]
            return arr.reshape(sh).mean(axis=(1, 3))
        return box(self.rgb), box(self.a), box(self.soft)


class Pen:
    """PIL drawing in 1x coordinates onto a supersampled RGB + coverage pair.

    Many small shapes (leaves, blades of grass, stars of bark) are drawn
    aliased at the canvas' supersampled size; the final box-downsample
    anti-aliases them."""

    def __init__(self, cv):
        self.s = cv.s
        size = (cv.w * cv.s, cv.h * cv.s)
        self.img = Image.new("RGB", size)
        self.msk = Image.new("L", size)
        self.d = ImageDraw.Draw(self.img)
        self.m = ImageDraw.Draw(self.msk)

    def _p(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    @staticmethod
    def _c(col):
        return tuple(int(round(min(255, max(0, v)))) for v in col)

    def poly(self, pts, col=(0, 0, 0)):
        p = self._p(pts)
        self.d.polygon(p, fill=self._c(col))
        self.m.polygon(p, fill=255)

    def ellipse(self, cx, cy, rx, ry, col=(0, 0, 0)):
        s = self.s
        box = [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s]
        self.d.ellipse(box, fill=self._c(col))
        self.m.ellipse(box, fill=255)

    def line(self, pts, width, col=(0, 0, 0)):
        p = self._p(pts)
        wd = max(1, int(round(width * self.s)))
        self.d.line(p, fill=self._c(col), width=wd, joint="curve")
        self.m.line(p, fill=255, width=wd, joint="curve")
        # round caps so thick strokes do not end in hard squares
        for (x, y) in (pts[0], pts[-1]):
            self.ellipse(x, y, width / 2, width / 2, col)

    def arrays(self):
        return (np.asarray(self.img, np.float32),
                np.asarray(self.msk, np.float32) / 255.0)


def leaf_poly(cx, cy, length, width, angle):
    """A small pointed leaf (6-point polygon) centred at cx, cy."""
    ca, sa = dm.cos(angle), dm.sin(angle)
    pts = []
    for u, v in ((-1, 0), (-0.4, 0.9), (0.5, 0.7), (1, 0), (0.5, -0.7), (-0.4, -0.9)):
        px, py = u * length / 2, v * width / 2
        pts.append((cx + px * ca - py * sa, cy + px * sa + py * ca))
    return pts


# --------------------------------------------------------------------------
# Background: sky
# --------------------------------------------------------------------------
SKY_STOPS = [
    (0.00, (14, 16, 50)),
    (0.25, (32, 30, 84)),
    (0.50, (78, 48, 120)),
    (0.68, (140, 70, 132)),
    (0.82, (198, 100, 124)),
    (0.92, (228, 128, 112)),
    (1.00, (242, 156, 118)),
]


def sky_color(x, y):
    """Sky colour at (x, y) in screen units; also used for the lake reflection."""
    t = np.clip(y / WATER_Y, 0, 1)
    col = gradient(SKY_STOPS, t)
    # afterglow where the sun has set, brightest just above the forest
    g = dm.exp(-dm.pow((x - SUN_X) / 330.0, 2) - dm.pow((WATER_Y - y) / 135.0, 2))
    col = lerp(col, C(255, 206, 140), (0.62 * g)[..., None])
    # and a brighter core right where it went down
    core = dm.exp(-dm.pow((x - SUN_X) / 150.0, 2) - dm.pow((WATER_Y - y) / 70.0, 2))
    col = lerp(col, C(255, 238, 184), (0.8 * core)[..., None])
    # the side of the sky away from the sunset is cooler and darker
    away = np.clip((SUN_X - x) / 900.0, 0, 1) * (0.55 + 0.45 * t)
    col = col * (1 - 0.2 * away)[..., None]
    return col


def draw_sky(cv, rng):
    cv.rgb[:] = sky_color(cv.x, cv.y)


def draw_stars(cv, rng):
    """Stars only where the sky is already dark; a few brighter ones twinkle."""
    stars = np.zeros((H, W), np.float32)
    n = 300
    xs = rng.random(n) * W
    ys = (dm.pow(rng.random(n), 1.3)) * 290
    br = dm.pow(rng.random(n), 3)
    for x, y, b in zip(xs, ys, br):
        fade = dm.pow(np.clip(1 - y / 290.0, 0, 1), 1.6)
        v = (0.25 + 0.75 * b) * fade
        ix, iy = int(x), int(y)
        stars[iy, ix] += v
        if b > 0.55:                               # bigger stars get a soft body
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                stars[np.clip(iy + dy, 0, H - 1), np.clip(ix + dx, 0, W - 1)] += v * 0.35
        if b > 0.85 and y < 200:                   # and a tiny twinkle cross
            for k in (2, 3):
                for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)):
                    stars[np.clip(iy + dy, 0, H - 1), np.clip(ix + dx, 0, W - 1)] += v * 0.18 / (k - 1)
    stars = np.clip(stars, 0, 1)
    big = np.repeat(np.repeat(stars, cv.s, 0), cv.s, 1)
    cv.rgb = lerp(cv.rgb, C(236, 236, 255), big[..., None])


def draw_moon(cv, rng):
    mx, my, r = MOON
    d = np.hypot(cv.x - mx, cv.y - my)
    # halo first: a wide faint one and a tight brighter one
    halo = 0.22 * dm.exp(-np.maximum(d - r, 0) / 60.0) + 0.35 * dm.exp(-np.maximum(d - r, 0) / 12.0)
    cv.rgb = lerp(cv.rgb, C(190, 180, 230), halo[..., None])
    disk = np.clip((r - d) * cv.s + 0.5, 0, 1)
    # limb darkening + faint maria, lit a touch more from the sunset side
    nz = np.clip(1 - dm.pow(d / r, 2), 0, 1)
    limb = 0.82 + 0.18 * np.sqrt(nz)
    maria = value_noise(rng, cv.w * cv.s, cv.h * cv.s, 7 * cv.s, 7 * cv.s)
    maria = 1 - 0.10 * smoothstep(0.55, 0.8, maria)
    side = 1 + 0.05 * np.clip((cv.x - mx) / r, -1, 1)
    col = C(246, 238, 216) * (limb * maria * side)[..., None]
    cv.paint(disk, col)


def draw_clouds(cv, rng):
    """Thin streaks of cloud lit pink-orange from below by the afterglow."""
    streaks = [  # centre x, centre y, half length, thickness
        (820, 238, 210, 5.0), (640, 262, 170, 3.5), (960, 283, 160, 4.5),
        (300, 250, 150, 3.0), (150, 296, 190, 4.0), (520, 306, 230, 3.2),
        (760, 318, 200, 2.6),
    ]
    Wp, Hp = cv.w * cv.s, cv.h * cv.s
    tex = fbm(rng, Wp, Hp, 70 * cv.s, 3 * cv.s, 4)
    for cx, cy, hl, th in streaks:
        wav = cy + 4 * dm.sin((cv.x - cx) / 60.0 + cx)
        dy = (cv.y - wav) / th
        band = dm.exp(-dm.pow(dy, 2))
        ends = smoothstep(hl, hl * 0.35, np.abs(cv.x - cx))
        m = band * ends * smoothstep(0.35, 0.7, tex) * 0.75
        lit = np.clip(0.5 + 0.5 * dy, 0, 1)               # underside catches the light
        near_sun = dm.exp(-dm.pow((cv.x - SUN_X) / 380.0, 2))
        under = lerp(C(236, 122, 132), C(255, 178, 120), near_sun[..., None])
        col = lerp(C(96, 58, 118), under, lit[..., None])
        cv.paint(m, col)


# --------------------------------------------------------------------------
# Background: title text
# --------------------------------------------------------------------------
def _text_mask(cv, parts, size, y, spacing=0, stroke=0):
    """Masks for a centred line of text made of (text, colour) parts.

    Returns (fill mask, stroked mask, per-pixel colour of the fill)."""
    s = cv.s
    font = ImageFont.truetype(FONT, int(size * s))
    # lay out letter by letter so letter spacing can be widened
    letters = []
    for text, col in parts:
        for ch in text:
            letters.append((ch, col, font.getlength(ch) + spacing * s))
    total = sum(a for _, _, a in letters) - spacing * s
    x = (cv.w * s - total) / 2
    size_px = (cv.w * s, cv.h * s)
    fill = Image.new("L", size_px)
    strk = Image.new("L", size_px)
    colimg = Image.new("RGB", size_px)
    df, ds, dc = ImageDraw.Draw(fill), ImageDraw.Draw(strk), ImageDraw.Draw(colimg)
    for ch, col, adv in letters:
        pos = (x, y * s)
        df.text(pos, ch, font=font, fill=255)
        ds.text(pos, ch, font=font, fill=255, stroke_width=int(stroke * s), stroke_fill=255)
        dc.text(pos, ch, font=font, fill=tuple(col), stroke_width=int(stroke * s), stroke_fill=tuple(col))
        x += adv
    return (np.asarray(fill, np.float32) / 255, np.asarray(strk, np.float32) / 255,
            np.asarray(colimg, np.float32))


def draw_title(cv, rng):
    s = cv.s
    # --- LUMPEKO: warm gold letters with a dark plum rim, drop shadow and glow
    fill, strk, _ = _text_mask(cv, [("LUMPEKO", (0, 0, 0))], 118, 34, spacing=6, stroke=4)
    glow = blur(strk, 26 * s)
    cv.rgb = lerp(cv.rgb, C(255, 150, 120), (np.clip(glow * 1.2, 0, 1) * 0.45)[..., None])
    shadow = blur(shift(strk, 5 * s, 7 * s), 5 * s)
    cv.paint(shadow * 0.7, C(14, 8, 28))
    cv.paint(strk, C(58, 20, 50))
    rows = np.nonzero(fill.max(axis=1) > 0.5)[0]
    y0, y1 = rows[0] / s, rows[-1] / s
    t = np.clip((cv.y - y0) / (y1 - y0), 0, 1)
    face = gradient([(0.0, (255, 248, 214)), (0.46, (255, 212, 122)),
                     (0.54, (252, 178, 86)), (1.0, (226, 96, 62))], t)
    face = np.broadcast_to(face, cv.rgb.shape).copy()
    # bevel: top edges catch light, bottom edges sink into shade
    top_edge = np.clip(fill - shift(fill, 0, 3 * s), 0, 1)
    bot_edge = np.clip(fill - shift(fill, 0, -3 * s), 0, 1)
    face = lerp(face, C(255, 255, 240), (top_edge * 0.55)[..., None])
    face = lerp(face, C(150, 50, 50), (bot_edge * 0.45)[..., None])
    # faint horizontal texture so the gold is not flat
    grain = fbm(rng, cv.w * s, cv.h * s, 60 * s, 2 * s, 3)
    face *= (0.94 + 0.12 * grain)[..., None]
    cv.paint(fill, face)

    # --- instruction line under it, key words in gold
    cream, gold = (255, 238, 218), (255, 204, 110)
    parts = [("Paina ", cream), ("VÄLILYÖNTIÄ", gold), (" – press ", cream), ("SPACE", gold)]
    fill2, strk2, col2 = _text_mask(cv, parts, 27, 178, spacing=1, stroke=2)
    shadow2 = blur(shift(strk2, 2 * s, 3 * s), 2.5 * s)
    cv.paint(shadow2 * 0.75, C(14, 8, 28))
    cv.paint(strk2, C(46, 18, 48))
    cv.paint(fill2, col2)

    # --- two thin fading rules with a small diamond frame the instruction line
    rows2 = np.nonzero(fill2.max(axis=1) > 0.5)[0]
    cols2 = np.nonzero(fill2.max(axis=0) > 0.5)[0]
    ymid = (rows2[0] + rows2[-1]) / 2 / s
    xl, xr = cols2[0] / s - 18, cols2[-1] / s + 18
    pen = cv.pen()
    for side in (-1, 1):
        x_in = xl if side < 0 else xr
        pen.poly([(x_in, ymid), (x_in + side * 6, ymid - 3.5), (x_in + side * 12, ymid),
                  (x_in + side * 6, ymid + 3.5)], (255, 204, 120))
    _, dmask = pen.arrays()
    cv.paint(dmask, C(255, 204, 120))
    for side in (-1, 1):
        x0 = (xl - 16) if side < 0 else (xr + 16)
        dist = (x0 - cv.x) * (-side)          # how far beyond the rule's inner end
        along = np.where(dist >= 0, dm.exp(-np.maximum(dist, 0) / 45.0), 0) * (dist < 140)
        line = np.clip(1.3 - np.abs(cv.y - ymid) * 1.3, 0, 1)
        cv.paint(line * along * 0.85, C(255, 204, 120))


# --------------------------------------------------------------------------
# Background: the keys, in the sky under the instruction line
# --------------------------------------------------------------------------
# Two columns of (keycaps, Finnish, English); two keycaps in a row are
# alternatives. The round's four actions on the left, the rest on the right.
LEGEND = [
    [(["↑"], "löyly", "throw water (hold: harder)"),
     (["←"], "kalja", "beer"),
     (["→"], "vihta", "birch whisk"),
     (["↓"], "kiroile", "swear")],
    [(["F11", "Alt+Enter"], "koko näyttö", "fullscreen"),
     (["M"], "äänet pois/päälle", "sound off/on"),
     (["Esc"], "lopeta", "quit")],
]
# An arrow pointing along +u, centred on the origin (screen units), and the
# direction of each arrow key.
ARROW = [(-6, -1.6), (0.5, -1.6), (0.5, -5), (6, 0), (0.5, 5), (0.5, 1.6), (-6, 1.6)]
ARROWS = {"→": (1, 0), "←": (-1, 0), "↑": (0, -1), "↓": (0, 1)}
LEGEND_Y, LEGEND_PITCH = 227, 22       # centre of the first row, row to row
LEGEND_SIZE, CAP_SIZE = 16, 12         # the words, the keycaps' letters
CAP_H, CAP_PAD, CAP_MIN = 18, 5, 22    # keycap height, side padding, least width
CAP_GAP, WORD_GAP, GUTTER = 14, 9, 56  # between keycaps, keycap to words, columns


def _text_layer(cv, items):
    """Masks of left-aligned text: items are (x, baseline y, text, colour, size).

    Returns (fill mask, stroked mask, per-pixel colour), as _text_mask."""
    s = cv.s
    size_px = (cv.w * s, cv.h * s)
    fill, strk = Image.new("L", size_px), Image.new("L", size_px)
    colimg = Image.new("RGB", size_px)
    df, ds, dc = ImageDraw.Draw(fill), ImageDraw.Draw(strk), ImageDraw.Draw(colimg)
    sw = int(1.7 * s)
    for x, y, text, col, size in items:
        font = ImageFont.truetype(FONT, int(size * s))
        pos = (x * s, y * s)
        df.text(pos, text, font=font, fill=255, anchor="ls")
        ds.text(pos, text, font=font, fill=255, anchor="ls", stroke_width=sw, stroke_fill=255)
        dc.text(pos, text, font=font, fill=tuple(col), anchor="ls", stroke_width=sw, stroke_fill=tuple(col))
    return (np.asarray(fill, np.float32) / 255, np.asarray(strk, np.float32) / 255,
            np.asarray(colimg, np.float32))


def legend_layout(s):
    """Keycap boxes, cap letters and words of the legend, in screen units.

    Returns (caps as (x0, y0, x1, y1, label), words as _text_layer items,
    bounding box)."""
    def width(text, size):
        return ImageFont.truetype(FONT, int(size * s)).getlength(text) / s

    def cap_w(label):
        return max(CAP_MIN, width(label, CAP_SIZE) + 2 * CAP_PAD)

    def keys_w(labels):
        return sum(cap_w(k) for k in labels) + CAP_GAP * (len(labels) - 1)

    def words(fi, en):
        return [(fi, (255, 204, 110)), (" – " + en, (255, 238, 218))]

    cols = []
    for rows in LEGEND:
        kw = max(keys_w(keys) for keys, _, _ in rows)
        tw = max(sum(width(t, LEGEND_SIZE) for t, _ in words(fi, en)) for _, fi, en in rows)
        cols.append((kw, kw + WORD_GAP + tw))
    x = (W - sum(w for _, w in cols) - GUTTER * (len(cols) - 1)) / 2
    caps, items = [], []
    for rows, (kw, cw) in zip(LEGEND, cols):
        for i, (keys, fi, en) in enumerate(rows):
            yc = LEGEND_Y + i * LEGEND_PITCH
            # keycaps flush right against the words, so the words line up
            kx = x + kw - keys_w(keys)
            for j, k in enumerate(keys):
                if j:
                    items.append((kx - CAP_GAP / 2 - width("/", LEGEND_SIZE) / 2, yc + 6, "/",
                                  (255, 238, 218), LEGEND_SIZE))
                caps.append((kx, yc - CAP_H / 2, kx + cap_w(k), yc + CAP_H / 2, k))
                kx += cap_w(k) + CAP_GAP
            tx = x + kw + WORD_GAP
            for t, col in words(fi, en):
                items.append((tx, yc + 6, t, col, LEGEND_SIZE))
                tx += width(t, LEGEND_SIZE)
        x += cw + GUTTER
    x0 = min(c[0] for c in caps)
    x1 = max(it[0] + width(it[2], LEGEND_SIZE) for it in items)
    y0 = LEGEND_Y - CAP_H / 2
    y1 = LEGEND_Y + (max(len(r) for r in LEGEND) - 1) * LEGEND_PITCH + CAP_H / 2
    return caps, items, (x0, y0, x1, y1)


def draw_legend(cv):
    """Dark keycaps with a gold rim, each followed by what the key does: the
    Finnish word in gold, the English in cream, outlined as the line above."""
    s = cv.s
    caps, items, _ = legend_layout(s)
    size_px = (cv.w * s, cv.h * s)
    body, inner = Image.new("L", size_px), Image.new("L", size_px)
    db, di = ImageDraw.Draw(body), ImageDraw.Draw(inner)
    for x0, y0, x1, y1, _ in caps:
        db.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=4 * s, fill=255)
        di.rounded_rectangle([(x0 + 1.3) * s, (y0 + 1.3) * s, (x1 - 1.3) * s, (y1 - 1.3) * s],
                             radius=3 * s, fill=255)
    body = np.asarray(body, np.float32) / 255
    inner = np.asarray(inner, np.float32) / 255
    cv.paint(blur(shift(body, 2 * s, 3 * s), 2 * s) * 0.7, C(14, 8, 28))
    cv.paint(body, C(255, 204, 120))
    # the face of the cap: lighter at the top, as if lit from above
    rows = np.zeros(cv.h * s, np.float32)
    for _, y0, _, y1, _ in caps:
        span = (cv.y[:, 0] >= y0) & (cv.y[:, 0] <= y1)
        rows[span] = ((cv.y[:, 0] - y0) / (y1 - y0))[span]
    face = gradient([(0.0, (104, 58, 104)), (0.5, (64, 28, 66)), (1.0, (40, 16, 44))], rows[:, None])
    cv.paint(inner, np.broadcast_to(face, cv.rgb.shape))

    # the letters on the caps; the font's arrows are thin, so arrows are drawn
    fill = Image.new("L", size_px)
    df = ImageDraw.Draw(fill)
    font = ImageFont.truetype(FONT, int(CAP_SIZE * s))
    for x0, y0, x1, y1, label in caps:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        if label in ARROWS:
            ux, uy = ARROWS[label]
            pts = [((cx + u * ux - v * uy) * s, (cy + u * uy + v * ux) * s) for u, v in ARROW]
            df.polygon(pts, fill=255)
            continue
        # centre the ink, not the advance box
        bx0, by0, bx1, by1 = font.getmask(label).getbbox()
        ox, oy = font.getbbox(label)[:2]
        df.text(((cx * s - ox - (bx0 + bx1) / 2), (cy * s - oy - (by0 + by1) / 2)), label, font=font, fill=255)
    cv.paint(np.asarray(fill, np.float32) / 255, C(255, 238, 218))

    fill, strk, col = _text_layer(cv, items)
    cv.paint(blur(shift(strk, 2 * s, 2 * s), 2 * s) * 0.75, C(14, 8, 28))
    cv.paint(strk, C(46, 18, 48))
    cv.paint(fill, col)


# --------------------------------------------------------------------------
# Background: far shore and lake
# --------------------------------------------------------------------------
def spruce_outline(cx, base, h, w, tiers, rng, jitter=0.6):
    """Polygon of a spruce silhouette: a spire and zig-zag tiers."""
    top = base - h
    right, left = [], []
    for i in range(tiers):
        f0 = (i + 0.35) / tiers
        f1 = (i + 1) / tiers
        y_in = top + h * f0
        y_out = top + h * f1 * 0.97
        w_in = w / 2 * f1 * 0.45
        w_out = w / 2 * f1 * (0.85 + 0.3 * rng.random())
        right += [(cx + w_in, y_in), (cx + w_out, y_out + rng.random() * jitter)]
        left += [(cx - w_in, y_in), (cx - w_out, y_out + rng.random() * jitter)]
    return [(cx, top - 2)] + right + [(cx + w * 0.1, base), (cx - w * 0.1, base)] + left[::-1]


def far_shore_masks(cv, rng):
    """Masks of the hazy distant ridge and of the darker forest on the far shore."""
    hills = cv.pen()
    ridge = WATER_Y - 14 - 22 * noise1d(rng, W + 40, 170) - 6 * noise1d(rng, W + 40, 37)
    pts = [(-5, WATER_Y + 2)]
    for x in range(-5, W + 6, 3):
        r = ridge[x + 5]
        pts += [(x, r), (x + 1.5, r - 2 - 5 * rng.random())]
    pts += [(W + 6, WATER_Y + 2)]
    hills.poly(pts)
    _, hill_m = hills.arrays()

    forest = cv.pen()
    forest.poly([(-5, WATER_Y - 5), (W + 5, WATER_Y - 5), (W + 5, WATER_Y + 1), (-5, WATER_Y + 1)])
    height = 16 + 26 * noise1d(rng, W + 40, 120)
    x = -8.0
    while x < W + 8:
        h = height[int(np.clip(x + 8, 0, W + 30))] * (0.75 + 0.5 * rng.random())
        forest.poly(spruce_outline(x, WATER_Y + 1, h, h * 0.42, 5, rng))
        x += 3.5 + 5 * rng.random()
    _, forest_m = forest.arrays()
    return hill_m, forest_m


def reflect(cv, mask, wobble):
    """Mirror a mask about the water line with a horizontal ripple wobble."""
    s = cv.s
    Hs, Ws = mask.shape
    wl = WATER_Y * s
    rows = np.arange(Hs)
    src = np.clip(2 * wl - rows - 1, 0, Hs - 1)
    shift_px = np.round(wobble * s).astype(int)
    cols = np.clip(np.arange(Ws)[None, :] - shift_px[:, None], 0, Ws - 1)
    out = mask[src[:, None], cols]
    out[rows < wl] = 0
    return out


def draw_far_shore_and_lake(cv, rng):
    s = cv.s
    Wp, Hp = cv.w * s, cv.h * s
    hill_m, forest_m = far_shore_masks(cv, rng)
    below = cv.y > WATER_Y

    # --- lake: reflected sky, darker and a little bluer, with ripples
    depth = np.clip((cv.y - WATER_Y) / (SHORE_Y - WATER_Y), 0, 1)        # 0 far .. 1 near
    ripple_big = fbm(rng, Wp, Hp, 90 * s, 5 * s, 3)
    ripple_fine = fbm(rng, Wp, Hp, 30 * s, 1.2 * s, 3)
    wob = (ripple_big - 0.5) * (4 + 14 * depth)
    mirror_y = WATER_Y - (cv.y - WATER_Y) * 1.25
    refl = sky_color(cv.x + wob, np.maximum(mirror_y, 0))
    refl = refl * C(0.80, 0.80, 0.90) * (0.92 - 0.30 * depth)[..., None]
    streak = (ripple_fine - 0.5) * (0.7 + 0.6 * depth)
    refl *= (1 + 0.35 * streak)[..., None]
    # thin light lines of calm water near the far shore
    calm = smoothstep(0.62, 0.75, ripple_fine) * dm.pow(1 - depth, 2)
    refl = lerp(refl, sky_color(cv.x, WATER_Y - 2.0) * 0.95, (calm * 0.5)[..., None])

    # --- glitter path under the sunset and a paler one under the moon
    row_wob = 2.5 * dm.sin(np.arange(Hp) / s * 1.7) + 1.5 * dm.sin(np.arange(Hp) / s * 0.53)
    wdt = 10 + (cv.y - WATER_Y) * 0.42
    sun_path = dm.exp(-dm.pow((cv.x - SUN_X) / wdt, 2))
    glint = smoothstep(0.52, 0.7, ripple_fine)
    refl = lerp(refl, C(255, 204, 140), (sun_path * (0.25 + 0.85 * glint) * (1 - 0.45 * depth))[..., None])
    mwdt = 6 + (cv.y - WATER_Y) * 0.22
    moon_path = dm.exp(-dm.pow((cv.x - MOON[0]) / mwdt, 2))
    refl = lerp(refl, C(220, 214, 236), (moon_path * glint * 0.45 * (1 - depth))[..., None])

    # --- reflections of the far hills and forest, softened by the ripples
    hill_r = blur(reflect(cv, hill_m, row_wob), 1.2 * s)
    forest_r = blur(reflect(cv, forest_m, row_wob), 1.0 * s)
    haze = sky_color(cv.x, np.full_like(cv.y, WATER_Y - 6.0)) * 0.55 + C(40, 28, 70) * 0.45
    refl = lerp(refl, haze * 0.72, (hill_r * 0.8)[..., None])
    refl = lerp(refl, C(20, 15, 32), (forest_r * 0.88)[..., None])
    # the glitter still sparkles through the reflected forest
    refl = lerp(refl, C(255, 190, 120), (sun_path * glint * forest_r * 0.45)[..., None])
    cv.paint(below.astype(np.float32) * np.ones_like(cv.x), refl)

    # --- the far shore itself: hazy ridge, then the dark spruce line
    haze_top = sky_color(cv.x, np.full_like(cv.y, WATER_Y - 4.0))
    hill_col = lerp(haze_top, C(52, 36, 82), 0.55)
    hill_col = lerp(hill_col, hill_col * 1.25, (smoothstep(WATER_Y - 10, WATER_Y - 40, cv.y) * 0.3)[..., None])
    cv.paint(hill_m, hill_col)
    ft = smoothstep(WATER_Y, WATER_Y - 45, cv.y)
    forest_col = lerp(C(18, 13, 30), C(46, 32, 62), ft[..., None])
    forest_col = lerp(forest_col, C(86, 52, 66), (dm.exp(-dm.pow((cv.x - SUN_X) / 200.0, 2)) * ft * 0.5)[..., None])
    cv.paint(forest_m, forest_col)
    # a thin bright seam where the far shore meets the water
    seam = dm.exp(-dm.pow((cv.y - WATER_Y - 1.2) / 0.6, 2)) * 0.35
    cv.paint(seam * np.ones_like(cv.x), sky_color(cv.x, np.full_like(cv.y, WATER_Y - 3.0)))


# --------------------------------------------------------------------------
# Background: near shore, rocks, jetty, reeds
# --------------------------------------------------------------------------
def grass_top(rng):
    """y of the water's edge along the near shore, per screen column."""
    return 566 + 4 * noise1d(rng, W + 8, 70) + 2 * noise1d(rng, W + 8, 13)


def draw_reeds(cv, rng, groups):
    pen = cv.pen()
    refl = cv.pen()
    for gx, gw, n, gy in groups:
        for _ in range(n):
            x = gx + (rng.random() - 0.5) * gw
            base = gy + rng.random() * 4
            h = 12 + 26 * rng.random()
            lean = (rng.random() - 0.5) * 8
            col = (24 + 14 * rng.random(), 30 + 18 * rng.random(), 28 + 8 * rng.random())
            pen.poly([(x - 0.7, base), (x + lean * 0.5, base - h * 0.6),
                      (x + lean, base - h), (x + lean * 0.5 + 0.6, base - h * 0.6), (x + 0.7, base)], col)
            if rng.random() < 0.3:           # a cattail head on some of them
                pen.ellipse(x + lean * 0.9, base - h * 0.88, 1.2, 3.2, (46, 30, 26))
            refl.poly([(x - 0.6, base), (x - lean * 0.5, base + h * 0.4), (x + 0.6, base)], col)
    rr, rm = refl.arrays()
    cv.paint(rm * 0.45, rr)
    cv.paint_pen(pen)


def draw_near_shore(cv, rng, top):
    s = cv.s
    Wp, Hp = cv.w * s, cv.h * s
    top_s = np.repeat(top[:W], s)[None, :]                   # per supersampled column
    inside = smoothstep(top_s - 0.2, top_s + 0.5, cv.y)
    d = np.clip((cv.y - top_s) / (H - 566.0), 0, 1)            # 0 at the edge .. 1 at bottom
    # grass: lighter where it faces the sky, darker towards the viewer
    col = gradient([(0.0, (70, 86, 52)), (0.15, (50, 68, 42)), (0.6, (32, 46, 32)), (1.0, (20, 28, 24))], d)
    blades = fbm(rng, Wp, Hp, 1.5 * s, 9 * s, 3)
    patches = fbm(rng, Wp, Hp, 60 * s, 12 * s, 3)
    col = col * (0.78 + 0.44 * blades * (0.6 + 0.4 * patches))[..., None]
    warm = dm.exp(-dm.pow((cv.x - SUN_X) / 260.0, 2)) * dm.pow(1 - d, 2)
    col = lerp(col, col * C(1.5, 1.2, 0.85), (warm * 0.5)[..., None])
    # a dark wet band of stones where the grass meets the water
    wet = dm.exp(-dm.pow((cv.y - top_s - 1.0) / 1.6, 2))
    col = lerp(col, C(28, 24, 34), (wet * 0.8)[..., None])
    cv.paint(inside, col)

    # blades of grass sticking up over the water's edge
    pen = cv.pen()
    for x in np.arange(0, W, 1.3):
        xi = int(x)
        base = top[xi] + 2.5
        h = 2 + 7 * dm.pow(rng.random(), 1.5)
        lean = (rng.random() - 0.5) * 4
        v = rng.random()
        c = (40 + 40 * v, 56 + 40 * v, 34 + 20 * v)
        pen.poly([(x - 0.6, base), (x + lean, base - h), (x + 0.6, base)], c)
    cv.paint_pen(pen)
    # a few little flowers in the grass (white and yellow)
    pen = cv.pen()
    for _ in range(60):
        x = rng.random() * W
        y = top[int(x)] + 5 + rng.random() * (H - top[int(x)] - 8)
        c = (230, 226, 210) if rng.random() < 0.6 else (236, 206, 90)
        fade = 0.55 + 0.45 * (1 - (y - 566) / 34)
        pen.ellipse(x, y, 0.9, 0.8, tuple(v * fade for v in c))
    cv.paint_pen(pen)


def draw_contact_light_and_shadows(cv):
    """Soft shadows under the decorations and the warm glow of the sauna window."""
    for cx, rx, ry, k in ((100, 112, 9, 0.55), (275, 62, 6, 0.5), (475, 58, 6, 0.6), (690, 50, 5, 0.5)):
        m = dm.exp(-dm.pow((cv.x - cx) / rx, 2) - dm.pow((cv.y - SHORE_Y - 1) / ry, 2)) * k
        cv.paint(m, C(12, 12, 16))
    g = dm.exp(-dm.pow((cv.x - 92) / 46.0, 2) - dm.pow((cv.y - 592) / 9.0, 2)) * 0.35
    cv.rgb = lerp(cv.rgb, C(255, 170, 90), g[..., None])


def boulder(cv, rng, cx, base, rx, ry, in_water=False):
    s = cv.s
    pen = cv.pen()
    pts = []
    n = 28
    wobble = rng.random(6)
    for i in range(n + 1):
        a = math.pi * i / n                          # 0..pi: right, top, left
        r = 1 + 0.06 * sum(dm.sin(a * (k + 2) + wobble[k] * 6) for k in range(3))
        pts.append((cx + dm.cos(a) * rx * r, base - dm.sin(a) * ry * r))
    pts += [(cx - rx * 0.95, base + 1.5), (cx + rx * 0.95, base + 1.5)]
    pen.poly(pts)
    _, m = pen.arrays()
    # shading: sky light from above, warm rim on the sunset side, granite speckle
    up = np.clip((base - cv.y) / ry, 0, 1)
    side = np.clip((cv.x - cx) / rx, -1, 1)
    light = 0.45 + 0.45 * dm.pow(up, 0.7) + 0.15 * side
    speck = value_noise(rng, cv.w * s, cv.h * s, 1.2 * s, 1.2 * s)
    col = C(118, 104, 116) * light[..., None] * (0.85 + 0.3 * speck)[..., None]
    rim = dm.pow(np.clip(side, 0, 1), 3) * up
    col = lerp(col, C(236, 168, 132), (rim * 0.45)[..., None])
    if in_water:
        refl = reflect_about(cv, m, base)
        dark = sky_color(cv.x, np.full_like(cv.y, 150.0)) * 0.35
        cv.paint(refl * 0.7, dark)
    cv.paint(m, col)


def reflect_about(cv, mask, y_line):
    s = cv.s
    Hs = mask.shape[0]
    yl = int(round(y_line * s))
    rows = np.arange(Hs)
    src = np.clip(2 * yl - rows - 1, 0, Hs - 1)
    out = mask[src]
    out[rows < yl] = 0
    return out


def draw_jetty(cv, rng):
    """A small wooden jetty running from the near shore out into the lake,
    drawn in one-point perspective towards the horizon.  We stand a little to
    its left, so its left side beam and the posts under it show."""
    # The jetty's vanishing point lies left of its near end: it points a little
    # to the left and lies to the right of us, which is why its left side shows.
    y_near, vp_x = 600.0, 690.0

    def at(z, side, drop=0.0):          # screen point of the deck edge at depth z
        y = WATER_Y + (y_near - WATER_Y) / z
        cx = vp_x + (872.0 - vp_x) / z
        return (cx + side * 48.0 / z, y + drop / z)

    z_far = (y_near - WATER_Y) / (492 - WATER_Y)
    z_shore = (y_near - WATER_Y) / (566 - WATER_Y)          # where the water begins
    beam = 8.0                                              # side beam height (at z=1)
    post_zs = np.linspace(z_shore + 0.16, z_far - 0.02, 4)

    # reflections in the water: the left beam and the posts, dark and wobbly
    pen = cv.pen()
    zs = np.linspace(z_shore, z_far, 40)
    edge = [at(z, -1, beam) for z in zs]
    pen.poly(edge + [(x, y + 7.0 / z) for (x, y), z in zip(reversed(edge), reversed(zs))])
    for z in post_zs:
        for side in (-1, 1):
            x, y = at(z, side, beam)
            pw = 4.5 / z
            pen.poly([(x - pw / 2, y), (x + pw / 2, y), (x + pw / 2 + 0.6, y + 26 / z), (x - pw / 2 - 0.6, y + 26 / z)])
    _, rm = pen.arrays()
    wob = fbm(rng, cv.w * cv.s, cv.h * cv.s, 8 * cv.s, 1.5 * cv.s, 2)
    cv.paint(blur(rm, 0.8 * cv.s) * (0.5 + 0.4 * wob), C(18, 12, 26))

    # posts standing in the water under both edges of the deck
    pen = cv.pen()
    for z in post_zs:
        for side in (-1, 1):
            x, y = at(z, side)
            pw, ph = 5.0 / z, (beam + 12.0) / z
            x += side * 0.6 / z
            pen.poly([(x - pw / 2, y), (x + pw / 2, y), (x + pw / 2, y + ph), (x - pw / 2, y + ph)], (52, 40, 42))
            pen.poly([(x + pw / 2 - 1.2 / z, y), (x + pw / 2, y), (x + pw / 2, y + ph), (x + pw / 2 - 1.2 / z, y + ph)],
                     (92, 72, 70))
    cv.paint_pen(pen)

    # the left side beam under the deck edge
    pen = cv.pen()
    zs = np.linspace(1.0, z_far, 60)
    top_edge = [at(z, -1) for z in zs]
    bottom_edge = [at(z, -1, beam) for z in zs]
    pen.poly(top_edge + bottom_edge[::-1], (96, 74, 72))
    cv.paint_pen(pen)
    shade = smoothstep(0, 1, (cv.y - 480) / 120.0)          # nearer = less sky light
    bm = pen.arrays()[1]
    cv.paint(bm * (0.15 + 0.35 * shade), C(30, 20, 26))

    # the deck: a dark bed (the gaps between planks), then the planks
    pen = cv.pen()
    pen.poly([at(1.0, -1), at(1.0, 1), at(z_far, 1), at(z_far, -1)], (26, 20, 24))
    cv.paint_pen(pen)
    n = 17
    edges = np.linspace(1.0, z_far, n + 1)
    pen = cv.pen()
    for i in range(n):
        z0, z1 = edges[i], edges[i] + (edges[i + 1] - edges[i]) * 0.84
        v = 0.85 + 0.25 * rng.random()
        tone = np.array([116, 98, 94]) * v * (0.8 + 0.2 * (i / n))
        jag = (rng.random() - 0.5) * 2.0 / z0           # boards are not cut all equal
        pen.poly([at(z0, -1.02), at(z0, 1.02 + jag / 40), at(z1, 1.02 + jag / 40), at(z1, -1.02)], tone)
    rgb, m = pen.arrays()
    # wood grain along the planks, a cool sheen from the sky at the far end
    # and a warm one on the side facing the sunset
    grain = fbm(rng, cv.w * cv.s, cv.h * cv.s, 14 * cv.s, 1.0 * cv.s, 3)
    rgb = rgb * (0.82 + 0.32 * grain)[..., None]
    sheen = smoothstep(600, 490, cv.y) * 0.22
    rgb = lerp(rgb, C(226, 150, 146), sheen[..., None])
    warm = smoothstep(830, 900, cv.x) * 0.18
    rgb = lerp(rgb, C(250, 180, 130), warm[..., None])
    cv.paint(m, rgb)
    # a mooring post with a rope ring at the far end
    x, y = at(z_far, 1)
    pen = cv.pen()
    pen.poly([(x - 2, y - 10), (x + 1.5, y - 10), (x + 1.5, y + 5), (x - 2, y + 5)], (66, 50, 48))
    pen.poly([(x + 0.3, y - 10), (x + 1.5, y - 10), (x + 1.5, y + 5), (x + 0.3, y + 5)], (120, 92, 84))
    pen.ellipse(x - 0.2, y - 10, 1.8, 0.8, (112, 92, 86))
    pen.line([(x - 2, y - 6), (x + 1.5, y - 5)], 0.9, (170, 150, 120))
    cv.paint_pen(pen)


def draw_vignette(cv):
    nx = (cv.x - W / 2) / (W / 2)
    ny = (cv.y - H / 2) / (H / 2)
    v = 1 - 0.22 * np.clip(dm.pow(nx, 2) * 0.6 + dm.pow(ny, 2) * 0.8 - 0.15, 0, 1)
    cv.rgb *= v[..., None]


def quantize(rgb, rng, amount=1.0):
    """Round to 8 bits with a fixed-seed dither: no banding in the gradients."""
    noise = (rng.random(rgb.shape[:2], dtype=np.float32) - 0.5)[..., None] * 2.0 * amount
    return np.clip(np.round(rgb + noise), 0, 255).astype(np.uint8)


def make_background():
    rng = np.random.default_rng(20240615)
    cv = Canvas(W, H, BG_SCALE, opaque=True)
    draw_sky(cv, rng)
    draw_stars(cv, rng)
    draw_moon(cv, rng)
    draw_clouds(cv, rng)
    draw_far_shore_and_lake(cv, rng)
    top = grass_top(rng)
    draw_reeds(cv, rng, [(380, 40, 26, 568), (572, 36, 22, 567), (990, 50, 30, 566), (30, 60, 14, 568)])
    boulder(cv, rng, 976, 569, 26, 13, in_water=True)
    draw_near_shore(cv, rng, top)
    draw_jetty(cv, rng)
    boulder(cv, rng, 372, 586, 17, 11)
    boulder(cv, rng, 560, 590, 11, 7)
    boulder(cv, rng, 1004, 597, 24, 16)
    draw_contact_light_and_shadows(cv)
    draw_title(cv, rng)
    draw_legend(cv)
    draw_vignette(cv)
    rgb, _, _ = cv.downsample()
    return rgb, quantize(rgb, rng)


# --------------------------------------------------------------------------
# Decorations
# --------------------------------------------------------------------------
def finish_sprite(cv, bg, x0, y0, rng):
    """Turn a supersampled RGBA sprite into an RGB picture keyed on (0,255,0).

    Coverage >= 50 % -> opaque, composited over the background that lies
    behind it on screen (so edges blend into the scene without any green);
    below 50 % -> key.  Soft things like smoke stay opaque down to a few
    percent coverage: they are pre-blended over the known background, so the
    cut to transparent is invisible."""
    prem, a, soft = cv.downsample()
    behind = bg[y0:y0 + cv.h, x0:x0 + cv.w]
    col = prem + behind * (1 - a)[..., None]
    opaque = (a >= 0.5) | (soft >= 0.06)
    out = quantize(col, rng, 0.6)
    clash = opaque & np.all(out == np.array(KEY, np.uint8), axis=-1)
    out[clash] = (0, 254, 0)                     # never the key colour itself
    out[~opaque] = KEY
    return out


def grass_tufts(cv, rng, bg, x0, y0, x_from, x_to, base, density=1.0):
    """Blades of grass in front of a decoration's base, coloured like the
    background grass they grow from, so the foot blends into the shore."""
    pen = cv.pen()
    x = x_from
    while x < x_to:
        sx = int(np.clip(x0 + x, 0, W - 1))
        sy = int(np.clip(y0 + base + 3, 0, H - 1))
        c = bg[sy, sx] * (0.8 + 0.6 * rng.random())
        h = 2 + 6 * dm.pow(rng.random(), 1.5)
        lean = (rng.random() - 0.5) * 4
        b = base + 2 + 3 * rng.random()
        pen.poly([(x - 0.7, b), (x + lean, b - h), (x + 0.7, b)], c)
        x += (0.8 + 1.4 * rng.random()) / density
    cv.paint_pen(pen)


def draw_sauna(bg):
    """Red log sauna in a slight three-quarter view: gable end with door and
    lit window facing us, the long side receding to the right."""
    rng = np.random.default_rng(11)
    x0, y0, w, h = sprite_rect("sauna")
    cv = Canvas(w, h, SPRITE_SCALE)
    X, Y = cv.x, cv.y
    FL, FR, FT, FB = 24.0, 122.0, 112.0, 164.0         # front wall: left, right, eave, bottom
    PEAK = (73.0, 66.0)
    VP = (1400.0, WATER_Y - y0)                        # vanishing point on the horizon

    def toward(p, k):
        return (VP[0] + (p[0] - VP[0]) * k, VP[1] + (p[1] - VP[1]) * k)
    K = (VP[0] - 194.0) / (VP[0] - FR)                # depth of the cabin (back corner x=194)
    BT, BB = toward((FR, FT), K), toward((FR, FB), K)

    def angle_param(p_top, p_bot):
        """0..1 across the lines through the vanishing point between two points."""
        a0 = dm.atan2(p_top[1] - VP[1], p_top[0] - VP[0])
        a1 = dm.atan2(p_bot[1] - VP[1], p_bot[0] - VP[0])
        a = dm.atan2(Y - VP[1], X - VP[0])
        return (a - a0) / (a1 - a0)

    logs_n = 7
    grain = fbm(rng, w * cv.s, h * cv.s, 18 * cv.s, 0.8 * cv.s, 3)
    log_var = 0.9 + 0.2 * rng.random(logs_n + 1)

    def log_wall(f, base_col, lit):
        """Horizontal logs: rounded shading per log, dark seams, wood grain."""
        fn = np.clip(f, 0, 0.9999) * logs_n
        idx = np.floor(fn).astype(int)
        fr = fn - idx
        round_ = dm.pow(dm.sin(np.pi * fr), 0.6)
        shade = (0.5 + 0.5 * round_) * log_var[idx]
        shade *= 1 - 0.55 * (np.minimum(fr, 1 - fr) < 0.07)
        col = base_col * (shade * (0.86 + 0.28 * grain))[..., None]
        # light from above catches the top of each log
        col = lerp(col, col * 1.35 + C(20, 10, 0) * lit, (np.clip(0.45 - fr, 0, 0.45) * lit)[..., None])
        return col

    # --- long side wall (lit by the afterglow) and front wall (in shade)
    pen = cv.pen()
    pen.poly([(FR, FT), BT, BB, (FR, FB)])
    _, side_m = pen.arrays()
    f_side = angle_param((FR, FT), (FR, FB))
    side_col = log_wall(f_side, C(168, 70, 50), 1.0)
    side_col = lerp(side_col, side_col * C(1.2, 1.05, 0.9), smoothstep(FR, 194, X)[..., None] * 0.3)
    cv.paint(side_m, side_col)

    front_m = ((X >= FL) & (X <= FR) & (Y >= FT) & (Y <= FB)).astype(np.float32)
    f_front = (Y - FT) / (FB - FT)
    front_col = log_wall(f_front, C(124, 46, 38), 0.5)
    # warm light from the window spills onto the logs around it
    spill = dm.exp(-(dm.pow((X - 94) / 24.0, 2) + dm.pow((Y - 136) / 20.0, 2)))
    front_col = front_col + (C(255, 150, 70) * 0.45 * spill[..., None]) * (front_col / 120.0)
    cv.paint(front_m, front_col)

    # --- log ends at the corners (end grain, lighter and with rings)
    pen = cv.pen()
    lh = (FB - FT) / logs_n
    for i in range(logs_n):
        cy = FT + (i + 0.5) * lh
        for cx, odd_only in ((FL - 2.0, True), (FR + 2.0, True), (FL - 5.0, False), (FR + 6.0, False)):
            if (i % 2 == 1) != odd_only:
                continue
            r = lh / 2 - 0.2
            if odd_only:      # side-wall log pointing at us: round end grain
                pen.ellipse(cx, cy, r, r, (176, 128, 92))
                pen.ellipse(cx + 0.4, cy, r * 0.55, r * 0.55, (150, 104, 74))
                pen.ellipse(cx + 0.5, cy, r * 0.2, r * 0.2, (120, 80, 60))
            else:             # front log protruding sideways: a rounded stub
                sgn = 1 if cx > FR else -1
                base_c = np.array([150, 62, 46]) if sgn > 0 else np.array([112, 42, 34])
                pen.poly([(cx - sgn * 6.5, cy - r), (cx, cy - r), (cx, cy + r), (cx - sgn * 6.5, cy + r)], base_c)
                pen.ellipse(cx, cy, 1.6, r, (176, 128, 92))
    cv.paint_pen(pen)

    # --- gable: vertical red boards under the roof
    pen = cv.pen()
    pen.poly([(FL, FT + 0.5), (FR, FT + 0.5), PEAK])
    _, gab_m = pen.arrays()
    seam = (np.mod(X - FL, 6.0) < 0.7).astype(np.float32)
    gab_col = C(118, 44, 36) * ((0.9 + 0.2 * grain) * (1 - 0.45 * seam))[..., None]
    gab_col = gab_col * (0.75 + 0.25 * smoothstep(70, 110, Y))[..., None]  # shade under the eaves
    cv.paint(gab_m, gab_col)
    # a small vent in the gable
    pen = cv.pen()
    pen.poly([(PEAK[0] - 5, 92), (PEAK[0] + 5, 92), (PEAK[0] + 5, 99), (PEAK[0] - 5, 99)], (30, 20, 24))
    cv.paint_pen(pen)
    pen = cv.pen()
    for yy in (93.5, 95.5, 97.5):
        pen.line([(PEAK[0] - 4.5, yy), (PEAK[0] + 4.5, yy)], 0.6, (150, 120, 110))
    cv.paint_pen(pen)

    # --- roof: dark felt shingles on the long side, seen a little from above
    R0 = (PEAK[0], PEAK[1] - 7)
    RE = (FR + 13, FT + 7)
    K2 = (VP[0] - 204.0) / (VP[0] - RE[0])
    R1, RE1 = toward(R0, K2), toward(RE, K2)
    pen = cv.pen()
    pen.poly([R0, R1, RE1, RE])
    _, roof_m = pen.arrays()
    c = angle_param(R0, RE)                       # 0 at the ridge .. 1 at the eave
    courses = 9
    cn = np.clip(c, 0, 0.999) * courses
    ci = np.floor(cn)
    cf = cn - ci
    along = (X - FR) / 3.0 + ci * 1.7
    tab = (np.mod(along, 4.0) < 0.35) & (cf > 0.25)
    roof_col = C(74, 66, 84) * (0.7 + 0.3 * (1 - cf))[..., None]
    roof_col = roof_col * (1 - 0.35 * tab)[..., None] * (0.9 + 0.2 * grain)[..., None]
    roof_col = lerp(roof_col, C(190, 130, 130), (0.25 * (1 - c) * smoothstep(FR, 200, X))[..., None])
    cv.paint(roof_m, roof_col)

    # --- chimney with a wisp of smoke (on the roof, towards the back)
    pen = cv.pen()
    cx0, cx1, cx2, ctop, cbot = 142.0, 151.0, 155.0, 40.0, 74.0
    pen.poly([(cx0, ctop), (cx1, ctop), (cx1, cbot), (cx0, cbot - 2)], (78, 62, 66))
    cv.paint_pen(pen)
    pen = cv.pen()
    pen.poly([(cx1, ctop), (cx2, ctop - 1), (cx2, cbot - 4), (cx1, cbot)], (120, 92, 90))
    cv.paint_pen(pen)
    brick = ((np.mod(Y - ctop, 4.0) < 0.6) | (np.mod(X - cx0 + 2.5 * (np.mod(np.floor((Y - ctop) / 4), 2)), 5) < 0.5))
    chim_m = ((X >= cx0) & (X <= cx2) & (Y >= ctop) & (Y <= cbot)) * brick * 0.35
    cv.paint(chim_m * (cv.a > 0.5), C(40, 30, 36))
    pen = cv.pen()
    pen.poly([(cx0 - 1.5, ctop - 3), (cx2 + 1, ctop - 4), (cx2 + 1, ctop), (cx0 - 1.5, ctop + 1)], (44, 40, 48))
    cv.paint_pen(pen)

    smoke = np.zeros_like(cv.a)
    t_vals = np.linspace(0, 1, 30)
    for t in t_vals:
        sx = (cx0 + cx2) / 2 + 16 * dm.pow(t, 1.2) - 5 * dm.sin(t * 5.5)
        sy = ctop - 5 - t * 28
        r = 2.2 + 5.5 * t
        op = 0.55 * dm.pow(1 - t, 0.8) + 0.04
        g = dm.exp(-(dm.pow((X - sx) / r, 2) + dm.pow((Y - sy) / (r * 0.9), 2)))
        smoke = 1 - (1 - smoke) * (1 - op * g)
    wisp = fbm(rng, w * cv.s, h * cv.s, 6 * cv.s, 4 * cv.s, 3)
    smoke = np.clip(smoke * (0.55 + 0.9 * wisp), 0, 0.75) * smoothstep(1, 10, Y)  # fade out before the top
    smoke_col = lerp(C(150, 140, 168), C(238, 204, 196), smoothstep(cx0 - 4, cx2 + 16, X)[..., None])
    cv.paint(smoke, smoke_col, soft=True)

    # --- fascia boards: white trim along the gable and the side eave
    pen = cv.pen()
    th = 5.0
    pen.poly([(R0[0], R0[1]), (FL - 13, FT + 7), (FL - 13, FT + 7 + th), (R0[0], R0[1] + th + 0.5)], (176, 168, 174))
    pen.poly([(R0[0], R0[1]), (RE[0], RE[1]), (RE[0], RE[1] + th), (R0[0], R0[1] + th + 0.5)], (196, 188, 190))
    pen.poly([RE, RE1, (RE1[0], RE1[1] + 2.6), (RE[0], RE[1] + 3)], (214, 200, 196))
    cv.paint_pen(pen)
    # shadow line under the fascia on the gable
    under = np.clip(1 - np.abs(Y - (R0[1] + th + 2 + np.abs(X - R0[0]) * (FT + 7 - R0[1]) / (R0[0] - FL + 13))) / 2.0, 0, 1)
    cv.paint(under * gab_m * 0.5, C(30, 12, 16))

    # --- door: dark planks in a white frame, a step stone in front
    dl, dr, dt = 35.0, 59.0, 122.0
    pen = cv.pen()
    pen.poly([(dl - 3, dt - 3), (dr + 3, dt - 3), (dr + 3, FB), (dl - 3, FB)], (184, 176, 178))
    cv.paint_pen(pen)
    door_m = ((X >= dl) & (X <= dr) & (Y >= dt) & (Y <= FB)).astype(np.float32)
    planks = np.mod(X - dl, 6.0) < 0.6
    door_col = C(82, 50, 40) * ((0.85 + 0.3 * grain) * (1 - 0.4 * planks))[..., None]
    door_col = door_col * (0.8 + 0.2 * smoothstep(dt, FB, Y))[..., None]
    cv.paint(door_m, door_col)
    pen = cv.pen()
    pen.poly([(dl + 2, 132), (dr - 2, 134), (dr - 2, 137), (dl + 2, 135)], (70, 42, 34))   # z-brace
    pen.ellipse(dr - 4, 145, 1.3, 1.3, (214, 190, 140))                                   # handle
    pen.line([(dl, FB - 0.6), (dr, FB - 0.6)], 0.9, (255, 190, 110))                     # light under door
    cv.paint_pen(pen)

    # --- window with warm light from the stove inside
    wl, wr, wt, wb = 81.0, 107.0, 126.0, 147.0
    pen = cv.pen()
    pen.poly([(wl - 3, wt - 3), (wr + 3, wt - 3), (wr + 3, wb + 3), (wl - 3, wb + 3)], (204, 194, 186))
    cv.paint_pen(pen)
    glass_m = ((X >= wl) & (X <= wr) & (Y >= wt) & (Y <= wb)).astype(np.float32)
    gd = np.hypot((X - (wl + wr) / 2) / 16.0, (Y - (wt + wb) / 2 - 3) / 14.0)
    glass = gradient([(0.0, (255, 226, 150)), (0.6, (255, 180, 88)), (1.2, (214, 112, 52))], gd)
    cv.paint(glass_m, glass)
    pen = cv.pen()
    pen.line([((wl + wr) / 2, wt), ((wl + wr) / 2, wb)], 1.8, (214, 200, 186))
    pen.line([(wl, (wt + wb) / 2), (wr, (wt + wb) / 2)], 1.8, (214, 200, 186))
    pen.poly([(wl - 4, wb + 3), (wr + 4, wb + 3), (wr + 4, wb + 5), (wl - 4, wb + 5)], (170, 160, 160))  # sill
    cv.paint_pen(pen)

    # --- stone foundation under both walls and a step stone at the door
    pen = cv.pen()
    x = FL - 6
    while x < FR + 4:
        sw = 7 + 6 * rng.random()
        v = 0.75 + 0.3 * rng.random()
        pen.ellipse(x + sw / 2, FB + 4, sw / 2 + 0.5, 4.2, (84 * v, 78 * v, 88 * v))
        x += sw
    k = 0.0
    while k < 1.0:
        p = (FR + (BB[0] - FR) * k, FB + (BB[1] - FB) * k)
        sw = 6 + 5 * rng.random()
        v = 0.8 + 0.3 * rng.random()
        pen.ellipse(p[0] + 3, p[1] + 3.5, sw / 2, 3.6, (100 * v, 88 * v, 96 * v))
        k += sw / (BB[0] - FR)
    pen.ellipse((dl + dr) / 2, FB + 6, 17, 3.6, (104, 98, 108))
    cv.paint_pen(pen)
    stone_m = cv.a * (Y > FB - 1)
    top_light = np.clip(1 - (Y - FB) / 9.0, 0, 1)
    cv.rgb = lerp(cv.rgb, cv.rgb * (0.75 + 0.5 * top_light)[..., None], stone_m[..., None])

    grass_tufts(cv, rng, bg, x0, y0, FL - 14, 200, SHORE_Y - y0 - 2, 1.2)
    return finish_sprite(cv, bg, x0, y0, rng)


def draw_bush(bg):
    """A round leafy bush (a wild rose, with a few pink Midsummer roses)."""
    rng = np.random.default_rng(22)
    x0, y0, w, h = sprite_rect("puska")
    cv = Canvas(w, h, SPRITE_SCALE)
    X, Y = cv.x, cv.y
    base = SHORE_Y - y0                                  # 152
    clumps = []
    rows = [(base - 14, [30, 52, 76, 100, 121], 17), (base - 32, [40, 64, 88, 110], 19),
            (base - 50, [54, 78, 100], 18), (base - 64, [72, 90], 14)]
    for cy, xs, r in rows[::-1]:                          # back/top clumps first
        for cx in xs:
            clumps.append((cx + (rng.random() - 0.5) * 6, cy + (rng.random() - 0.5) * 5, r * (0.9 + 0.2 * rng.random())))
    # clumps as shaded spheres: light from the sunset (upper right) and the sky
    dark, mid, light = C(14, 32, 24), C(46, 84, 44), C(132, 156, 78)
    shade_field = np.zeros_like(cv.a)
    for cx, cy, r in clumps:
        d2 = (dm.pow(X - cx, 2) + dm.pow(Y - cy, 2)) / dm.pow(r, 2)
        m = np.clip((1 - d2) * r * cv.s * 0.5, 0, 1)
        nx, ny = (X - cx) / r, (Y - cy) / r
        lam = np.clip(0.55 * nx - 0.75 * ny + 0.2, 0, 1.2) * dm.pow(np.sqrt(np.clip(1 - d2, 0, 1)), 0.3)
        ao = smoothstep(base - 80, base + 4, Y)           # deeper inside, lower down = darker
        L = np.clip(lam * (1 - 0.55 * ao), 0, 1)
        shade_field = shade_field * (1 - m) + L * m
        col = lerp(dark, mid, np.clip(L * 1.6, 0, 1)[..., None])
        col = lerp(col, light, np.clip(L * 1.6 - 1, 0, 1)[..., None])
        cv.paint(m, col)
    body = cv.a.copy()
    # individual leaves over the clumps; at the rim they stick out of the outline
    ys, xs = np.nonzero(body[::cv.s, ::cv.s] > 0.5)
    pen = cv.pen()
    for i in rng.permutation(len(xs))[:2600]:
        lx = xs[i] + rng.random()
        ly = ys[i] + rng.random()
        L = shade_field[int(ly * cv.s), int(lx * cv.s)]
        L = np.clip(L + (rng.random() - 0.5) * 0.35, 0, 1)
        col = lerp(dark, mid, min(1, L * 1.6))
        col = lerp(col, light, max(0, L * 1.6 - 1))
        pen.poly(leaf_poly(lx, ly, 3.2 + rng.random() * 1.6, 1.8, rng.random() * math.pi), col)
    cv.paint_pen(pen)
    # wild roses, mostly on the lit upper side
    pen = cv.pen()
    centres = []
    for _ in range(40):
        fx = 25 + rng.random() * 100
        fy = base - 76 + rng.random() * 62
        if body[int(fy * cv.s), int(fx * cv.s)] > 0.9 and all(math.hypot(fx - a, fy - b) > 9 for a, b in centres):
            centres.append((fx, fy))
    for fx, fy in centres[:14]:
        lit = 0.75 + 0.35 * np.clip((fx - 40) / 90 + (base - fy) / 90, 0, 1)
        pink = np.array([224, 140, 168]) * lit
        for k in range(5):
            a = k * 2 * math.pi / 5 + fx
            pen.ellipse(fx + 1.5 * dm.cos(a), fy + 1.5 * dm.sin(a), 1.35, 1.35, pink)
        pen.ellipse(fx, fy, 0.8, 0.8, (246, 208, 100))
    cv.paint_pen(pen)
    grass_tufts(cv, rng, bg, x0, y0, 14, 140, base - 2, 1.3)
    return finish_sprite(cv, bg, x0, y0, rng)


def draw_spruce(bg):
    """A dark Norway spruce: drooping tiers of branches, lit on the sunset side."""
    rng = np.random.default_rng(33)
    x0, y0, w, h = sprite_rect("kuusi")
    cv = Canvas(w, h, SPRITE_SCALE)
    X, Y = cv.x, cv.y
    cx, base, top = 75.0, SHORE_Y - y0, 6.0              # base = 202
    needles = fbm(rng, w * cv.s, h * cv.s, 1.4 * cv.s, 1.4 * cv.s, 2)
    # trunk, visible below the lowest tier
    pen = cv.pen()
    pen.poly([(cx - 4.5, 150), (cx + 3.5, 150), (cx + 5, base + 1), (cx - 6, base + 1)])
    _, tm = pen.arrays()
    tcol = C(58, 42, 40) * (0.7 + 0.5 * smoothstep(cx - 5, cx + 5, X))[..., None] * (0.85 + 0.3 * needles)[..., None]
    cv.paint(tm, tcol)
    # leader at the very top
    pen = cv.pen()
    pen.line([(cx, top - 4), (cx + 0.4, top + 16)], 1.6, (30, 52, 40))
    cv.paint_pen(pen)

    tiers = 11
    bottom = base - 16
    dark, lightc = C(8, 20, 22), C(54, 86, 72)
    for i in range(tiers):
        f = (i + 1) / tiers
        yt = top + (bottom - top) * dm.pow(i / tiers, 1.05) + 2
        yb = top + (bottom - top) * dm.pow(f, 1.05)
        hw = min(69.0, (7 + 62 * dm.pow(f, 0.92)) * (0.9 + 0.2 * rng.random()))
        droop = 4 + 6 * f
        pts = [(cx, yt)]
        # right edge out to the drooping tip, with little tufts
        for u in np.linspace(0.1, 1, 7):
            pts.append((cx + hw * u + rng.random() * 1.5, yt + (yb + droop - yt) * dm.pow(u, 1.3) - rng.random() * 2))
        # jagged lower edge back to the left tip: tufts hang down
        n = int(hw * 2 / 2.6)
        for k in range(n + 1):
            u = 1 - 2 * k / n
            ybase = yb + droop * dm.pow(abs(u), 2) - 3 * (1 - abs(u))
            jag = (2.5 + 3 * rng.random()) if k % 2 == 0 else 0
            pts.append((cx + hw * u + (rng.random() - 0.5), ybase + jag))
        for u in np.linspace(1, 0.1, 7):
            pts.append((cx - hw * u - rng.random() * 1.5, yt + (yb + droop - yt) * dm.pow(u, 1.3) - rng.random() * 2))
        pen = cv.pen()
        pen.poly(pts)
        _, m = pen.arrays()
        side = np.clip((X - cx) / hw, -1, 1)
        v = np.clip((Y - yt) / (yb + droop - yt), 0, 1)
        L = 0.22 + 0.32 * (side + 1) / 2 + 0.28 * dm.pow(1 - v, 1.5) - 0.15 * dm.pow(v, 3)
        L = L * (0.7 + 0.6 * needles)
        col = lerp(dark, lightc, np.clip(L, 0, 1)[..., None])
        # warm afterglow catches the right-hand tips
        rim = dm.pow(np.clip(side, 0, 1), 4) * (1 - v)
        col = lerp(col, C(150, 130, 92), (rim * 0.35)[..., None])
        cv.paint(m, col)
    grass_tufts(cv, rng, bg, x0, y0, 40, 112, base - 2, 1.2)
    return finish_sprite(cv, bg, x0, y0, rng)


def draw_birch(bg):
    """A Finnish birch: white trunk with black marks, airy light-green crown."""
    rng = np.random.default_rng(44)
    x0, y0, w, h = sprite_rect("koivu")
    cv = Canvas(w, h, SPRITE_SCALE)
    X, Y = cv.x, cv.y
    base = SHORE_Y - y0                                   # 202

    def trunk_x(t):
        return 90 + 5 * dm.sin(t * 2.4) - 6 * t

    def trunk_w(t):
        return 3 + 11 * dm.pow(1 - t, 0.9) + (5 * (0.06 - t) / 0.06 if t < 0.06 else 0)

    def ty(t):
        return base + 1 - 188 * t

    # branches first (they decide where the leaf clumps hang)
    branches = []
    for k in range(12):
        t = 0.5 + 0.46 * k / 12
        sx, sy = trunk_x(t), ty(t)
        side = 1 if k % 2 == 0 else -1
        length = (52 + 24 * rng.random()) * (1.38 - t)
        ang = -math.pi / 2 + side * (0.8 + 0.5 * rng.random())
        pts = [(sx, sy)]
        for j in range(1, 6):
            u = j / 5
            pts.append((sx + dm.cos(ang) * length * u, sy + dm.sin(ang) * length * u + 12 * u * u))
        branches.append((pts, 2.2 * (1 - t) + 0.8))

    # clumps at the branch tips and along the upper trunk; every other one
    # is behind the trunk, so the crown has depth
    clumps = []
    for i, (pts, _) in enumerate(branches):
        (bx, by), (mx, my) = pts[-1], pts[2]
        clumps.append((bx, by + 2, 14 + 7 * rng.random(), i % 3 != 1))
        clumps.append((mx, my + 3, 10 + 5 * rng.random(), i % 2 == 0))
    for t in (0.72, 0.84, 0.95):
        clumps.append((trunk_x(t) + (rng.random() - 0.5) * 8, ty(t) + 4, 12, True))
    leaf_dark, leaf_mid, leaf_light = C(26, 48, 36), C(84, 124, 64), C(176, 194, 100)
    crown_cx, crown_cy = 92.0, 70.0

    def crown(front):
        """Weeping birch: leaves hang in thin strands from each clump."""
        pen = cv.pen()
        for cx, cy, r, is_front in clumps:
            if is_front != front:
                continue
            for _ in range(int(r * 2.0)):
                sx_ = cx + rng.normal(0, 0.42) * r
                sy_ = cy - r * 0.7 + rng.random() * r * 0.7
                length = r * (0.6 + 0.9 * rng.random())
                bend = (sx_ - cx) / r * 3
                for j in range(int(length / 1.25)):
                    u = j * 1.25 / length
                    lx = sx_ + bend * u * u + rng.normal(0, 0.7)
                    ly = sy_ + j * 1.25
                    # light from the upper right of the crown, darker low inside
                    nx, ny = (lx - crown_cx) / 70.0, (ly - crown_cy) / 58.0
                    L = 0.42 + 0.4 * (0.7 * nx - 0.7 * ny) - 0.25 * u + rng.normal(0, 0.1)
                    if not front:
                        L = L * 0.7
                    L = float(np.clip(L, 0, 1))
                    col = lerp(leaf_dark, leaf_mid, min(1, L * 1.6))
                    col = lerp(col, leaf_light, max(0, L * 1.6 - 0.9))
                    pen.poly(leaf_poly(lx, ly, 2.4 + rng.random() * 0.8, 1.7,
                                       math.pi / 2 + rng.normal(0, 0.6)), col)
        cv.paint_pen(pen)

    crown(front=False)

    pen = cv.pen()
    for pts, wd in branches:
        pen.line(pts, wd, (74, 66, 70))
    cv.paint_pen(pen)

    # trunk: white bark, cylindrical shading, lit from the right
    pen = cv.pen()
    ts = np.linspace(0, 0.97, 60)
    right = [(trunk_x(t) + trunk_w(t) / 2, ty(t)) for t in ts]
    left = [(trunk_x(t) - trunk_w(t) / 2, ty(t)) for t in ts]
    pen.poly(right + left[::-1])
    _, tm = pen.arrays()
    tt = np.clip((base + 1 - Y) / 188.0, 0, 0.97)
    txc = 90 + 5 * dm.sin(tt * 2.4) - 6 * tt
    twc = 3 + 11 * dm.pow(1 - tt, 0.9)
    u = np.clip((X - txc) / (twc / 2 + 0.01), -1, 1)
    light = 0.48 + 0.52 * dm.pow(np.clip(0.35 + 0.75 * u, 0, 1), 0.7)
    bark_tex = fbm(rng, w * cv.s, h * cv.s, 3 * cv.s, 1.2 * cv.s, 3)
    bark = lerp(C(112, 108, 128), C(232, 226, 214), light[..., None]) * (0.92 + 0.12 * bark_tex)[..., None]
    bark = lerp(bark, C(236, 190, 160), (dm.pow(np.clip(u, 0, 1), 3) * 0.35)[..., None])   # warm rim
    # the base of an old birch is dark and furrowed
    foot = smoothstep(base - 22, base - 2, Y) * (0.6 + 0.4 * (np.mod(X * 1.7 + bark_tex * 4, 3.0) < 1.4))
    bark = lerp(bark, C(40, 34, 38), (foot * 0.85)[..., None])
    cv.paint(tm, bark)
    # black marks: horizontal lenticels and darker blotches
    pen = cv.pen()
    for _ in range(46):
        t = rng.random() * 0.85
        xc, wdt, yy = trunk_x(t), trunk_w(t), ty(t)
        if wdt < 4:
            continue
        a = (rng.random() - 0.5) * wdt * 0.6
        ln = wdt * (0.25 + 0.45 * rng.random())
        th = 0.6 + 0.9 * rng.random()
        x1 = max(xc - wdt / 2, xc + a - ln / 2)
        x2 = min(xc + wdt / 2, xc + a + ln / 2)
        pen.poly([(x1, yy), (x2, yy - th * 0.3), (x2, yy + th * 0.6), (x1, yy + th)], (30, 26, 30))
    for _ in range(7):
        t = 0.1 + rng.random() * 0.7
        xc, wdt, yy = trunk_x(t), trunk_w(t), ty(t)
        s_ = rng.choice([-1, 1])
        pen.poly([(xc + s_ * wdt / 2, yy - 2.5), (xc + s_ * wdt * 0.05, yy - 0.5),
                  (xc + s_ * wdt * 0.15, yy + 1.5), (xc + s_ * wdt / 2, yy + 3)], (36, 30, 34))
    cv.paint(pen.arrays()[1] * tm, pen.arrays()[0])

    crown(front=True)
    grass_tufts(cv, rng, bg, x0, y0, 62, 122, base - 2, 1.3)
    return finish_sprite(cv, bg, x0, y0, rng)


# --------------------------------------------------------------------------
# output and preview
# --------------------------------------------------------------------------
def compose(root=ROOT):
    """Compose the five BMPs exactly as the game does: background at (0,0),
    then each decoration at its position with (0,255,0) transparent."""
    screen = np.asarray(Image.open(os.path.join(root, BG_FILE)).convert("RGB")).copy()
    for _, path, x, y, w, h in SPRITES:
        spr = np.asarray(Image.open(os.path.join(root, path)).convert("RGB"))
        sh, sw = spr.shape[:2]
        keyed = np.all(spr == np.array(KEY, np.uint8), axis=-1)
        region = screen[y:y + sh, x:x + sw]
        region[~keyed] = spr[~keyed]
    return screen


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--preview", help="also write the composed screen to this PNG")
    ap.add_argument("--no-generate", action="store_true",
                    help="only compose the existing data/ pictures into --preview")
    args = ap.parse_args()
    if args.no_generate:
        if not args.preview:
            ap.error("--no-generate needs --preview")
        Image.fromarray(compose(), "RGB").save(args.preview)
        return 0

    # the legend sits clear of every decoration the title draws over it
    lx0, ly0, lx1, ly1 = legend_layout(BG_SCALE)[2]
    for name, _, x, y, w, h in SPRITES:
        assert lx1 <= x or x + w <= lx0 or ly1 <= y or y + h <= ly0, name
    _, bg = make_background()
    os.makedirs(os.path.join(ROOT, "data", "taustaspritet"), exist_ok=True)
    Image.fromarray(bg, "RGB").save(os.path.join(ROOT, BG_FILE), "BMP")
    makers = {"puska": draw_bush, "sauna": draw_sauna, "kuusi": draw_spruce, "koivu": draw_birch}
    for name, path, x, y, w, h in SPRITES:
        assert x + w <= W and y + h <= H, name
        # edges are composited over the 8-bit background actually on screen
        pic = makers[name](bg.astype(np.float32))
        Image.fromarray(pic, "RGB").save(os.path.join(ROOT, path), "BMP")
    if args.preview:
        Image.fromarray(compose(), "RGB").save(args.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
