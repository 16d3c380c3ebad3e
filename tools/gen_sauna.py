#!/usr/bin/python3
"""Paint the pictures of the sauna round.

Writes data/tausta2.bmp (the round's background) and the frame-set
directories ukko, kalja, piiska, kiuas, ukko2, kansi, vesi and stamina,
each with its "info" file and 24-bit BMP frames keyed on pure green.

Everything is procedural: numpy noise with fixed seeds, shapes drawn with
PIL at 4x and averaged down.  The only outside input is the caption font,
DejaVuSans-Bold from Debian's fonts-dejavu-core.  Needs Debian's
python3-pil and python3-numpy; run with /usr/bin/python3 from anywhere:

    /usr/bin/python3 tools/gen_sauna.py            # writes into data/
    /usr/bin/python3 tools/gen_sauna.py --preview  # also mock-ups in /tmp/lumpeko_sauna

Output is byte-identical from run to run.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import detmath as dm

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
PREVIEW = "/tmp/lumpeko_sauna"     # mock-ups go here, never into data/
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

SS = 4                      # supersampling of every drawn shape
KEY = (0, 255, 0)           # colour key of every frame
W, H = 1024, 600
PANEL_X = 800               # the meter panel strip starts here

# Where the game puts things (top-left corners on the screen).
POSE_AT = (10, 285)         # ukko / kalja / piiska / kiuas
FRONT_AT = (150, 363)       # ukko2: legs and bucket, drawn over the pose
STONES_AT = (425, 445)      # kansi as the throw's target
ENDPIC_AT = (500, 400)      # kansi again and stamina, at the ends
WATER_AT = (100, 320)       # vesi at rest: the ladle's bowl

# Frame sizes.  The target and the water are sized for the hit range
# (see hit_range below); the poses cover the bather down to the seat.
POSE_SIZE = (186, 194)
FRONT_SIZE = (150, 182)
STONES_SIZE = (170, 90)
WATER_SIZE = (40, 40)
CARD_SIZE = (290, 180)

OUTLINE = (58, 30, 24)

# ----------------------------------------------------------------------
# Small numeric helpers


def clamp01(a):
    return np.clip(a, 0.0, 1.0)


def smooth(a):
    a = clamp01(a)
    return a * a * (3 - 2 * a)


def value_noise(w, h, cell, rng):
    """Smooth value noise in 0..1, one random value per cell corner."""
    gw, gh = int(w / cell) + 3, int(h / cell) + 3
    grid = rng.random_sample((gh, gw))
    xs = np.arange(w) / cell
    ys = np.arange(h) / cell
    x0 = xs.astype(int)
    y0 = ys.astype(int)
    fx = smooth(xs - x0)[None, :]
    fy = smooth(ys - y0)[:, None]
    a = grid[y0][:, x0]
    b = grid[y0][:, x0 + 1]
    c = grid[y0 + 1][:, x0]
    d = grid[y0 + 1][:, x0 + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def fractal(w, h, cell, rng, octaves=4):
    out = np.zeros((h, w))
    amp, tot = 1.0, 0.0
    for _ in range(octaves):
        out += amp * value_noise(w, h, cell, rng)
        tot += amp
        amp *= 0.5
        cell = max(1.0, cell / 2)
    return out / tot


def _box(a, r, axis):
    """Running mean of width 2r+1 along one axis, edges padded with zeros."""
    if r < 1:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad), axis=axis)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(a, sigma):
    """Near-Gaussian blur: three box passes per axis (works on 2-D or 3-D)."""
    if sigma < 0.5:
        return a
    r = max(1, int(round(math.sqrt(12 * sigma * sigma / 3 + 1) / 2 - 0.5)))
    for _ in range(3):
        a = _box(_box(a, r, 0), r, 1)
    return a


def shift(a, dx, dy):
    """Move an array by whole pixels, filling with zeros."""
    dx, dy = int(round(dx)), int(round(dy))
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    if xs1 > xs0 and ys1 > ys0:
        out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = a[ys0:ys1, xs0:xs1]
    return out


def downsample(a, f):
    h, w = a.shape[0] // f, a.shape[1] // f
    a = a[:h * f, :w * f]
    if a.ndim == 2:
        return a.reshape(h, f, w, f).mean(axis=(1, 3))
    return a.reshape(h, f, w, f, a.shape[2]).mean(axis=(1, 3))


def col(c):
    return np.array(c, dtype=np.float64) / 255.0


def mix(a, b, t):
    return a + (b - a) * t

# ----------------------------------------------------------------------
# Shapes, in screen coordinates (floats); a Canvas turns them into masks.


def ellipse_pts(cx, cy, rx, ry, ang=0.0, n=48):
    ca, sa = dm.cos(math.radians(ang)), dm.sin(math.radians(ang))
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * dm.cos(t), ry * dm.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def spline(pts, closed=True, steps=10):
    """Catmull-Rom through the points: organic outlines from a few knots."""
    n = len(pts)
    out = []
    segs = n if closed else n - 1
    for i in range(segs):
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t
                                    + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3)
                             for k in range(2)))
    if not closed:
        out.append(pts[-1])
    return out


def limb_pts(p1, r1, p2, r2, n=20):
    """Outline of a tapered capsule from p1 (radius r1) to p2 (radius r2)."""
    (x1, y1), (x2, y2) = p1, p2
    base = dm.atan2(y2 - y1, x2 - x1)
    d = max(1e-6, math.hypot(x2 - x1, y2 - y1))
    a = dm.acos(max(-1.0, min(1.0, (r1 - r2) / d)))
    pts = []
    for i in range(n + 1):          # round end at p2
        t = base - a + 2 * a * i / n
        pts.append((x2 + r2 * dm.cos(t), y2 + r2 * dm.sin(t)))
    for i in range(n + 1):          # round end at p1
        t = base + a + (2 * math.pi - 2 * a) * i / n
        pts.append((x1 + r1 * dm.cos(t), y1 + r1 * dm.sin(t)))
    return pts


def rot_pts(pts, pivot, ang):
    ca, sa = dm.cos(math.radians(ang)), dm.sin(math.radians(ang))
    px, py = pivot
    return [(px + (x - px) * ca - (y - py) * sa, py + (x - px) * sa + (y - py) * ca)
            for x, y in pts]


class Canvas:
    """An RGBA painting surface at SS times the screen resolution.

    Shapes are given in screen coordinates; x0, y0 is the screen point of
    the canvas' top-left corner."""

    def __init__(self, x0, y0, w, h):
        self.x0, self.y0, self.w, self.h = x0, y0, w, h
        self.rgb = np.zeros((h * SS, w * SS, 3))
        self.a = np.zeros((h * SS, w * SS))

    def px(self, pts):
        return [((x - self.x0) * SS, (y - self.y0) * SS) for x, y in pts]

    def mask(self, *polys, lines=(), width=1.0):
        img = Image.new("L", (self.w * SS, self.h * SS), 0)
        d = ImageDraw.Draw(img)
        for p in polys:
            d.polygon(self.px(p), fill=255)
        for ln in lines:
            d.line(self.px(ln), fill=255, width=max(1, int(round(width * SS))),
                   joint="curve")
            for x, y in (ln[0], ln[-1]):
                r = width * SS / 2
                cx, cy = (x - self.x0) * SS, (y - self.y0) * SS
                d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
        return np.asarray(img, dtype=np.float64) / 255.0

    def _box(self, m, pad=0):
        """Slices around the mask's coverage, grown by pad pixels."""
        rows = np.nonzero(m.max(axis=1) > 0.002)[0]
        cols = np.nonzero(m.max(axis=0) > 0.002)[0]
        if len(rows) == 0:
            return None
        p = int(pad) + 2
        return (slice(max(0, rows[0] - p), min(m.shape[0], rows[-1] + p + 1)),
                slice(max(0, cols[0] - p), min(m.shape[1], cols[-1] + p + 1)))

    def over(self, color, m):
        """Paint color (an RGB triple or an image) through mask m."""
        b = self._box(m)
        if b is None:
            return
        mm = m[b][:, :, None]
        c = color[b] if np.ndim(color) == 3 else color
        self.rgb[b] = self.rgb[b] * (1 - mm) + c * mm
        self.a[b] = self.a[b] + (1 - self.a[b]) * mm[:, :, 0]

    def tint(self, color, m):
        """Recolour what is already there, without adding coverage."""
        b = self._box(m)
        if b is None:
            return
        mm = (m[b] * self.a[b])[:, :, None]
        self.rgb[b] = self.rgb[b] * (1 - mm) + np.asarray(color) * mm

    def outline(self, m, width=1.2, color=OUTLINE):
        sig = width * SS / 1.8
        b = self._box(m, sig * 4)
        if b is None:
            return
        d = np.zeros_like(m)
        d[b] = (blur(m[b], sig) > 0.06)
        self.over(col(color), d)

    def part(self, m, base, light=(0.55, -0.85), depth=0.5, soft=0.3,
             rim=None, outline=1.2, gloss=0.0, shadow=None):
        """Paint one body part or object with soft form shading.

        The shade comes from a blurred copy of the mask pushed away from
        the light, so each shape looks round without modelling it."""
        if outline:
            self.outline(m, outline)
        ys, xs = np.nonzero(m > 0.5)
        if len(xs) == 0:
            return
        size = max(4.0, min(xs.max() - xs.min(), ys.max() - ys.min()))
        sig = size * soft
        b = self._box(m, sig * 4)
        mc = m[b]
        lx, ly = light
        bl = blur(mc, sig)
        lit = shift(bl, lx * sig * 0.9, ly * sig * 0.9)
        f = smooth(lit * 1.6 - 0.25)
        base = col(base)
        if shadow is None:
            dark = base * np.array([0.62, 0.5, 0.5]) * (1 - depth * 0.6)
        else:
            dark = col(shadow)
        c = dark + (base - dark) * f[:, :, None]
        if gloss:
            hl = shift(blur(mc, sig * 0.6), lx * sig * 1.6, ly * sig * 1.6)
            c = c + gloss * smooth(hl * 2 - 1.2)[:, :, None]
        if rim is not None:
            edge = mc * (1 - shift(blur(mc, SS * 2.0), -lx * SS * 3, 0))
            c = c + col(rim) * smooth(edge * 1.5)[:, :, None]
        full = np.zeros(m.shape + (3,))
        full[b] = clamp01(c)
        self.over(full, m)

    def flat(self, m, color, outline=0.0):
        if outline:
            self.outline(m, outline)
        self.over(col(color), m)

    def down(self):
        """Average down to screen resolution: straight RGB and alpha."""
        a = downsample(self.a, SS)
        pm = downsample(self.rgb * self.a[:, :, None], SS)
        rgb = np.where(a[:, :, None] > 1e-6, pm / np.maximum(a, 1e-6)[:, :, None], 0)
        return clamp01(rgb), a


def keyed(rgb, a, behind):
    """Turn soft coverage into a keyed frame.

    Edge pixels are blended over what lies behind them on the screen, then
    half coverage decides between art and key, so no green fringe is left."""
    out = rgb * a[:, :, None] + behind * (1 - a[:, :, None])
    img = np.round(clamp01(out) * 255).astype(np.uint8)
    solid = a >= 0.5
    # The art must never hit the key colour by accident.
    clash = solid & (img[:, :, 0] == KEY[0]) & (img[:, :, 1] == KEY[1]) & (img[:, :, 2] == KEY[2])
    img[clash, 1] = 254
    img[~solid] = KEY
    return img


def paste(dst, rgb, a, x, y):
    """Blend a soft layer onto a float screen image."""
    h, w = a.shape
    region = dst[y:y + h, x:x + w]
    region[:] = region * (1 - a[:, :, None]) + rgb * a[:, :, None]


def paste_keyed(dst, img, x, y):
    """Draw a keyed frame the way the game blits it."""
    h, w = img.shape[:2]
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(dst.shape[1], x + w), min(dst.shape[0], y + h)
    if x1 <= x0 or y1 <= y0:
        return
    src = img[y0 - y:y1 - y, x0 - x:x1 - x]
    m = ~((src[:, :, 0] == KEY[0]) & (src[:, :, 1] == KEY[1]) & (src[:, :, 2] == KEY[2]))
    dst[y0:y1, x0:x1][m] = src[m]


def save_bmp(path, img):
    Image.fromarray(img, "RGB").save(path, format="BMP")


def write_set(name, title, frames, pauses):
    d = os.path.join(DATA, name)
    os.makedirs(d, exist_ok=True)
    for f in os.listdir(d):
        if f.endswith(".bmp"):
            os.remove(os.path.join(d, f))
    lines = ["FILES: %d" % len(frames), "# " + title,
             "# file pause(ms) colour key r g b"]
    for i, (img, p) in enumerate(zip(frames, pauses)):
        fn = "%s%d.bmp" % (name, i + 1)
        save_bmp(os.path.join(d, fn), img)
        lines.append("%s %d %d %d %d" % (fn, p, KEY[0], KEY[1], KEY[2]))
    with open(os.path.join(d, "info"), "w", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")

# ----------------------------------------------------------------------
# The room


WALL_R = 792                # right end of the sauna; a post, then the panel
FLOOR_Y = 588
SEAT_Y = 452                # top of the upper bench's seat boards
SEAT_FRONT = 470            # its front edge (apron below)
STEP_Y = 528                # top of the lower bench, where the feet rest
BENCH_R = 338               # benches end here, with a post
STOVE = (440, 500, 580, FLOOR_Y)    # iron body of the stove
SHIELD = (402, 292, 618, FLOOR_Y)   # brick heat shield behind it
LAMP = (300, 148)
WINDOW = (622, 104, 734, 220)


def light_map():
    """Warm lamp, the stove's glow, a little dusk from the window."""
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)

    def glow(cx, cy, r, c, sharp=2.0):
        d = np.hypot(x - cx, (y - cy) * 1.1) / r
        return dm.exp(-dm.pow(d, sharp))[:, :, None] * np.array(c)

    L = np.ones((H, W, 3)) * np.array([0.30, 0.23, 0.19])
    L += glow(LAMP[0], LAMP[1] + 20, 330, (0.95, 0.72, 0.45), 1.5)
    L += glow(LAMP[0], LAMP[1], 120, (0.35, 0.25, 0.12), 2.0)
    L += glow(510, 585, 190, (0.75, 0.36, 0.12), 1.6)
    L += glow((WINDOW[0] + WINDOW[2]) / 2, 190, 150, (0.10, 0.13, 0.22), 2.0)
    # Corners and the top fall into shade.
    v = 1 - 0.45 * dm.pow((x - 380) / 560, 2) - 0.35 * dm.pow(np.clip((140 - y) / 140, 0, 1), 2)
    return L * np.clip(v, 0.3, 1)[:, :, None]


def board_texture(w, h, horizontal, board, base, rng, knots=0.6):
    """Tongue-and-groove boards: tinted planks, flowing grain, knots, grooves.

    Returns albedo and a relief factor (grooves dark, bevels lit)."""
    if not horizontal:
        a, r = board_texture(h, w, True, board, base, rng, knots)
        return a.transpose(1, 0, 2), r.T
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    idx = (y // board).astype(int)
    ly = y - idx * board
    nb = idx.max() + 1
    tint = 0.88 + 0.2 * rng.random_sample(nb)
    phase = rng.random_sample(nb) * 100
    warp = fractal(w, h, 60, rng, 3) * 14 + value_noise(w, h, 9, rng) * 1.5
    g = y + warp + phase[idx]
    # Knots pull the grain around themselves.
    dark = np.zeros((h, w))
    for b in range(nb):
        if rng.random_sample() < knots:
            kx = rng.random_sample() * w
            ky = b * board + board * (0.3 + 0.4 * rng.random_sample())
            rx = 4 + rng.random_sample() * 4
            d2 = dm.pow((x - kx) / (rx * 2.2), 2) + dm.pow((y - ky) / (rx * 0.9), 2)
            inb = idx == b
            g += np.where(inb, 9 * dm.exp(-d2 * 0.5) * np.sign(y - ky + 0.01), 0)
            dk = dm.pow((x - kx) / rx, 2) + dm.pow((y - ky) / (rx * 0.55), 2)
            dark = np.maximum(dark, np.where(inb, dm.exp(-dk * 2.5), 0))
    rings = 0.5 + 0.5 * dm.sin(g * 2 * np.pi / (3.2 + 1.5 * value_noise(w, h, 40, rng)))
    fine = value_noise(w, h, 2, rng)
    streak = fractal(w, h, 30, rng, 2)
    shade = (tint[idx] * (1 - 0.1 * dm.pow(rings, 4)) * (0.94 + 0.1 * streak)
             * (0.97 + 0.06 * fine))
    alb = col(base)[None, None, :] * shade[:, :, None]
    alb = mix(alb, col((70, 40, 25)), (0.75 * dark)[:, :, None])
    # Butt joints where two planks meet end to end.
    relief = np.ones((h, w))
    for b in range(nb):
        for _ in range(rng.randint(0, 2)):
            jx = rng.randint(20, max(21, w - 20))
            sel = (idx == b)
            relief[sel & (np.abs(x - jx) < 0.5)] *= 0.55
            relief[sel & (np.abs(x - jx - 1) < 0.5)] *= 1.1
    # Groove at the top of each board: shadow, then a lit bevel.
    relief *= np.select([ly < 1, ly < 2, ly < 3.5, ly > board - 1.5],
                        [0.35, 0.7, 1.12, 0.9], 1.0)
    return alb, relief


def shaped(x0, y0, w, h, paint):
    """Run a painting function on a small canvas and return rgb, alpha."""
    cv = Canvas(x0, y0, w, h)
    paint(cv)
    return cv.down()


def soft_box(x0, y0, x1, y1, sigma):
    m = np.zeros((H, W))
    m[max(0, y0):y1, max(0, x0):x1] = 1
    return blur(m, sigma)


def soft_ellipse(cx, cy, rx, ry, sigma):
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    m = ((dm.pow((x - cx) / rx, 2) + dm.pow((y - cy) / ry, 2)) < 1).astype(np.float64)
    return blur(m, sigma)


def paint_benches(alb, rel, rng):
    """The two-step bench on the left: backrest, seat, foot step, legs."""
    bw = BENCH_R
    wood = (232, 178, 116)      # pale aspen, lighter than the walls
    # The wall behind the benches sits in their shade.
    alb *= (1 - 0.3 * soft_box(-20, 376, bw, FLOOR_Y + 20, 6))[:, :, None]
    # Deep shade under the seat and under the step.
    alb[SEAT_FRONT + 24:STEP_Y, :bw] *= 0.28
    alb[STEP_Y + 28:FLOOR_Y, :bw] *= 0.3
    a, r = board_texture(bw, 18, True, 6, wood, rng, 0.2)
    alb[SEAT_Y:SEAT_Y + 18, :bw] = a * 1.15
    rel[SEAT_Y:SEAT_Y + 18, :bw] = r
    rel[SEAT_Y:SEAT_Y + 1, :bw] *= 0.5
    a, r = board_texture(bw, 24, True, 24, wood, rng, 0.5)
    alb[SEAT_FRONT:SEAT_FRONT + 24, :bw] = a * 0.72
    rel[SEAT_FRONT:SEAT_FRONT + 24, :bw] = r
    a, r = board_texture(bw + 40, 12, True, 6, wood, rng, 0.2)
    alb[STEP_Y:STEP_Y + 12, :bw + 40] = a * 1.12
    rel[STEP_Y:STEP_Y + 12, :bw + 40] = r
    a, r = board_texture(bw + 40, 16, True, 16, wood, rng, 0.5)
    alb[STEP_Y + 12:STEP_Y + 28, :bw + 40] = a * 0.72
    rel[STEP_Y + 12:STEP_Y + 28, :bw + 40] = r
    # Rounded front lips catch the light.
    rel[SEAT_FRONT - 2:SEAT_FRONT, :bw] *= 1.25
    rel[SEAT_FRONT + 24:SEAT_FRONT + 26, :bw] *= 0.5
    rel[STEP_Y + 10:STEP_Y + 12, :bw + 40] *= 1.2
    rel[STEP_Y + 28:STEP_Y + 30, :bw + 40] *= 0.5
    # Legs in the dark under the boards.
    for lx in (96, 236):
        a, r = board_texture(14, STEP_Y - SEAT_FRONT - 24, False, 14, wood, rng, 0)
        alb[SEAT_FRONT + 24:STEP_Y, lx:lx + 14] = a * 0.42
        rel[SEAT_FRONT + 24:STEP_Y, lx:lx + 1] *= 1.3
    for lx in (60, 200, bw + 22):
        a, r = board_texture(14, FLOOR_Y - STEP_Y - 28, False, 14, wood, rng, 0)
        alb[STEP_Y + 28:FLOOR_Y, lx:lx + 14] = a * 0.42
    # Backrest: three slats on posts, each throwing a shadow on the wall.
    for sy in (382, 406, 430):
        sh = soft_box(0, sy + 4, bw - 14, sy + 20, 2.0)[:, :, None]
        alb *= 1 - 0.55 * sh
        a, r = board_texture(bw - 14, 16, True, 16, wood, rng, 0.5)
        alb[sy:sy + 16, :bw - 14] = a
        # Rounded slat: lit top edge, shaded underside.
        prof = np.array([0.6, 1.25, 1.2, 1.12, 1.08, 1.05, 1.02, 1, 1, 0.98, 0.95, 0.92, 0.88, 0.82, 0.72, 0.5])
        rel[sy:sy + 16, :bw - 14] = r * prof[:, None]
    # End post of the benches.
    a, r = board_texture(14, FLOOR_Y - 376, False, 14, wood, rng, 0.3)
    alb[376:FLOOR_Y, bw - 14:bw] = a * 0.95
    rel[376:FLOOR_Y, bw - 14:bw] = 1
    rel[376:FLOOR_Y, bw - 14:bw - 12] *= 1.3
    rel[376:FLOOR_Y, bw - 2:bw] *= 0.6
    rel[376:378, bw - 14:bw] *= 1.3


def paint_shield(alb, rel, rng):
    """Bricks behind the stove, sooty above it."""
    x0, y0, x1, y1 = SHIELD
    w, h = x1 - x0, y1 - y0
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    bh, bl = 13, 30
    row = (y // bh).astype(int)
    off = np.where(row % 2 == 0, 0, bl // 2)
    bx = ((x + off) // bl).astype(int)
    lx = (x + off) % bl
    ly = y % bh
    ids = row * 97 + bx
    tone = 0.8 + 0.35 * np.random.RandomState(7).random_sample(ids.max() + 1)[ids]
    brick = col((150, 72, 48))[None, None, :] * tone[:, :, None]
    brick = brick * (0.9 + 0.2 * fractal(w, h, 6, rng, 3))[:, :, None]
    mortar = (lx < 2) | (ly < 2)
    a = np.where(mortar[:, :, None], col((122, 104, 90)), brick)
    r = np.where(mortar, 0.75, 1.0)
    r = np.where((ly >= 2) & (ly < 3), 1.15, r)
    r = np.where((ly > bh - 2), 0.85, r)
    # Soot from years of steam and smoke.
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float64)
    soot = dm.exp(-(dm.pow((xx - 510) / 90, 2) + dm.pow((yy - 420) / 110, 2)))
    a = a * (1 - 0.55 * soot)[:, :, None]
    alb[y0:y1, x0:x1] = a
    rel[y0:y1, x0:x1] = r
    # Sheet-metal cap on top of the bricks.
    alb[y0 - 6:y0, x0 - 4:x1 + 4] = col((120, 112, 104))
    rel[y0 - 6:y0, x0 - 4:x1 + 4] = 1
    rel[y0 - 6:y0 - 5, x0 - 4:x1 + 4] = 1.5
    rel[y0 - 1:y0, x0 - 4:x1 + 4] = 0.5
    alb[y0:y0 + 5, x0:x1] *= 0.6


def paint_floor(alb, rel, rng):
    a, r = board_texture(WALL_R, H - FLOOR_Y, False, 22, (150, 100, 66), rng, 0.1)
    alb[FLOOR_Y:, :WALL_R] = a * 0.8
    rel[FLOOR_Y:, :WALL_R] = r
    rel[FLOOR_Y:FLOOR_Y + 1, :WALL_R] *= 0.4


def paint_stove(cv):
    """Iron stove body with a glowing fire door; the stones come separately."""
    x0, y0, x1, y1 = STOVE
    body = cv.mask(spline([(x0 + 4, y0), (x1 - 4, y0), (x1, y0 + 6), (x1, y1 - 8),
                           (x1 - 4, y1 - 6), (x0 + 4, y1 - 6), (x0, y1 - 8),
                           (x0, y0 + 6)], steps=4))
    cv.part(body, (58, 56, 60), light=(-0.7, -0.7), soft=0.18, depth=0.8,
            outline=1.0)
    # Vertical ribs of the cast body.
    for rx in range(x0 + 14, x1 - 8, 16):
        rib = cv.mask([(rx, y0 + 10), (rx + 3, y0 + 10), (rx + 3, y1 - 10),
                       (rx, y1 - 10)])
        cv.tint(col((92, 90, 94)), rib * 0.6)
    # Feet.
    for fx in (x0 + 6, x1 - 20):
        cv.part(cv.mask([(fx, y1 - 8), (fx + 14, y1 - 8), (fx + 12, y1), (fx + 2, y1)]),
                (40, 38, 40), outline=0.8)
    # Rim that holds the stones.
    rim = cv.mask([(x0 - 8, y0 - 4), (x1 + 8, y0 - 4), (x1 + 6, y0 + 6), (x0 - 6, y0 + 6)])
    cv.part(rim, (96, 94, 98), light=(-0.5, -0.9), soft=0.3, outline=1.0, gloss=0.15)
    # Fire door with its frame.
    dx0, dy0, dx1, dy1 = 478, 524, 542, 570
    frame = cv.mask([(dx0 - 5, dy0 - 5), (dx1 + 5, dy0 - 5), (dx1 + 5, dy1 + 5), (dx0 - 5, dy1 + 5)])
    cv.part(frame, (80, 78, 82), light=(-0.6, -0.8), soft=0.2, outline=1.0)
    door = cv.mask([(dx0, dy0), (dx1, dy0), (dx1, dy1), (dx0, dy1)])
    cv.part(door, (46, 44, 48), light=(-0.6, -0.8), soft=0.25, outline=0.8)
    # Handle.
    cv.part(cv.mask(ellipse_pts(dx1 - 8, (dy0 + dy1) / 2, 3, 3)), (150, 140, 130),
            outline=0.6, gloss=0.3)


def paint_fire(cv):
    """Firelight through the door's slits: added on top of the lit scene."""
    dx0, dy0 = 478, 524
    for i in range(5):
        sx = dx0 + 8 + i * 11
        slit = cv.mask([(sx, dy0 + 10), (sx + 5, dy0 + 10), (sx + 5, dy0 + 36),
                        (sx, dy0 + 36)])
        cv.over(col((255, 170, 60)), slit)
        core = cv.mask([(sx + 1, dy0 + 22), (sx + 4, dy0 + 22), (sx + 4, dy0 + 35),
                        (sx + 1, dy0 + 35)])
        cv.over(col((255, 236, 150)), core)


def paint_window(cv):
    """A little window onto a lake at dusk."""
    x0, y0, x1, y1 = WINDOW
    fr = cv.mask([(x0 - 8, y0 - 8), (x1 + 8, y0 - 8), (x1 + 8, y1 + 8), (x0 - 8, y1 + 8)])
    cv.part(fr, (150, 96, 60), light=(-0.5, -0.8), soft=0.08, depth=0.5, outline=1.0)
    h = y1 - y0
    yy = (np.arange(cv.h * SS)[:, None] / SS + cv.y0 - y0) / h
    yy = np.broadcast_to(yy, (cv.h * SS, cv.w * SS))
    sky = np.where((yy < 0.62)[:, :, None],
                   mix(col((34, 42, 92)), col((214, 124, 108)), (dm.pow(clamp01(yy / 0.62), 1.6))[:, :, None]),
                   mix(col((150, 92, 96)), col((28, 34, 66)), dm.pow(clamp01((yy - 0.62) / 0.38)[:, :, None], 0.6)))
    glass = cv.mask([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    cv.over(sky, glass)
    # Moon, its trail on the water, the far shore's spruces.
    cv.over(col((255, 238, 200)), cv.mask(ellipse_pts(x1 - 26, y0 + 22, 7, 7)) * glass)
    for i in range(6):
        ty = y0 + h * 0.66 + i * 5
        cv.over(col((238, 200, 170)), cv.mask([(x1 - 30 - 4 + i, ty), (x1 - 22 + 4 - i, ty),
                                                (x1 - 22 + 4 - i, ty + 1.2), (x1 - 30 - 4 + i, ty + 1.2)]) * glass * 0.8)
    rng = np.random.RandomState(11)
    shore = [(x0, y0 + h * 0.64)]
    x = x0
    while x < x1:
        tw = 5 + rng.random_sample() * 6
        th = 10 + rng.random_sample() * 20
        shore += [(x + tw * 0.5, y0 + h * 0.62 - th), (x + tw, y0 + h * 0.6)]
        x += tw
    shore += [(x1, y0 + h * 0.64)]
    cv.over(col((18, 22, 34)), cv.mask(shore) * glass)
    cv.over(col((26, 30, 50)), cv.mask([(x0, y0 + h * 0.62), (x1, y0 + h * 0.62),
                                        (x1, y0 + h * 0.66), (x0, y0 + h * 0.66)]) * glass * 0.6)
    # Sashes and mullions.
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    bars = cv.mask([(mx - 3, y0), (mx + 3, y0), (mx + 3, y1), (mx - 3, y1)],
                   [(x0, my - 3), (x1, my - 3), (x1, my + 3), (x0, my + 3)])
    cv.part(bars, (150, 96, 60), light=(-0.5, -0.8), soft=0.2, outline=0.8)
    # Sill.
    sill = cv.mask([(x0 - 14, y1 + 8), (x1 + 14, y1 + 8), (x1 + 14, y1 + 16), (x0 - 14, y1 + 16)])
    cv.part(sill, (170, 112, 70), light=(-0.4, -0.9), soft=0.2, outline=1.0)


def paint_lamp(cv):
    """Slatted wooden shade of the wall lamp."""
    cx, cy = LAMP
    plate = cv.mask([(cx - 6, cy - 40), (cx + 6, cy - 40), (cx + 6, cy - 26), (cx - 6, cy - 26)])
    cv.part(plate, (120, 80, 52), outline=0.8)
    inner = cv.mask([(cx - 24, cy - 28), (cx + 24, cy - 28), (cx + 30, cy + 26), (cx - 30, cy + 26)])
    cv.over(col((255, 226, 160)), inner)
    cv.over(col((255, 250, 225)), cv.mask(ellipse_pts(cx, cy, 12, 16)))
    for i in range(-3, 4):
        t0 = i * 8 - 2.5
        t1 = i * 8 + 2.5
        slat = cv.mask([(cx + t0 * 1.0, cy - 30), (cx + t1 * 1.0, cy - 30),
                        (cx + t1 * 1.25, cy + 28), (cx + t0 * 1.25, cy + 28)])
        cv.part(slat, (176, 112, 64), light=(0, -1), soft=0.3, depth=0.3, outline=0.7,
                rim=(90, 60, 20))
    for yy in (cy - 30, cy + 26):
        band = cv.mask([(cx - 34, yy), (cx + 34, yy), (cx + 34, yy + 4), (cx - 34, yy + 4)])
        cv.part(band, (150, 96, 56), soft=0.3, outline=0.8)


def paint_thermometer(cv):
    x, y = 700, 262
    board = cv.mask(spline([(x, y), (x + 16, y), (x + 17, y + 70), (x + 8, y + 76), (x - 1, y + 70)], steps=6))
    cv.part(board, (196, 140, 88), light=(-0.6, -0.8), soft=0.3, outline=1.0)
    tube = cv.mask([(x + 7, y + 8), (x + 10, y + 8), (x + 10, y + 58), (x + 7, y + 58)])
    cv.over(col((236, 226, 210)), tube)
    cv.over(col((200, 30, 30)), cv.mask([(x + 7.6, y + 22), (x + 9.4, y + 22), (x + 9.4, y + 60), (x + 7.6, y + 60)]))
    cv.part(cv.mask(ellipse_pts(x + 8.5, y + 62, 3.2, 3.2)), (210, 36, 36), outline=0.6, gloss=0.3)
    for i in range(6):
        ty = y + 12 + i * 8
        cv.over(col((60, 36, 24)), cv.mask([(x + 11.5, ty), (x + 14, ty), (x + 14, ty + 0.8), (x + 11.5, ty + 0.8)]))


def stone_layers():
    """The heap of stones on the stove, as albedo, alpha and a glow mask.

    Stones are laid from the back row to the front so the front ones
    overlap; the gaps between them are where the heat glows through."""
    x0, y0 = STONES_AT
    w, h = STONES_SIZE
    rng = np.random.RandomState(5)
    cv = Canvas(x0, y0, w, h)
    cx = x0 + w / 2
    stones = []
    for row, (yy, half, n) in enumerate([(462, 48, 5), (474, 64, 7), (487, 74, 8), (499, 80, 9)]):
        for i in range(n):
            sx = cx - half + (2 * half) * (i + 0.5) / n + rng.uniform(-4, 4)
            sy = yy + rng.uniform(-3, 3)
            r = rng.uniform(9, 12.5) - row * 0.4
            stones.append((sx, sy, r))
    heap = [cv.mask(ellipse_pts(sx, sy, r * 1.05, r * 0.85)) for sx, sy, r in stones]
    gap = np.maximum.reduce(heap)
    cv.outline(gap, 1.2)
    cv.over(col((48, 30, 24)), gap)
    solid = np.zeros_like(gap)
    for sx, sy, r in stones:
        knots = []
        k = rng.randint(6, 9)
        for j in range(k):
            t = 2 * math.pi * j / k + rng.uniform(-0.2, 0.2)
            rr = r * rng.uniform(0.8, 1.05)
            knots.append((sx + rr * dm.cos(t), sy + rr * 0.78 * dm.sin(t)))
        m = cv.mask(spline(knots, steps=6))
        solid = np.maximum(solid, m)
        g = rng.uniform(70, 118)
        tone = (g * rng.uniform(0.98, 1.06), g, g * rng.uniform(0.94, 1.04))
        cv.part(m, tone, light=(-0.55, -0.85), soft=0.3, depth=0.7, outline=0.9,
                gloss=0.08)
        # Speckles of the rock.
        sp = (value_noise(cv.w * SS, cv.h * SS, 3, rng) > 0.8) * m
        cv.tint(col((150, 146, 140)), sp * 0.25)
    rgb, a = cv.down()
    glow = downsample(gap * (1 - solid), SS)
    return rgb, a, glow


def glow_frame(rgb, a, glowmask, light, level):
    """Lit stones with the heat glowing between them at a given level."""
    lit = rgb * light
    core = glowmask * level
    em = core[:, :, None] * col((255, 110, 30)) * 1.2
    em += (blur(glowmask, 2.5) * level)[:, :, None] * col((150, 44, 10)) * 0.6
    return clamp01(lit + em * a[:, :, None])


def paint_steam(img):
    """Wisps of steam rising off the stones (light added to the scene)."""
    rng = np.random.RandomState(9)
    x0, y0, w, h = 380, 200, 300, 260
    cv = Canvas(x0, y0, w, h)
    acc = np.zeros((h * SS, w * SS))
    for i in range(5):
        bx = 470 + i * 22 + rng.uniform(-6, 6)
        pts = []
        for j in range(8):
            t = j / 7
            pts.append((bx + 22 * dm.sin(t * 6 + i * 1.7) * t + 25 * t * (i - 2) / 2,
                        448 - t * (150 + 40 * rng.random_sample())))
        line = spline(pts, closed=False, steps=8)
        for k in range(len(line) - 1):
            t = k / len(line)
            m = cv.mask(lines=[line[k:k + 2]], width=4 + 22 * t)
            acc = np.maximum(acc, m * dm.pow(1 - t, 1.5) * dm.sin(min(1, t * 5) * math.pi / 2))
    s = blur(downsample(acc, SS), 6) * (0.7 + 0.6 * fractal(w, h, 14, rng, 3))
    region = img[y0:y0 + h, x0:x0 + w]
    region[:] = region + (1 - region) * (s * 0.4)[:, :, None] * col((255, 236, 220))


def paint_panel(img, rng):
    """Dark stained boards under the meters, with faint recessed tracks."""
    w = W - PANEL_X
    a, r = board_texture(w, H, False, 32, (64, 44, 34), rng, 0.15)
    p = a * r[:, :, None] * 0.62
    p = mix(p, p.mean(axis=(0, 1)), 0.6)   # calm: keep the grain faint
    # Recessed tracks where the bars rise and under the power bar.
    for tx0, ty0, tx1, ty1 in [(818, 158, 842, 562), (898, 158, 922, 562),
                               (978, 158, 1002, 562), (808, 28, 932, 52)]:
        x0, x1 = tx0 - PANEL_X, tx1 - PANEL_X
        p[ty0:ty1, x0:x1] *= 0.86
        p[ty0:ty0 + 1, x0:x1] *= 0.8
        p[ty0:ty1, x0:x0 + 1] *= 0.8
        p[ty1 - 1:ty1, x0:x1] *= 1.2
        p[ty0:ty1, x1 - 1:x1] *= 1.2
    img[:, PANEL_X:] = p
    # Corner post between the room and the panel.
    post, pr = board_texture(PANEL_X - WALL_R, H, False, PANEL_X - WALL_R, (90, 60, 42), rng, 0)
    shade = np.linspace(1.25, 0.6, PANEL_X - WALL_R)[None, :, None]
    img[:, WALL_R:PANEL_X] = post * shade * 0.55


def background():
    """The room, lit.  Returns the float image, the light map and the
    stone layers (the target sprite reuses them)."""
    rng = np.random.RandomState(2024)
    alb = np.zeros((H, W, 3))
    rel = np.ones((H, W))
    a, r = board_texture(WALL_R, FLOOR_Y, False, 31, (196, 128, 78), rng)
    alb[:FLOOR_Y, :WALL_R] = a
    rel[:FLOOR_Y, :WALL_R] = r
    # Ceiling beam along the top.
    a, r = board_texture(WALL_R, 16, True, 16, (150, 96, 60), rng, 0.3)
    alb[:16, :WALL_R] = a * 0.7
    rel[:16, :WALL_R] = r
    rel[16:20, :WALL_R] *= np.array([0.45, 0.65, 0.8, 0.9])[:, None]
    paint_shield(alb, rel, rng)
    paint_benches(alb, rel, rng)
    paint_floor(alb, rel, rng)
    # Soft shadows: the bather on the backrest, the stove on the bricks.
    alb *= (1 - 0.45 * soft_ellipse(80, 420, 70, 80, 14))[:, :, None]
    alb *= (1 - 0.5 * soft_box(STOVE[0] - 20, STOVE[1] - 30, STOVE[2] + 26, FLOOR_Y, 12))[:, :, None]
    alb *= (1 - 0.4 * soft_ellipse(510, 592, 110, 10, 4))[:, :, None]
    for painter, box in [(paint_stove, (STOVE[0] - 12, STOVE[1] - 8, 164, 96)),
                         (paint_thermometer, (690, 254, 36, 92))]:
        x0, y0, w, h = box
        c, m = shaped(x0, y0, w, h, painter)
        paste(alb, c, m, x0, y0)
        rel[y0:y0 + h, x0:x0 + w] = rel[y0:y0 + h, x0:x0 + w] * (1 - m) + m
    light = light_map()
    img = alb * rel[:, :, None] * light
    # The window: lit frame, unlit view of the dusk outside.
    wx0, wy0, wx1, wy1 = WINDOW
    c, m = shaped(wx0 - 16, wy0 - 10, wx1 - wx0 + 32, wy1 - wy0 + 30, paint_window)
    lw = light[wy1 + 4, wx0 - 10]
    view = np.zeros_like(m)
    view[10:10 + wy1 - wy0, 16:16 + wx1 - wx0] = 1
    c = c * (lw * (1 - view[:, :, None]) + view[:, :, None] * 0.85)
    paste(img, c, m, wx0 - 16, wy0 - 10)
    # Stones, with the glow at its lowest.
    srgb, sa, sglow = stone_layers()
    sx, sy = STONES_AT
    sw, sh = STONES_SIZE
    slight = light[sy:sy + sh, sx:sx + sw]
    paste(img, glow_frame(srgb, sa, sglow, slight, 0.35), sa, sx, sy)
    # Things that give light are added on top.
    c, m = shaped(470, 520, 80, 44, paint_fire)
    paste(img, c, m, 470, 520)
    firelight = (soft_box(478, 530, 542, 566, 10) * 0.5 + soft_ellipse(510, 594, 70, 8, 6) * 0.5)
    img += firelight[:, :, None] * col((255, 120, 40)) * 0.5
    lx, ly = LAMP
    c, m = shaped(lx - 40, ly - 44, 80, 80, paint_lamp)
    paste(img, c, m, lx - 40, ly - 44)
    halo = soft_ellipse(lx, ly, 30, 36, 22)
    img += halo[:, :, None] * col((255, 200, 120)) * 0.35
    paint_steam(img)
    img = clamp01(img)
    paint_panel(img, rng)
    return clamp01(img), light, (srgb, sa, sglow)



# ----------------------------------------------------------------------
# The bather.  One figure in screen coordinates; the pose sprite and the
# front sprite are cut out of it, so they always meet without a seam.

SKIN = (244, 170, 146)
NOSE = (236, 132, 120)
TOWEL = (246, 242, 232)
FELT = (214, 196, 162)
BLOND = (232, 196, 124)
WOOD = (206, 146, 88)
BRASS = (206, 160, 74)
BEER = (120, 64, 22)
WARM_RIM = (70, 34, 8)
FIG_BOX = (10, 285, 290, 262)      # canvas that holds the whole figure


def elbow(sh, hand, l1, l2, out=1):
    """Where the elbow goes for a shoulder, a hand and two bone lengths."""
    dx, dy = hand[0] - sh[0], hand[1] - sh[1]
    d = max(1e-6, math.hypot(dx, dy))
    d2 = min(d, l1 + l2 - 0.01)
    a = (l1 * l1 - l2 * l2 + d2 * d2) / (2 * d2)
    hgt = math.sqrt(max(0.0, l1 * l1 - a * a))
    ux, uy = dx / d, dy / d
    return (sh[0] + ux * a - uy * hgt * out, sh[1] + uy * a + ux * hgt * out)


def skin(cv, m, **kw):
    kw.setdefault("rim", WARM_RIM)
    cv.part(m, SKIN, **kw)


def draw_arm(cv, sh, hand, out=1, l1=30, l2=30, hand_r=7.5):
    el = elbow(sh, hand, l1, l2, out)
    skin(cv, cv.mask(limb_pts(sh, 11, el, 9)))
    skin(cv, cv.mask(limb_pts(el, 9, hand, 6.5)))
    skin(cv, cv.mask(ellipse_pts(hand[0], hand[1], hand_r, hand_r * 0.85)))
    return el


def draw_torso(cv, breathe=0.0):
    b = breathe
    pts = [(48, 397 - b * 0.5), (76, 389 - b * 0.5), (103, 393 - b * 0.5),
           (115 + b * 0.5, 403), (122 + b, 417), (132 + b * 1.6, 431),
           (131 + b * 1.4, 447), (118, 460), (58, 462), (41, 449), (39, 424), (42, 405)]
    m = cv.mask(spline(pts))
    skin(cv, m, soft=0.28, depth=0.55)
    # A hint of chest and the belly's curve.
    cv.tint(col((196, 112, 100)), cv.mask(lines=[spline([(98, 412), (106, 416), (112, 414)],
                                                          closed=False)], width=1.0) * 0.5)
    cv.tint(col((190, 100, 90)), cv.mask(lines=[spline([(121 + b, 438), (123 + b, 440.5),
                                                         (125 + b, 439)], closed=False)], width=1.0) * 0.7)
    # Neck.
    skin(cv, cv.mask(limb_pts((74, 380), 10, (80, 395), 11)), outline=0)


HEAD_SCALE = 1.15


def head_tf(cx, cy, tilt, k=HEAD_SCALE, pivot=None):
    piv = pivot or (cx - 2, cy + 22)

    def T(pts):
        return rot_pts([(cx + x * k, cy + y * k) for x, y in pts], piv, tilt)
    return T


def draw_eyes(cv, T, expr, look=1.0):
    dark = (50, 28, 24)
    for ex, sc in ((13, 1.0), (3, 0.85)):
        if expr == "open":
            cv.over(col((250, 246, 240)), cv.mask(T(ellipse_pts(ex, -2, 3.0 * sc, 3.4))))
            cv.over(col(dark), cv.mask(T(ellipse_pts(ex + 1.0 * look, -1.6, 1.7 * sc, 2.3))))
            cv.over(col((255, 255, 255)), cv.mask(T(ellipse_pts(ex + 1.4 * look, -2.6, 0.6, 0.6))))
        elif expr == "happy":
            cv.over(col(dark), cv.mask(lines=[T(spline([(ex - 3 * sc, -1), (ex, -3.5), (ex + 3 * sc, -1)],
                                                       closed=False))], width=1.3))
        elif expr == "squeeze":
            cv.over(col(dark), cv.mask(lines=[T([(ex - 3 * sc, -4), (ex + 2.5 * sc, -1.5), (ex - 3 * sc, 1)])],
                                       width=1.3))
        elif expr == "cross":
            cv.over(col(dark), cv.mask(lines=[T([(ex - 2.6, -4.6), (ex + 2.6, 0.6)]),
                                              T([(ex - 2.6, 0.6), (ex + 2.6, -4.6)])], width=1.4))
        # Bushy brow.
        by = -8.5 if expr != "squeeze" else -7
        cv.part(cv.mask(T(spline([(ex - 4.5 * sc, by + 1.5), (ex, by - 1.5), (ex + 4.5 * sc, by + 0.5),
                                  (ex, by + 0.5)], steps=6))), BLOND, outline=0.6, depth=0.3)


def draw_head(cv, cx, cy, tilt=0.0, expr="open", mouth="shut", look=1.0, blush=0.35,
              sweat=None, hat=True, scale=HEAD_SCALE, pivot=None):
    """Round pink face in three-quarter view, felt hat, big moustache."""
    T = head_tf(cx, cy, tilt, scale, pivot)
    # Hair at the back of the neck, under the hat.
    cv.part(cv.mask(T(spline([(-21, -6), (-12, -4), (-10, 10), (-17, 16), (-22, 8)], steps=6))),
            BLOND, outline=1.0, depth=0.4)
    face = T(spline([(-19, -6), (-6, -20), (12, -18), (20, -6), (21, 8), (14, 20),
                     (0, 23), (-13, 18), (-19, 8)], steps=8))
    skin(cv, cv.mask(face), soft=0.3, depth=0.45)
    # Ear.
    skin(cv, cv.mask(T(ellipse_pts(-13, 3, 4.5, 6.5, -10))), outline=1.0)
    cv.tint(col((200, 110, 100)), cv.mask(T(ellipse_pts(-12.5, 3.5, 2, 3.5, -10))) * 0.6)
    # Cheeks.
    cv.tint(col((240, 110, 110)), blur(cv.mask(T(ellipse_pts(10, 9, 6, 4))), SS * 1.5) * blush)
    cv.tint(col((240, 110, 110)), blur(cv.mask(T(ellipse_pts(-3, 8, 4, 3.5))), SS * 1.5) * blush * 0.7)
    draw_eyes(cv, T, expr, look)
    # Mouth first: the moustache hangs over it.
    if mouth == "open":
        cv.part(cv.mask(T(ellipse_pts(12, 17, 4, 3.5))), (120, 40, 40), outline=0.8, depth=0.2)
    elif mouth == "smile":
        cv.over(col((110, 50, 40)), cv.mask(lines=[T(spline([(6, 16), (12, 18.5), (17, 15.5)],
                                                               closed=False))], width=1.2))
    cv.part(cv.mask(T(spline([(3, 11), (10, 8.5), (17, 9), (24, 11), (25, 15), (20, 14),
                              (15, 15.5), (10, 13.5), (4, 15.5), (0, 14)], steps=6))),
            BLOND, outline=1.0, depth=0.35, soft=0.35)
    # The big nose, proud of the face line.
    cv.part(cv.mask(T(ellipse_pts(20, 5, 5.8, 5.2))), NOSE, outline=1.0, gloss=0.18,
            rim=WARM_RIM)
    if hat:
        brim = T(ellipse_pts(0, -13, 25, 6.5, -4))
        crown = T(spline([(-20, -12), (-19, -24), (-11, -33), (2, -35), (14, -31),
                          (20, -22), (20, -12)], steps=8))
        cv.part(cv.mask(crown), FELT, soft=0.3, depth=0.45, outline=1.2)
        cv.tint(col((176, 150, 112)), cv.mask(T([(-20, -17), (20, -17), (20, -13), (-20, -13)])) * 0.6)
        cv.part(cv.mask(brim), FELT, soft=0.25, depth=0.4, outline=1.2, gloss=0.05)
    if sweat is not None:
        sx, sy = sweat
        drop = T(spline([(sx, sy - 4), (sx + 2.2, sy + 0.5), (sx, sy + 2.6), (sx - 2.2, sy + 0.5)],
                        steps=6))
        cv.part(cv.mask(drop), (200, 228, 250), outline=0.7, gloss=0.35, depth=0.2)


def draw_legs(cv):
    """Thighs, shins and feet: the part of the figure in front of the pose."""
    # Far leg first; each shin goes under its thigh so the knee stays round.
    skin(cv, cv.mask(spline([(180, 517), (194, 518), (210, 524), (215, 532), (209, 535),
                             (183, 535), (179, 527)], steps=6)), soft=0.35)
    skin(cv, cv.mask(spline([(174, 450), (190, 446), (196, 460), (194, 490), (192, 520),
                             (184, 522), (180, 496), (175, 470)], steps=6)), soft=0.3)
    skin(cv, cv.mask(limb_pts((104, 451), 14, (183, 450), 12)))
    skin(cv, cv.mask(spline([(195, 521), (210, 522), (229, 529), (236, 537), (229, 541),
                             (198, 541), (193, 532)], steps=6)), soft=0.35)
    skin(cv, cv.mask(spline([(186, 462), (202, 458), (211, 470), (210, 496), (207, 524),
                             (198, 526), (194, 500), (186, 480)], steps=6)), soft=0.3)
    skin(cv, cv.mask(limb_pts((112, 461), 15.5, (197, 462), 13)))
    # Toes and the knee.
    for tx in (222, 227, 231):
        cv.tint(col((190, 100, 90)), cv.mask(lines=[[(tx, 533), (tx + 1.5, 539)]], width=0.8) * 0.6)
    cv.tint(col((255, 214, 196)), blur(cv.mask(ellipse_pts(201, 458, 5, 4)), SS * 1.5) * 0.5)


def draw_towel(cv):
    m = cv.mask(spline([(38, 443), (80, 447), (124, 441), (146, 446), (162, 452), (166, 460),
                        (160, 468), (136, 474), (100, 476), (66, 477), (40, 474), (34, 459)], steps=8))
    cv.part(m, TOWEL, soft=0.12, depth=0.2, outline=1.2, light=(0.5, -0.85))
    # A blue stripe near the hem, the tucked corner and the folds.
    stripe = cv.mask(lines=[spline([(40, 469), (90, 471), (136, 469), (162, 461)], closed=False)],
                     width=2.2)
    cv.tint(col((96, 136, 196)), stripe * m)
    tuck = cv.mask([(112, 443), (126, 442), (120, 456)])
    cv.tint(col((200, 198, 204)), tuck * m)
    for f in ([(66, 447), (72, 460), (76, 475)], [(96, 447), (100, 460), (98, 476)],
              [(120, 456), (134, 462), (150, 470)], [(132, 446), (148, 456), (160, 458)]):
        cv.tint(col((176, 174, 184)), cv.mask(lines=[spline(f, closed=False)], width=1.1) * m * 0.85)


def draw_bucket(cv):
    """The wooden water bucket on the foot step."""
    cx, top, bot = 268, 497, 537
    body = cv.mask(spline([(cx - 24, top), (cx + 24, top), (cx + 21, bot - 3), (cx + 18, bot + 1),
                           (cx - 18, bot + 1), (cx - 21, bot - 3)], steps=3))
    cv.part(body, WOOD, light=(-0.4, -0.9), soft=0.25, depth=0.5, outline=1.2)
    for i in range(1, 6):
        t = i / 6
        x0 = cx - 24 + 48 * t
        x1 = cx - 20 + 40 * t
        cv.tint(col((120, 74, 40)), cv.mask(lines=[[(x0, top + 3), (x1, bot - 1)]], width=0.8) * 0.8)
    for hy, k in ((504, 0.0), (528, 0.06)):
        hoop = cv.mask([(cx - 24 + 3 * k * 10, hy), (cx + 24 - 3 * k * 10, hy),
                        (cx + 23 - 3 * k * 10, hy + 4), (cx - 23 + 3 * k * 10, hy + 4)])
        cv.part(hoop, BRASS, light=(-0.4, -0.9), soft=0.5, outline=0.8, gloss=0.25)
    rim = cv.mask(ellipse_pts(cx, top, 24, 5.5))
    cv.part(rim, (170, 116, 70), outline=1.0)
    cv.part(cv.mask(ellipse_pts(cx, top + 0.8, 20.5, 3.8)), (40, 70, 100), light=(-0.6, -0.8),
            outline=0, gloss=0.25, depth=0.2)
    cv.over(col((200, 230, 250)), cv.mask(ellipse_pts(cx - 6, top, 4, 0.9)) * 0.7)
    # Brass bail, leaning back.
    bail = spline([(cx - 23, top + 2), (cx - 14, top - 14), (cx + 8, top - 17), (cx + 23, top + 2)],
                  closed=False)
    cv.outline(cv.mask(lines=[bail], width=2.0), 0.8)
    cv.over(col(BRASS), cv.mask(lines=[bail], width=2.0))


def draw_front(cv):
    draw_legs(cv)
    draw_towel(cv)
    draw_bucket(cv)


def draw_bottle(cv, mouth, ang):
    """Brown beer bottle, neck at the mouth, tipped up by ang degrees."""
    mx, my = mouth
    body = [(6, -5.5), (12, -7), (40, -7), (41, 0), (40, 7), (12, 7), (6, 5.5),
            (-1, 3), (-2, 0), (-1, -3)]

    def P(pts):
        return rot_pts([(mx + x * 1.3, my + y * 1.3) for x, y in pts], (mx, my), -ang)
    cv.part(cv.mask(P(spline(body, steps=4))), BEER, light=(0.3, -1), soft=0.25, depth=0.4,
            outline=1.1, gloss=0.3)
    cv.over(col((236, 224, 196)), cv.mask(P([(18, -6.5), (32, -6.5), (32, 6.5), (18, 6.5)])))
    cv.over(col((200, 40, 36)), cv.mask(P(ellipse_pts(25, 0, 4, 3.6))))
    cv.over(col((255, 220, 170)), cv.mask(P([(12, -5.5), (38, -5.5), (38, -4), (12, -4)])) * 0.5)


def draw_vihta(cv, hand, ang, swish=False):
    """Birch whisk: a tied handle and a fan of leafy twigs, pointing at ang."""
    hx, hy = hand
    rng = np.random.RandomState(31)

    def P(x, y):
        a = math.radians(ang)
        x, y = x * 1.25, y * 1.25
        return (hx + x * dm.cos(a) - y * dm.sin(a), hy + x * dm.sin(a) + y * dm.cos(a))
    twigs = []
    for i in range(9):
        spread = (i - 4) * 3.2
        twigs.append([P(-4, 0), P(14, spread * 0.3), P(40, spread * 1.0 + rng.uniform(-2, 2))])
    cv.outline(cv.mask(lines=[spline(t, closed=False, steps=6) for t in twigs], width=1.0), 0.7)
    cv.over(col((92, 58, 40)), cv.mask(lines=[spline(t, closed=False, steps=6) for t in twigs],
                                       width=1.0))
    leaves = []
    for i in range(34):
        u = rng.uniform(0.35, 1.0)
        v = rng.uniform(-1, 1)
        x, y = 48 * u, v * (3 + 14 * u)
        la = rng.uniform(-60, 60) + ang
        leaves.append((P(x, y), la, rng.uniform(0.85, 1.15)))
    leaves.sort(key=lambda t: t[0][1])
    for (lx, ly), la, k in leaves:
        leaf = ellipse_pts(lx, ly, 5.2 * k, 3.0 * k, la, n=16)
        g = rng.uniform(0.8, 1.1)
        cv.part(cv.mask(leaf), (int(92 * g), int(150 * g), int(58 * g)), light=(0.5, -0.8),
                soft=0.5, depth=0.3, outline=0.7)
    # Binding of the handle.
    cv.part(cv.mask(limb_pts(P(-6, 0), 3.2, P(10, 0), 3.8)), (150, 110, 70), outline=0.8)
    cv.tint(col((220, 200, 160)), cv.mask(lines=[[P(2, -3.5), P(2, 3.5)], [P(6, -3.8), P(6, 3.8)]],
                                          width=1.0))
    if swish:
        for r, a0, a1 in ((58, 150, 230), (66, 160, 222)):
            arc = [(hx + r * dm.cos(math.radians(a)), hy - 30 + r * dm.sin(math.radians(a)))
                   for a in np.linspace(a0, a1, 12)]
            cv.over(col((255, 250, 236)), cv.mask(lines=[arc], width=1.2) * 0.8)


def draw_ladle(cv, bowl, tip=0.0, water=True):
    """Long-handled wooden ladle; bowl is the centre of its rim."""
    bx, by = bowl
    end = (bx + 30 + tip, by + 72)
    start = (bx - 4, by + 8)
    handle = limb_pts(start, 2.6, end, 3.2)
    cv.part(cv.mask(handle), WOOD, light=(0.6, -0.8), soft=0.5, outline=1.0)
    cup = spline([(bx - 16, by), (bx - 13, by + 8), (bx, by + 13), (bx + 13, by + 8),
                  (bx + 16, by)], closed=True, steps=6)
    cv.part(cv.mask(cup), WOOD, light=(0.4, -0.9), soft=0.3, depth=0.55, outline=1.1)
    cv.part(cv.mask(ellipse_pts(bx, by, 16, 4.5)), (150, 96, 56), outline=1.0, depth=0.2)
    if water:
        cv.part(cv.mask(ellipse_pts(bx, by + 0.8, 13.5, 3.2)), (96, 160, 214), outline=0,
                gloss=0.3, depth=0.2)
    return start, end


def figure(pose, k):
    """Paint the whole bather for pose and frame k onto a fresh canvas."""
    cv = Canvas(*FIG_BOX)
    breathe = 0.0
    if pose == "ukko":
        breathe = (0.0, 1.6, 2.2, 0.8)[k]
    # Far arm, behind the body, its hand on the bench.
    skin(cv, cv.mask(limb_pts((50, 404), 10.5, (37, 432), 8.5)))
    skin(cv, cv.mask(limb_pts((37, 432), 8.5, (33, 456), 7)))
    draw_torso(cv, breathe)
    if pose == "piiska":
        hand = ((104, 326), (80, 372))[k]
        if k == 1:
            # Slapping his own back: the leaves lie over it.
            draw_vihta(cv, hand, 122, swish=True)
    if pose == "piiska" and k == 1:
        # The hand is behind his neck, the forearm behind the head.
        el = elbow((104, 400), hand, 30, 30, 1)
        skin(cv, cv.mask(limb_pts(el, 7.5, hand, 5.5)))
        skin(cv, cv.mask(ellipse_pts(hand[0], hand[1], 6.5, 5.5)))
    # Head by pose.
    if pose == "ukko":
        drop = ((-8, -3), (-9, 1), (-10, 5), (-10, 9))[k]
        draw_head(cv, 78, 360 - breathe * 0.4, 0, "open" if k != 2 else "happy", "smile",
                  sweat=drop)
    elif pose == "kalja":
        tilt = (-10, -18, -14)[k]
        draw_head(cv, 76, 361, tilt, ("happy", "happy", "open")[k], "shut", look=1.0, blush=0.5)
    elif pose == "piiska":
        draw_head(cv, 78, 361, (4, -4)[k], ("open", "squeeze")[k], ("shut", "open")[k],
                  blush=(0.4, 0.7)[k])
    elif pose == "kiuas":
        draw_head(cv, 70, 363, -6, "open", ("shut", "open")[k], look=1.0, blush=0.45,
                  sweat=(-7, -2))
    draw_front(cv)
    # Near arm and what it holds.
    if pose == "ukko":
        draw_arm(cv, (104, 402), (138, 448), out=-1, l1=30, l2=28)
    elif pose == "kalja":
        ang = (32, 52, 40)[k]
        T = head_tf(76, 361, (-10, -18, -14)[k])
        mouth = T([(13, 16)])[0]
        grip = rot_pts([(mouth[0] + 34, mouth[1])], mouth, -ang)[0]
        draw_arm(cv, (104, 402), (grip[0], grip[1] + 3), out=-1, l1=30, l2=30)
        draw_bottle(cv, mouth, ang)
        skin(cv, cv.mask(ellipse_pts(grip[0], grip[1] + 1, 6.5, 7, -ang)))
    elif pose == "piiska":
        if k == 0:
            draw_arm(cv, (104, 400), hand, out=-1, l1=32, l2=30)
            draw_vihta(cv, hand, 205)
            skin(cv, cv.mask(ellipse_pts(hand[0], hand[1], 6.5, 5.5)))
        else:
            el = elbow((104, 400), hand, 30, 30, 1)
            skin(cv, cv.mask(limb_pts((104, 400), 9.5, el, 7.5)))
            for i, (lx, ly) in enumerate(((28, 368), (20, 392), (34, 352))):
                cv.part(cv.mask(ellipse_pts(lx, ly, 4.5, 2.6, 30 + 40 * i, n=16)), (96, 150, 60),
                        outline=0.7, soft=0.5)
    elif pose == "kiuas":
        bowl = ((120, 352), (121, 349))[k]
        start, end = draw_ladle(cv, bowl, tip=(0, 2)[k])
        t = 0.72
        grip = (start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)
        draw_arm(cv, (104, 402), grip, out=1, l1=30, l2=28)
    return cv


def bather_frames(bg):
    """Cut each pose out of the full figure; the legs make the front set."""
    poses = {"ukko": 4, "kalja": 3, "piiska": 2, "kiuas": 2}
    fx0, fy0, fw, fh = FIG_BOX
    px, py = POSE_AT
    pw, ph = POSE_SIZE
    out = {}
    behind_pose = bg[py:py + ph, px:px + pw]
    for pose, n in poses.items():
        frames = []
        for k in range(n):
            rgb, a = figure(pose, k).down()
            rgb = rgb[py - fy0:py - fy0 + ph, px - fx0:px - fx0 + pw]
            a = a[py - fy0:py - fy0 + ph, px - fx0:px - fx0 + pw]
            frames.append(keyed(rgb, a, behind_pose))
        out[pose] = frames
    # The front part lies over whatever pose; its edges are blended over
    # the idle pose, which is what lies behind them nearly always.
    scene = bg.copy()
    paste_keyed_f(scene, out["ukko"][0], px, py)
    cv = Canvas(*FIG_BOX)
    draw_front(cv)
    rgb, a = cv.down()
    qx, qy = FRONT_AT
    qw, qh = FRONT_SIZE
    rgb = rgb[qy - fy0:qy - fy0 + qh, qx - fx0:qx - fx0 + qw]
    a = a[qy - fy0:qy - fy0 + qh, qx - fx0:qx - fx0 + qw]
    out["ukko2"] = [keyed(rgb, a, scene[qy:qy + qh, qx:qx + qw])]
    return out


def paste_keyed_f(dst, img, x, y):
    """paste_keyed for a float image."""
    tmp = to8(dst)
    paste_keyed(tmp, img, x, y)
    dst[:] = tmp / 255.0


# ----------------------------------------------------------------------
# Stove top, water, the fainting card


def stone_frames(bg, stones, light):
    """The glowing stones: the throw's target, breathing with heat."""
    srgb, sa, sglow = stones
    x, y = STONES_AT
    w, h = STONES_SIZE
    behind = bg[y:y + h, x:x + w]
    frames = []
    rng = np.random.RandomState(13)
    gy, gx = np.nonzero(sglow > 0.6)
    for level in (0.5, 0.8, 1.05, 0.75):
        img = glow_frame(srgb, sa, sglow, light[y:y + h, x:x + w], level)
        # A few embers flare up in the gaps, different ones each frame.
        for i in rng.choice(len(gx), 6, replace=False):
            ex, ey = gx[i], gy[i]
            img[max(0, ey - 1):ey + 1, max(0, ex - 1):ex + 1] = col((255, 214, 120))
        frames.append(keyed(img, sa, behind))
    return frames


def water_frames(bg):
    """A wobbling splash of water with a trail of drops, in three frames."""
    w, h = WATER_SIZE
    # It flies over the wall and the bricks: blend edges with their tone.
    behind = bg[120:440, 120:560].reshape(-1, 3).mean(axis=0)
    frames = []
    for k in range(3):
        cv = Canvas(0, 0, w, h)
        wob = (0.0, 1.0, -1.0)[k]
        body = []
        for j in range(12):
            t = 2 * math.pi * j / 12
            r = 10.5 + 1.6 * dm.sin(3 * t + k * 2.1) + wob * dm.cos(2 * t)
            body.append((22 + r * 1.1 * dm.cos(t), 17 + r * 0.92 * dm.sin(t)))
        m = cv.mask(spline(body, steps=6))
        drops = [cv.mask(ellipse_pts(x, y, r, r)) for x, y, r in
                 (((7, 22, 2.6), (30, 32, 2.0), (4, 12, 1.8)),
                  ((5, 25, 2.4), (33, 30, 2.2), (12, 36, 1.7)),
                  ((8, 20, 2.2), (31, 34, 1.9), (6, 36, 2.0)))[k]]
        whole = np.maximum.reduce([m] + drops)
        cv.outline(whole, 1.0, (34, 74, 140))
        cv.part(whole, (190, 232, 255), light=(0.5, -0.85), soft=0.35, outline=0,
                gloss=0.3, shadow=(54, 120, 214))
        cv.over(col((255, 255, 255)), cv.mask(ellipse_pts(26, 11, 3.6, 2.2, -30)) * 0.9)
        cv.over(col((255, 255, 255)), cv.mask(ellipse_pts(19, 9.5, 1.4, 1.0)) * 0.8)
        rgb, a = cv.down()
        frames.append(keyed(rgb, a, np.broadcast_to(behind, rgb.shape)))
    return frames


def star_pts(cx, cy, r, rot=0.0):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        t = math.radians(rot - 90 + 36 * i)
        pts.append((cx + rr * dm.cos(t), cy + rr * dm.sin(t)))
    return pts


def stamina_card(bg):
    """End card: the bather flat out on the bench, seeing stars."""
    x0, y0 = ENDPIC_AT
    w, h = CARD_SIZE
    cv = Canvas(x0, y0, w, h)
    frame = cv.mask(spline([(x0 + 8, y0 + 2), (x0 + w - 8, y0 + 2), (x0 + w - 2, y0 + 8),
                            (x0 + w - 2, y0 + h - 8), (x0 + w - 8, y0 + h - 2), (x0 + 8, y0 + h - 2),
                            (x0 + 2, y0 + h - 8), (x0 + 2, y0 + 8)], steps=4))
    cv.part(frame, (120, 76, 46), light=(-0.5, -0.85), soft=0.06, depth=0.4, outline=1.4)
    paper = cv.mask([(x0 + 9, y0 + 9), (x0 + w - 9, y0 + 9), (x0 + w - 9, y0 + h - 9),
                     (x0 + 9, y0 + h - 9)])
    yy = np.linspace(0, 1, cv.h * SS)[:, None, None]
    grad = mix(col((250, 228, 190)), col((226, 170, 120)), yy)
    cv.over(np.broadcast_to(grad, cv.rgb.shape), paper)
    cv.tint(col((120, 70, 40)), paper * (1 - blur(paper, SS * 6)) * 0.8)
    # The bench he collapsed on.
    bench = cv.mask([(x0 + 20, 540), (x0 + w - 20, 540), (x0 + w - 20, 550), (x0 + 20, 550)])
    for lx in (x0 + 34, x0 + w - 46):
        cv.part(cv.mask([(lx, 548), (lx + 10, 548), (lx + 10, y0 + h - 10), (lx, y0 + h - 10)]),
                (176, 118, 70), outline=1.0)
    cv.part(bench, (224, 170, 110), light=(-0.3, -0.95), soft=0.3, outline=1.0)
    # Dangling arm first: it hangs behind the bench's edge.
    draw_arm(cv, (592, 530), (600, 566), out=1, l1=20, l2=18, hand_r=6)
    skin(cv, cv.mask(spline([(560, 536), (566, 518), (590, 508), (624, 501), (650, 498),
                             (670, 504), (684, 518), (686, 537)], steps=6)), soft=0.3)
    cv.tint(col((190, 100, 90)), cv.mask(lines=[spline([(646, 504), (648, 506.5), (651, 505)],
                                                         closed=False)], width=1.0) * 0.7)
    skin(cv, cv.mask(limb_pts((698, 527), 11, (738, 529), 8.5)))
    skin(cv, cv.mask(limb_pts((738, 529), 8.5, (768, 532), 6)))
    skin(cv, cv.mask(spline([(762, 536), (764, 522), (770, 514), (776, 518), (775, 538)], steps=6)))
    towel = cv.mask(spline([(672, 503), (704, 508), (712, 520), (708, 538), (672, 538), (666, 520)],
                           steps=6))
    cv.part(towel, TOWEL, soft=0.15, depth=0.25, outline=1.2)
    cv.tint(col((96, 136, 196)), cv.mask(lines=[[(700, 509), (706, 538)]], width=2.0) * towel)
    draw_arm(cv, (596, 512), (640, 500), out=-1, l1=24, l2=24, hand_r=6)
    # Head tipped back, face up, eyes gone to crosses.
    draw_head(cv, 556, 520, -84, "cross", "open", blush=0.8, hat=False, scale=0.95,
              pivot=(556, 520))
    # The hat rolled onto the floor.
    hat = spline([(716, 570), (718, 558), (728, 552), (740, 556), (744, 570)], steps=6)
    cv.part(cv.mask(hat), FELT, soft=0.3, outline=1.1)
    cv.part(cv.mask(ellipse_pts(730, 570, 20, 3.6)), FELT, soft=0.3, outline=1.1)
    # Stars circling his head.
    orbit = ellipse_pts(548, 492, 28, 7, 0, n=40)
    cv.over(col((150, 100, 60)), cv.mask(lines=[orbit[i:i + 3] for i in range(0, 40, 5)], width=0.9))
    for sx, sy, r, rot in ((522, 491, 6, 10), (552, 499, 7, -8), (574, 488, 5.5, 20)):
        star = cv.mask(star_pts(sx, sy, r, rot))
        cv.flat(star, (255, 216, 60), outline=1.0)
        cv.over(col((255, 250, 200)), star * cv.mask(ellipse_pts(sx - 1, sy - 1.5, r * 0.4, r * 0.4)))
    rgb, a = cv.down()
    # The caption, painted with a dark edge so it reads on the paper.
    img = Image.new("L", (w * SS, h * SS), 0)
    font = ImageFont.truetype(FONT, 30 * SS)
    text = "Pyörryit!"
    tw = font.getbbox(text)[2]
    d = ImageDraw.Draw(img)
    d.text(((w * SS - tw) / 2, 14 * SS), text, font=font, fill=255,
           stroke_width=int(1.6 * SS), stroke_fill=128)
    t = np.asarray(img, dtype=np.float64) / 255.0
    edge = downsample((t > 0.2).astype(np.float64), SS)
    core = downsample((t > 0.75).astype(np.float64), SS)
    rgb = mix(rgb, col((70, 20, 14)), edge[:, :, None])
    yy = np.linspace(0, 1, h)[:, None, None]
    red = mix(col((232, 60, 40)), col((170, 24, 20)), clamp01((yy * h - 16) / 30))
    rgb = mix(rgb, red, core[:, :, None])
    return [keyed(rgb, a, bg[y0:y0 + h, x0:x0 + w])]


def boxes_touch(ax, ay, aw, ah, bx, by, bw, bh):
    """The game's overlap test: boxes inset by a tenth, touching counts."""
    l1, r1, t1, b1 = ax + 0.1 * aw, ax + 0.9 * aw, ay + 0.1 * ah, ay + 0.9 * ah
    l2, r2, t2, b2 = bx + 0.1 * bw, bx + 0.9 * bw, by + 0.1 * bh, by + 0.9 * bh
    return not (b1 < t2 or t1 > b2 or r1 < l2 or l1 > r2)


def throw_hits(power, dt=1.0):
    """Fly one throw of the given power and tell whether it hits the stones."""
    x, y = float(WATER_AT[0]), float(WATER_AT[1])
    falling = False
    while y <= 800:
        x += dt * 3
        if not falling:
            if WATER_AT[1] - y > power:
                falling = True
            else:
                y -= dt * 3
        else:
            y += dt * 3
        if boxes_touch(x, y, WATER_SIZE[0], WATER_SIZE[1], STONES_AT[0], STONES_AT[1],
                       STONES_SIZE[0], STONES_SIZE[1]):
            return True
    return False


def hit_range(dt=1.0):
    hits = [p for p in range(0, 401) if throw_hits(p, dt)]
    return (hits[0], hits[-1], len(hits) == hits[-1] - hits[0] + 1) if hits else None

def to8(img):
    return np.round(clamp01(img) * 255).astype(np.uint8)


def meters(scene, voima, krapula, stamina, kuumuus):
    """Stand-ins for the game's bars and red labels, to judge contrast."""
    scene[160, 800:1024] = (255, 0, 255)
    for x0, v, colour in ((980, kuumuus / 120 * 400, lambda i: (255, 100 - i // 4, 0)),
                          (900, stamina * 4, lambda i: (0, 255, 100 - i // 4)),
                          (820, krapula * 4, lambda i: (int(i // 4 * 2.5) + 5,) * 2 + (100,))):
        for i in range(int(v)):
            scene[560 - i, x0:x0 + 20] = colour(i)
    for i in range(int(voima * 0.4)):
        scene[30:50, 810 + i] = (255, 100 - i // 4, 0)
    img = Image.fromarray(scene)
    d = ImageDraw.Draw(img)
    f = ImageFont.truetype(FONT.replace("-Bold", ""), 12)
    d.text((810, 0), "%f" % voima, font=f, fill=(255, 0, 0))
    d.text((810, 15), "Voima:", font=f, fill=(255, 0, 0))
    d.text((800, 564), " Krapula       Stamina      Kuumuus", font=f, fill=(255, 0, 0))
    scene[:] = np.asarray(img)


def flight(power, dt=1.0):
    """Positions of the water along one throw."""
    x, y, falling, out = 100.0, 320.0, False, []
    while y <= 800:
        x += 3 * dt
        if not falling:
            if 320 - y > power:
                falling = True
            else:
                y -= 3 * dt
        else:
            y += 3 * dt
        out.append((x, y))
    return out


def previews(bg8, sets):
    """Mock-ups drawn in the game's order: background, pose, front, stones,
    water, then the panel's bars and texts."""
    os.makedirs(PREVIEW, exist_ok=True)
    Image.fromarray(bg8).save(os.path.join(PREVIEW, "bg.png"))

    def scene(pose, k=0, stones=0, water=(), ends=()):
        sc = bg8.copy()
        paste_keyed(sc, sets[pose][k], *POSE_AT)
        paste_keyed(sc, sets["ukko2"][0], *FRONT_AT)
        paste_keyed(sc, sets["kansi"][stones], *STONES_AT)
        for i, (x, y) in enumerate(water):
            paste_keyed(sc, sets["vesi"][i % 3], int(x), int(y))
        for name in ends:
            paste_keyed(sc, sets[name][0], *ENDPIC_AT)
        return sc

    sc = scene("ukko")
    meters(sc, 0, 20, 80, 35)
    Image.fromarray(sc).save(os.path.join(PREVIEW, "round_idle.png"))
    path = flight(110)
    hits = [pt for pt in path if boxes_touch(pt[0], pt[1], *WATER_SIZE, *STONES_AT, *STONES_SIZE)]
    pts = path[::14] + hits[:1]
    sc = scene("kiuas", 0, 2, pts)
    meters(sc, 110, 20, 70, 60)
    Image.fromarray(sc).save(os.path.join(PREVIEW, "round_throw.png"))
    sc = scene("kiuas", 1, 1, [(100, 320)])
    meters(sc, 40, 20, 70, 60)
    Image.fromarray(sc).save(os.path.join(PREVIEW, "round_throw_start.png"))
    for pose in ("ukko", "kalja", "piiska", "kiuas"):
        for k in range(len(sets[pose])):
            sc = scene(pose, k)
            Image.fromarray(sc[270:560, 0:320]).resize((640, 580), Image.NEAREST).save(
                os.path.join(PREVIEW, "pose_%s%d.png" % (pose, k)))
    sc = scene("ukko", 0, 0, (), ("stamina",))
    meters(sc, 0, 40, 0.5, 70)
    Image.fromarray(sc).save(os.path.join(PREVIEW, "end_stamina.png"))
    sc = scene("ukko", 0, 0, (), ("kansi",))
    meters(sc, 0, 100.5, 40, 70)
    Image.fromarray(sc).save(os.path.join(PREVIEW, "end_krapula.png"))


SETS = [
    ("ukko", "the bather idle on the bench: breathing, a sweat drop", (400, 400, 400, 400)),
    ("kalja", "the bather drinking a beer", (420, 420, 520)),
    ("piiska", "the bather whipping his back with the birch whisk", (190, 190)),
    ("kiuas", "the bather throwing water with the ladle; the bowl is where the water starts",
     (170, 170)),
    ("ukko2", "the bather's legs and the bucket, drawn over every pose", (1000,)),
    ("kansi", "the hot stones on the stove, glowing; also the hangover's double vision",
     (230, 230, 230, 230)),
    ("vesi", "a splash of thrown water", (80, 80, 80)),
    ("stamina", "end card: the bather has fainted", (1000,)),
]


def main():
    os.makedirs(DATA, exist_ok=True)
    bgf, light, stones = background()
    bg8 = to8(bgf)
    save_bmp(os.path.join(DATA, "tausta2.bmp"), bg8)
    bg = bg8 / 255.0
    sets = bather_frames(bg)
    sets["kansi"] = stone_frames(bg, stones, light)
    sets["vesi"] = water_frames(bg)
    sets["stamina"] = stamina_card(bg)
    for name, title, pauses in SETS:
        write_set(name, title, sets[name], pauses)
    for dt in (0.1, 1.0, 3.0):
        print("throw hits with power %d..%d (contiguous: %s) at dt %.1f" % (hit_range(dt) + (dt,)))
    for name, _, _ in SETS:
        h, w = sets[name][0].shape[:2]
        print("%-8s %d frame(s) of %d x %d" % (name, len(sets[name]), w, h))
    if "--preview" in sys.argv:
        previews(bg8, sets)


if __name__ == "__main__":
    main()
