"""Elementary functions for the generators, made of + - * / and sqrt alone.

numpy picks its exp, log, sin, power ... by the processor it runs on
(AVX-512, AVX2 or plain SSE2 code), and so does the C library behind
Python's math module (FMA or not).  Each is accurate, but they differ in the
last bit now and then, and one bit is enough to move a pixel.  The basic
operations and sqrt are correctly rounded everywhere, so these functions give
the same bits on every x86-64 machine.  They take a number or a numpy array
and answer in kind; they are good to a few units in the last place, which is
all a picture or a sound needs.

numpy's element-wise + - * /, sqrt, floor, rint, ldexp, frexp, abs, min and
max, its sums and cumsum, interp and pocketfft are exact or always done in
the same order, and math.hypot and np.hypot are one plain routine: those
stay.  Not dot, matmul or convolve (they go to BLAS, which has kernels per
processor), and not abs of complex numbers (an AVX-512 loop of its own).
"""

import numpy as np

PI = 3.141592653589793
HALF_PI = 1.5707963267948966

# ln 2 in two parts, the first with trailing zero bits so that k * LN2_HI is
# exact for any exponent k a double can have.
LN2_HI = 6.93147180369123816490e-01
LN2_LO = 1.90821492927058770002e-10
INV_LN2 = 1.44269504088896338700e+00
SQRT_HALF = 0.7071067811865476

# pi / 2 in 33-bit parts: k * part is exact while |k| < 2**20.
PIO2_1 = 1.57079632673412561417e+00
PIO2_2 = 6.07710050630396597660e-11
PIO2_3 = 2.02226624871116645580e-21
PIO2_3T = 8.47842766036889956997e-32
TWO_OVER_PI = 6.36619772367581382433e-01


def _fact_inv(n):
    f = 1.0
    for i in range(2, n + 1):
        f *= i
    return 1.0 / f


EXP_C = [_fact_inv(n) for n in range(14)]             # 1/n!, n = 0..13
SIN_C = [(-1) ** k * _fact_inv(2 * k + 1) for k in range(9)]   # r^1 .. r^17
COS_C = [(-1) ** k * _fact_inv(2 * k) for k in range(10)]      # r^0 .. r^18
LOG_C = [2.0 / (2 * k + 1) for k in range(13)]        # 2 s^(2k+1) / (2k+1)
ATAN_C = [(-1) ** k / (2 * k + 1) for k in range(14)]


def _horner(coef, z):
    p = coef[-1]
    for c in reversed(coef[:-1]):
        p = p * z + c
    return p


def _in(x):
    return np.asarray(x, dtype=np.float64)


def _out(r, like):
    if isinstance(like, np.ndarray):
        return r
    return float(r)


def exp(x):
    a = _in(x)
    with np.errstate(over='ignore', invalid='ignore'):
        c = np.clip(a, -746.0, 710.0)
        k = np.rint(c * INV_LN2)
        r = (c - k * LN2_HI) - k * LN2_LO
        p = _horner(EXP_C, r)
        # Two steps of ldexp keep the result right down into the subnormals.
        k1 = (k * 0.5).astype(np.int64)
        r = np.ldexp(np.ldexp(p, k1), k.astype(np.int64) - k1)
    return _out(r, x)


def log(x):
    a = _in(x)
    with np.errstate(divide='ignore', invalid='ignore'):
        m, e = np.frexp(a)
        low = m < SQRT_HALF
        m = np.where(low, m * 2.0, m)
        e = (e - low).astype(np.float64)
        f = m - 1.0
        s = f / (2.0 + f)
        lm = s * _horner(LOG_C, s * s)
        r = (e * LN2_HI + lm) + e * LN2_LO
        r = np.where(a > 0, r, np.where(a == 0, -np.inf, np.nan))
        r = np.where(a == np.inf, np.inf, r)
    return _out(r, x)


def _reduce(a):
    k = np.rint(a * TWO_OVER_PI)
    r = a - k * PIO2_1 - k * PIO2_2 - k * PIO2_3 - k * PIO2_3T
    return r, np.mod(k, 4.0)


def _sin_cos_kernel(r):
    z = r * r
    return r * _horner(SIN_C, z), _horner(COS_C, z)


def sin(x):
    a = _in(x)
    r, q = _reduce(a)
    s, c = _sin_cos_kernel(r)
    v = np.where(q == 0, s, np.where(q == 1, c, np.where(q == 2, -s, -c)))
    return _out(v, x)


def cos(x):
    a = _in(x)
    r, q = _reduce(a)
    s, c = _sin_cos_kernel(r)
    v = np.where(q == 0, c, np.where(q == 1, -s, np.where(q == 2, -c, s)))
    return _out(v, x)


def _atan01(t):
    """atan of t in [0, 1]: two halvings of the angle bring t below
    tan(pi / 16), where the series needs few terms."""
    t = t / (1.0 + np.sqrt(1.0 + t * t))
    t = t / (1.0 + np.sqrt(1.0 + t * t))
    return 4.0 * (t * _horner(ATAN_C, t * t))


def atan(x):
    a = _in(x)
    t = np.abs(a)
    inv = t > 1.0
    with np.errstate(divide='ignore'):
        t = np.where(inv, 1.0 / t, t)
    r = _atan01(t)
    r = np.where(inv, HALF_PI - r, r)
    return _out(np.copysign(r, a), x)


def atan2(y, x):
    ya, xa = _in(y), _in(x)
    ay, ax = np.abs(ya), np.abs(xa)
    swap = ay > ax
    num = np.where(swap, ax, ay)
    den = np.where(swap, ay, ax)
    with np.errstate(divide='ignore', invalid='ignore'):
        t = np.where(den > 0, num / np.where(den > 0, den, 1.0), 0.0)
    r = _atan01(t)
    r = np.where(swap, HALF_PI - r, r)
    r = np.where(np.signbit(xa), PI - r, r)
    r = np.copysign(r, ya)
    return _out(r, y if isinstance(y, np.ndarray) else x)


def acos(x):
    a = _in(x)
    return _out(atan2(np.sqrt((1.0 - a) * (1.0 + a)), a), x)


def asin(x):
    a = _in(x)
    return _out(atan2(a, np.sqrt((1.0 - a) * (1.0 + a))), x)


def _ipow(a, n):
    r = np.ones_like(a)
    b = a
    m = abs(n)
    while m:
        if m & 1:
            r = r * b
        m >>= 1
        if m:
            b = b * b
    return 1.0 / r if n < 0 else r


def pow(x, y):
    """x ** y for x >= 0 (or any x when y is a whole number)."""
    a = _in(x)
    if np.ndim(y) == 0 and float(y) == int(y) and abs(int(y)) <= 64:
        r = _ipow(a, int(y))
    elif np.ndim(y) == 0 and float(y) == 0.5:
        r = np.sqrt(a)
    else:
        b = _in(y)
        with np.errstate(divide='ignore', invalid='ignore'):
            r = exp(b * log(np.where(a > 0, a, 1.0)))
            r = np.where(a > 0, r, np.where(a == 0, np.where(b > 0, 0.0, np.inf), np.nan))
    return _out(r, x if isinstance(x, np.ndarray) else y)
