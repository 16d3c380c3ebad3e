#!/usr/bin/python3
"""Synthesises Lumpeko's music and sound effects.

Run through tools/gen_sound.sh, which also encodes the music to Ogg Vorbis
and makes the spoken swear word.  Usage:

    gen_sound.py OUTDIR

writes lurppa.wav and Polkka.wav (music, still to be encoded) and the effects
bisse.wav, piiska.wav, loyly.wav, vesi.wav into OUTDIR.

Needs numpy (Debian package python3-numpy).  Everything random comes from a
hash of (seed, index), never from numpy's generators, so the output is the
same byte for byte on every run.
"""

import math
import sys
import wave

import numpy as np

import detmath as dm

SR = 44100
A4 = 440.0


# ---------------------------------------------------------------- utilities

def hash_noise(n, seed):
    """White noise in [-1, 1): splitmix64 of (seed, index).

    A stateless hash instead of a seeded generator: the same seed gives the
    same samples whatever numpy version runs it."""
    mask = (1 << 64) - 1
    base = np.uint64((seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & mask)
    z = np.arange(n, dtype=np.uint64) * np.uint64(0x9E3779B97F4A7C15) + base
    z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
    z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    z = z ^ (z >> np.uint64(31))
    return (z >> np.uint64(11)).astype(np.float64) * (2.0 / 2 ** 53) - 1.0


class Rng:
    """Small deterministic generator for scalar choices (timings, gains)."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 1) & ((1 << 64) - 1)

    def random(self):
        mask = (1 << 64) - 1
        self.state = (self.state + 0x9E3779B97F4A7C15) & mask
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
        z ^= z >> 31
        return (z >> 11) / float(1 << 53)

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.random()


def secs(n):
    return np.arange(n) / SR


def spectral_filter(x, response):
    """Zero-phase filter: multiply the spectrum by response(freqs).

    Used on noise before an envelope is applied, so the lack of causality
    never smears a transient."""
    n = len(x)
    size = 1 << (n - 1).bit_length()
    spectrum = np.fft.rfft(x, size)
    spectrum *= response(np.fft.rfftfreq(size, 1.0 / SR))
    return np.fft.irfft(spectrum, size)[:n]


def band(lo, hi, order=2):
    """Smooth band-pass magnitude response (Butterworth-like skirts)."""
    def resp(f):
        f = np.maximum(f, 1e-3)
        r = np.ones_like(f)
        if lo:
            r /= np.sqrt(1 + dm.pow(lo / f, 2 * order))
        if hi:
            r /= np.sqrt(1 + dm.pow(f / hi, 2 * order))
        return r
    return resp


def peak(freq, q, gain):
    """Resonant bump added on top of a flat response."""
    def resp(f):
        return 1 + gain / (1 + dm.pow(q * (f / freq - freq / np.maximum(f, 1e-3)), 2))
    return resp


def svf_bandpass(x, centre, q):
    """Band-pass whose centre frequency (array, Hz) moves per sample.

    A plain loop; only used on short effects."""
    y = np.empty_like(x)
    low = band_ = 0.0
    damp = 1.0 / q
    fs = np.minimum(2 * dm.sin(np.pi * np.minimum(centre, SR / 6) / SR), 1.2)
    for i in range(len(x)):
        f = fs[i]
        high = x[i] - low - damp * band_
        band_ += f * high
        low += f * band_
        y[i] = band_
    return y


def exp_env(n, tau, attack=0.0):
    """Exponential decay with an optional linear attack (seconds)."""
    t = secs(n)
    env = dm.exp(-t / tau)
    if attack > 0:
        env *= np.minimum(t / attack, 1.0)
    return env


def add_at(dst, src, start):
    """Mix src into dst at sample start, clipping to dst's length."""
    if start >= len(dst):
        return
    end = min(len(dst), start + len(src))
    dst[start:end] += src[:end - start]


def normalise(x, peak_db):
    return x * (dm.pow(10, peak_db / 20.0) / np.max(np.abs(x)))


def write_wav(path, left, right=None):
    """16-bit signed little-endian PCM, 44.1 kHz stereo: what the mixer opens."""
    if right is None:
        right = left
    data = np.empty(2 * len(left), dtype='<i2')
    data[0::2] = np.clip(np.round(left * 32767), -32768, 32767)
    data[1::2] = np.clip(np.round(right * 32767), -32768, 32767)
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


# ------------------------------------------------------------- instruments

NOTE_INDEX = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def midi(name):
    """'F#4' -> 66, 'Bb3' -> 58."""
    step = NOTE_INDEX[name[0]]
    rest = name[1:]
    while rest and rest[0] in '#b':
        step += 1 if rest[0] == '#' else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def hz(m):
    return A4 * dm.pow(2, (m - 69) / 12.0)


TABLE = 4096
_tables = {}


def reed_table(m, bright):
    """One period of a free-reed tone, band-limited for note m.

    Free reeds give a buzzy, sawtooth-like spectrum; a soft high roll-off and
    a broad bump near 1.2 kHz keep it reedy rather than raw."""
    key = (m, bright)
    if key in _tables:
        return _tables[key]
    f0 = hz(m)
    count = max(1, int(min(11000.0, SR * 0.45) / f0))
    k = np.arange(1, count + 1)
    fk = k * f0
    amp = dm.pow(k, -0.9)
    amp = amp / np.sqrt(1 + dm.pow(fk / bright, 2))
    amp = amp * (1 + 0.8 * dm.exp(-dm.pow((fk - 1200.0) / 700.0, 2)))
    amp[0] *= 0.8
    ph = np.arange(TABLE) / TABLE
    tab = (amp[:, None] * dm.sin(2 * np.pi * k[:, None] * ph[None, :])).sum(0)
    tab /= np.sqrt(np.mean(dm.pow(tab, 2)))
    tab = np.append(tab, tab[0])      # guard point for interpolation
    _tables[key] = tab
    return tab


def reed_note(m, length, voices, attack=0.015, release=0.06, bright=3500.0,
              seed=0):
    """A sustained reed note, stereo.

    voices: (cents, gain, pan) for each reed sounding the note; two reeds a
    few cents apart beat gently like an accordion's musette register.
    Returns (left, right) of length + release."""
    rel = int(release * SR)
    n = length + rel
    t = secs(n)
    env = np.ones(n)
    att = max(1, int(attack * SR))
    env[:att] = dm.pow(dm.sin(0.5 * np.pi * np.arange(att) / att), 2)
    if length < n:
        env[length:] = dm.pow(dm.cos(0.5 * np.pi * np.arange(rel) / rel), 2)
    tab = reed_table(m, bright)
    rng = Rng(seed * 7919 + m)
    left = np.zeros(n)
    right = np.zeros(n)
    for cents, gain, pan in voices:
        f = hz(m) * dm.pow(2, cents / 1200.0)
        # the reed speaks a touch flat and settles within a few tens of ms
        bend = 1 - 0.004 * dm.exp(-t / 0.012)
        vib = 1 + 0.0012 * dm.sin(2 * np.pi * 5.1 * t + rng.uniform(0, 6.28))
        phase = rng.random() + np.cumsum(f * bend * vib) / SR
        pos = (phase % 1.0) * TABLE
        i = pos.astype(np.int64)
        frac = pos - i
        sig = tab[i] * (1 - frac) + tab[i + 1] * frac
        sig *= env * gain
        left += sig * dm.cos((pan + 1) * math.pi / 4)
        right += sig * dm.sin((pan + 1) * math.pi / 4)
    return left, right


def pluck_bass(m, seed=0):
    """Upright-bass pizzicato: harmonics that die faster the higher they are."""
    f0 = hz(m)
    n = int(0.6 * SR)
    t = secs(n)
    sig = np.zeros(n)
    rng = Rng(seed + m)
    for k in range(1, 13):
        if k * f0 > 4000:
            break
        tau = 0.3 / (1 + 0.6 * (k - 1))
        a = (1.0 / k) * (1.0 if k < 4 else 0.6)
        sig += a * dm.sin(2 * np.pi * k * f0 * t + rng.uniform(0, 6.28)) * dm.exp(-t / tau)
    att = int(0.004 * SR)
    sig[:att] *= np.linspace(0, 1, att)
    # finger on the string: a short dull thump
    thump = spectral_filter(hash_noise(n, seed + 11), band(60, 600))
    sig += 0.5 * thump * exp_env(n, 0.012, 0.001)
    # the player damps the string before the next oom
    damp = int(0.42 * SR)
    sig[damp:] *= dm.pow(dm.cos(0.5 * np.pi * np.arange(n - damp) / (n - damp)), 2)
    return sig


def brush_snare(seed):
    """Snare played with brushes: a soft burst of band-passed noise with a
    little drum body, rather than a hard stick crack."""
    n = int(0.35 * SR)
    t = secs(n)
    noise = spectral_filter(hash_noise(n, seed), band(900, 7000, 1))
    noise /= np.std(noise)
    env = exp_env(n, 0.06, 0.006) + 0.15 * exp_env(n, 0.18, 0.01)
    body = dm.sin(2 * np.pi * 185 * t) * exp_env(n, 0.035, 0.002)
    return 0.5 * noise * env + 0.35 * body


def soft_kick(seed):
    n = int(0.3 * SR)
    t = secs(n)
    f = 52 + 60 * dm.exp(-t / 0.03)
    sig = dm.sin(2 * np.pi * np.cumsum(f) / SR) * exp_env(n, 0.12, 0.003)
    return sig * 0.9


def brush_tick(seed):
    """Quiet brush flick between the beats, for drive."""
    n = int(0.12 * SR)
    noise = spectral_filter(hash_noise(n, seed), band(3000, 10000, 1))
    noise /= np.std(noise)
    return 0.25 * noise * exp_env(n, 0.025, 0.004)


def room_reverb(left, right, rt60=0.9, seed=0):
    """Small-room reverb: convolution with decaying, darkened noise."""
    n = int(1.4 * SR)
    t = secs(n)
    decay = dm.exp(-6.9 * t / rt60)
    out = []
    for ch, (x, s) in enumerate(((left, seed), (right, seed + 1))):
        ir = hash_noise(n, s) * decay
        ir = spectral_filter(ir, band(150, 4500, 1))
        ir[:int(0.012 * SR)] = 0          # pre-delay
        ir /= np.sqrt(np.sum(dm.pow(ir, 2)))
        size = 1 << (len(x) + n - 1).bit_length()
        y = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)
        out.append(y[:len(x) + n])
    return out


# ------------------------------------------------------------ arrangement

def parse_melody(text):
    """'B4:1 D5:1 r:2' -> [(midi or None, units), ...]"""
    notes = []
    for tok in text.split():
        name, units = tok.split(':')
        notes.append((None if name == 'r' else midi(name), float(units)))
    return notes


CHORDS = {
    'G': ('G', [0, 4, 7]), 'C': ('C', [0, 4, 7]), 'D7': ('D', [0, 4, 7, 10]),
    'G7': ('G', [0, 4, 7, 10]), 'Am': ('A', [0, 3, 7]), 'Dm': ('D', [0, 3, 7]),
    'E7': ('E', [0, 4, 7, 10]), 'F': ('F', [0, 4, 7]),
}


def chord_pcs(name):
    root, ivs = CHORDS[name]
    r = NOTE_INDEX[root]
    return r, [(r + i) % 12 for i in ivs]


def harmony_below(m, chord):
    """Highest chord tone at least a minor third under the melody note:
    the accordion's right hand doubling in thirds and sixths."""
    _, pcs = chord_pcs(chord)
    h = m - 3
    while h % 12 not in pcs:
        h -= 1
    return h


def stab_voicing(chord, centre):
    """Close chord around a centre note, like the left-hand chord buttons."""
    _, pcs = chord_pcs(chord)
    low = centre - 6
    return sorted(low + (pc - low) % 12 for pc in pcs)


class Track:
    """A stereo stem; mono sounds are panned on the way in."""

    def __init__(self, n):
        self.l = np.zeros(n)
        self.r = np.zeros(n)

    def add(self, lr, start, gain=1.0, pan=0.0):
        l, r = lr if isinstance(lr, tuple) else (lr, lr)
        if not isinstance(lr, tuple):
            l = l * dm.cos((pan + 1) * math.pi / 4) * math.sqrt(2)
            r = r * dm.sin((pan + 1) * math.pi / 4) * math.sqrt(2)
        add_at(self.l, l * gain, start)
        add_at(self.r, r * gain, start)


def render_song(spb, beats_per_bar, bars, sections, patterns, seed,
                reverb_mix, lead_bright):
    """Render a loopable tune.

    spb: samples per beat; sections: list of (melody, chords, options).
    The tails that ring past the end are folded back onto the start, so the
    file's last sample leads straight into its first."""
    total = spb * beats_per_bar * bars
    pad = 2 * SR
    lead = Track(total + pad)
    harm = Track(total + pad)
    low = Track(total + pad)
    chords = Track(total + pad)
    bass = Track(total + pad)
    drums = Track(total + pad)
    rng = Rng(seed)
    unit = spb * patterns['melody_unit']

    bar = 0
    for melody, chord_names, opts in sections:
        pos = bar * beats_per_bar * spb
        notes = parse_melody(melody)
        assert sum(u for _, u in notes) * patterns['melody_unit'] == \
            len(chord_names) * beats_per_bar, melody
        for m, units in notes:
            length = int(units * unit)
            if m is not None:
                chord = chord_names[int((pos - bar * beats_per_bar * spb) //
                                        (beats_per_bar * spb))]
                held = int(length * (0.93 if units >= 2 else 0.85))
                accent = 1.0 + (0.12 if pos % (spb * beats_per_bar) == 0 else 0)
                lead.add(reed_note(m, held, [(-4, 0.55, -0.25), (5, 0.55, 0.25)],
                                   bright=lead_bright, seed=seed + pos),
                         pos, 0.8 * accent)
                if opts.get('octave'):
                    lead.add(reed_note(m + 12, held, [(2, 0.35, 0.1)],
                                       bright=lead_bright, seed=seed + pos + 1),
                             pos, 0.45 * accent)
                if opts.get('low'):
                    low.add(reed_note(m - 12, held, [(0, 0.5, 0.0)],
                                      bright=2200.0, seed=seed + pos + 2),
                            pos, 0.6 * accent)
                if opts.get('harmony'):
                    h = harmony_below(m, chord)
                    harm.add(reed_note(h, held, [(-3, 0.5, 0.35), (6, 0.5, 0.5)],
                                       bright=lead_bright, seed=seed + pos + 3),
                             pos, 0.5 * accent)
            pos += length
        # accompaniment, bar by bar
        for i, name in enumerate(chord_names):
            bar_start = (bar + i) * beats_per_bar * spb
            root_pc, _ = chord_pcs(name)
            root = 40 + (root_pc - 4) % 12            # E2 .. D#3
            fifth = root - 5 if root - 5 >= 36 else root + 7
            alt = (bar + i) % 2
            for beat in range(beats_per_bar):
                start = bar_start + beat * spb
                role = patterns['beats'][beat]
                jitter = rng.uniform(0.92, 1.06)
                if role == 'bass':
                    # oom-pah: root then fifth; a waltz alternates by bar
                    if beats_per_bar == 3:
                        note = fifth if alt else root
                    else:
                        note = root if beat == 0 else fifth
                    bass.add(pluck_bass(note, seed), start, 0.95 * jitter)
                    # the accordion's bass button doubles it an octave up
                    bass.add(reed_note(note + 12, int(spb * 0.55), [(0, 0.5, 0)],
                                       attack=0.01, release=0.05, bright=1600.0,
                                       seed=seed + start),
                             start, 0.35 * jitter)
                    drums.add(soft_kick(seed), start, 0.45 * jitter)
                else:
                    for m in stab_voicing(name, patterns['chord_centre']):
                        chords.add(reed_note(m, int(spb * patterns['stab']),
                                             [(-3, 0.5, -0.5), (4, 0.5, -0.2)],
                                             attack=0.008, release=0.05,
                                             bright=3000.0, seed=seed + start + m),
                                   start, 0.6 * jitter)
                    drums.add(brush_snare(seed + 100 + (start // spb) % 8),
                              start, 0.7 * jitter, pan=0.2)
                if patterns.get('ticks'):
                    drums.add(brush_tick(seed + 200 + (start // spb) % 5),
                              start + spb // 2, 0.6 * jitter, pan=-0.3)
        bar += len(chord_names)
    assert bar == bars, bar

    # bellows: a slow, gentle swell on the reeds
    t = secs(total + pad)
    bellows = 1 + 0.05 * dm.sin(2 * np.pi * 4.7 * t) + 0.04 * dm.sin(2 * np.pi * 0.21 * t)
    reeds_l = (lead.l + harm.l + low.l) * bellows + chords.l
    reeds_r = (lead.r + harm.r + low.r) * bellows + chords.r
    dry_l = reeds_l + bass.l * 0.9 + drums.l * 0.8
    dry_r = reeds_r + bass.r * 0.9 + drums.r * 0.8
    send_l = reeds_l + drums.l * 0.5 + bass.l * 0.1
    send_r = reeds_r + drums.r * 0.5 + bass.r * 0.1
    wet_l, wet_r = room_reverb(send_l, send_r, seed=seed + 500)
    out = []
    for dry, wet in ((dry_l, wet_l), (dry_r, wet_r)):
        mix = np.zeros(len(wet))
        mix[:len(dry)] += dry
        mix += reverb_mix * wet
        loop = mix[:total].copy()
        tail = mix[total:]
        # fold everything after the end back onto the start
        for k in range(0, len(tail), total):
            chunk = tail[k:k + total]
            loop[:len(chunk)] += chunk
        out.append(loop)
    left, right = out
    # the mixer restarts the tune from silence, so only the very edges fade
    edge = int(0.005 * SR)
    ramp = dm.pow(dm.sin(0.5 * np.pi * np.arange(edge) / edge), 2)
    for ch in (left, right):
        ch[:edge] *= ramp
        ch[-edge:] *= ramp[::-1]
    left, right = loop_limiter(left, right, reduction_db=4.0)
    g = dm.pow(10, -7.0 / 20) / max(np.max(np.abs(left)), np.max(np.abs(right)))
    return left * g, right * g


def loop_limiter(left, right, reduction_db, block=128, release=0.12):
    """Peak limiter for a looping buffer.

    Tames the few spots where bass, stab and snare coincide so the tune can
    sit louder under the -6 dB ceiling.  Gains are worked out per block,
    looking one block ahead and behind, and the release wraps round the loop
    so the end joins the start at the same gain."""
    n = len(left)
    blocks = -(-n // block)
    pad = blocks * block - n
    lvl = np.maximum(np.abs(np.append(left, np.zeros(pad))),
                     np.abs(np.append(right, np.zeros(pad)))).reshape(blocks, block).max(1)
    ceiling = lvl.max() * dm.pow(10, -reduction_db / 20)
    want = np.minimum(1.0, ceiling / np.maximum(lvl, 1e-9))
    want = np.minimum(want, np.minimum(np.roll(want, 1), np.roll(want, -1)))
    step = block / (release * SR)
    gain = np.empty(blocks)
    g = 1.0
    for lap in range(2):                     # second lap settles the wrap-round
        for b in range(blocks):
            g = min(want[b], g + step * (1 - g) + 1e-4)
            gain[b] = g
    centres = np.arange(blocks) * block + block / 2
    per_sample = np.interp(np.arange(n), centres, gain, period=n)
    return left * per_sample, right * per_sample


# ------------------------------------------------------------------ music

def lurppa():
    """The round's tune: a brisk major-key humppa, 144 BPM, 36 bars = 60 s.

    Form A A' B A'' + a four-bar turnaround on the dominant that runs
    straight back into the top of A."""
    a1 = ('B4:1 D5:1 G5:2 F#5:1 G5:1 D5:2 '
          'B4:2 G4:2 A4:1 B4:1 C5:1 D5:1 '
          'E5:1 D5:1 C5:1 A4:1 F#4:2 A4:2 '
          'G4:2 B4:1 D5:1 G5:2 r:2 '
          'D5:1 E5:1 D5:1 B4:1 D5:2 G5:2 '
          'E5:2 G5:2 E5:1 D5:1 C5:2 '
          'A4:1 B4:1 C5:1 A4:1 D5:2 F#5:2 ')
    a_end = 'G5:2 D5:1 B4:1 G4:2 D4:2 '
    a_to_b = 'G5:2 r:1 D5:1 E5:1 F#5:1 G5:1 F5:1 '
    a_to_tag = 'G5:2 D5:2 G4:2 r:2 '
    a_chords = ['G', 'G', 'D7', 'G', 'G', 'C', 'D7', 'G']
    b = ('G5:3 E5:1 C5:2 E5:2 '
         'G5:2 A5:2 G5:2 E5:2 '
         'D5:3 B4:1 G4:2 B4:2 '
         'D5:2 E5:1 D5:1 B4:4 '
         'C5:3 A4:1 F#4:2 A4:2 '
         'C5:2 D5:1 C5:1 A4:4 '
         'B4:1 C5:1 D5:1 E5:1 D5:1 C5:1 B4:1 G4:1 '
         'A4:1 B4:1 C5:1 A4:1 F#4:1 G4:1 A4:2 ')
    b_chords = ['C', 'C', 'G', 'G', 'D7', 'D7', 'G', 'D7']
    tag = ('C5:1 E5:1 G5:2 E5:1 G5:1 C6:2 '
           'B5:2 G5:2 D5:2 B4:2 '
           'A4:1 r:1 C5:1 r:1 F#5:1 r:1 A5:2 '
           'F#5:1 E5:1 D5:1 C5:1 A4:1 F#4:1 A4:1 C5:1 ')
    sections = [
        (a1 + a_end, a_chords, {}),
        (a1 + a_to_b, a_chords[:-1] + ['G7'], {'harmony': True}),
        (b, b_chords, {'low': True}),
        (a1 + a_to_tag, a_chords, {'harmony': True, 'octave': True}),
        (tag, ['C', 'G', 'D7', 'D7'], {'harmony': True, 'low': True}),
    ]
    patterns = {'beats': ['bass', 'stab', 'bass', 'stab'], 'melody_unit': 0.5,
                'chord_centre': midi('E4'), 'stab': 0.32, 'ticks': True}
    return render_song(SR * 60 // 144, 4, 36, sections, patterns, seed=1000,
                       reverb_mix=0.22, lead_bright=3800.0)


def polkka():
    """The second tune, which the game loads and never plays, so it is kept
    short: a four-bar phrase of a minor-key waltz, i - iv - V7 - i, 150 BPM
    in 3/4 = 4.8 s, darker reeds with a low octave and a harmony underneath."""
    melody = ('A4:1 C5:1 E5:1 '
              'F5:2 D5:1 '
              'E5:1 G#4:1 B4:1 '
              'A4:3 ')
    sections = [(melody, ['Am', 'Dm', 'E7', 'Am'], {'low': True, 'harmony': True})]
    patterns = {'beats': ['bass', 'stab', 'stab'], 'melody_unit': 1.0,
                'chord_centre': midi('D4'), 'stab': 0.4, 'ticks': False}
    return render_song(SR * 60 // 150, 3, 4, sections, patterns, seed=2000,
                       reverb_mix=0.28, lead_bright=3000.0)


# ---------------------------------------------------------------- effects

def bisse():
    """Beer can: the tab's metallic click, the pssht of gas, two gulps."""
    n = int(1.35 * SR)
    out = np.zeros(n)
    # tab: a few inharmonic ringing modes of thin aluminium, very short
    click_n = int(0.05 * SR)
    tc = secs(click_n)
    click = np.zeros(click_n)
    for f, a, tau in ((2350, 1.0, 0.010), (3870, 0.7, 0.008), (5620, 0.5, 0.006),
                      (7410, 0.35, 0.004)):
        click += a * dm.sin(2 * np.pi * f * tc) * dm.exp(-tc / tau)
    snap = spectral_filter(hash_noise(click_n, 301), band(1500, 12000))
    click += 2.0 * snap / np.std(snap) * dm.exp(-tc / 0.0015)
    add_at(out, 0.45 * click, int(0.003 * SR))
    # pssht: the gas escaping, bright noise that swells then dies away
    hiss_n = int(0.5 * SR)
    th = secs(hiss_n)
    hiss = spectral_filter(hash_noise(hiss_n, 302),
                           lambda f: band(2500, 11000)(f) * peak(5500, 1.5, 1.5)(f))
    hiss /= np.std(hiss)
    env = np.minimum(th / 0.008, 1) * dm.exp(-th / 0.12) * dm.cos(0.5 * np.pi * th / th[-1])
    add_at(out, 0.75 * hiss * env, int(0.008 * SR))
    # gulps: a throat thud with a rising gloop (the swallow) and wet noise
    for start, pitch, gain in ((0.55, 1.0, 1.0), (0.95, 0.92, 0.85)):
        gn = int(0.3 * SR)
        tg = secs(gn)
        f = 130 * pitch - 60 * np.minimum(tg / 0.08, 1)
        thud = dm.sin(2 * np.pi * np.cumsum(f) / SR) * exp_env(gn, 0.05, 0.004)
        gf = (300 + 650 * dm.pow(np.minimum(tg / 0.07, 1), 0.7)) * pitch
        gloop = dm.sin(2 * np.pi * np.cumsum(gf) / SR) * exp_env(gn, 0.035, 0.003)
        wet = spectral_filter(hash_noise(gn, 303 + int(start * 10)), band(200, 1800))
        wet = wet / np.std(wet) * exp_env(gn, 0.04, 0.005)
        add_at(out, gain * (0.9 * thud + 0.35 * gloop + 0.12 * wet), int(start * SR))
    edge = int(0.02 * SR)
    out[-edge:] *= np.linspace(1, 0, edge)
    return normalise(out, -3.0)


def piiska():
    """Birch whisk: a leafy swish through the air, then a wet slap on skin."""
    n = int(0.62 * SR)
    out = np.zeros(n)
    # swish: noise through a band-pass sweeping up as the whisk speeds up
    sw_n = int(0.26 * SR)
    ts = secs(sw_n)
    centre = 700 + 3800 * dm.pow(ts / ts[-1], 2)
    swish = svf_bandpass(hash_noise(sw_n, 401), centre, 2.5)
    swish /= np.std(swish)
    swish *= dm.pow(ts / ts[-1], 1.6) * (1 - dm.exp(-(ts[-1] - ts) / 0.01))
    # leaves flutter: the swish is chopped by many small rattles
    rng = Rng(402)
    flutter = np.ones(sw_n) * 0.6
    for _ in range(60):
        p = int(rng.uniform(0, sw_n - 400))
        flutter[p:p + 400] += 0.8 * dm.exp(-np.arange(400) / 60)
    add_at(out, 0.5 * swish * flutter, 0)
    hit = int(0.25 * SR)
    # slap: a broadband smack with a low body thud
    sl_n = int(0.35 * SR)
    tsl = secs(sl_n)
    smack = spectral_filter(hash_noise(sl_n, 403), band(300, 9000))
    smack /= np.std(smack)
    thud = dm.sin(2 * np.pi * (150 - 50 * np.minimum(tsl / 0.05, 1)) * tsl)
    slap = 0.9 * smack * exp_env(sl_n, 0.012, 0.0008) + 0.7 * thud * exp_env(sl_n, 0.035, 0.001)
    add_at(out, slap, hit)
    # wet leaves crackle against the skin just after the hit
    crackle = np.zeros(sl_n)
    for i in range(90):
        p = int(sl_n * 0.5 * dm.pow(rng.random(), 1.8))
        ln = int(rng.uniform(20, 90))
        if p + ln < sl_n:
            g = rng.uniform(0.3, 1.0) * dm.exp(-p / (0.08 * SR))
            crackle[p:p + ln] += g * hash_noise(ln, 500 + i) * dm.exp(-np.arange(ln) / (ln / 4))
    crackle = spectral_filter(crackle, band(1800, 10000))
    add_at(out, 2.2 * crackle / np.max(np.abs(crackle)), hit + int(0.003 * SR))
    edge = int(0.02 * SR)
    out[-edge:] *= np.linspace(1, 0, edge)
    return normalise(out, -3.0)


def loyly():
    """Steam off the stones.

    The game restarts this every frame while water hits the stove, so the
    first sample is already the full, steady hiss: no fade-in, no attack;
    only afterwards does it decay and start to sizzle."""
    n = int(2.3 * SR)
    t = secs(n)
    hiss = spectral_filter(hash_noise(n, 601),
                           lambda f: band(1800, 12000, 1)(f) * peak(6500, 1.2, 1.2)(f))
    hiss /= np.std(hiss)
    steady = 0.12                                 # seconds of unbroken hiss
    body = np.where(t < steady, 1.0, dm.exp(-(t - steady) / 0.75))
    # the hiss breathes a little once the first burst is past
    drift = spectral_filter(hash_noise(n, 602), band(0, 12, 2))
    drift /= np.std(drift)
    wobble = 1 + 0.25 * np.clip((t - steady) / 0.3, 0, 1) * drift
    sig = hiss * body * np.clip(wobble, 0.3, 1.7)
    # sizzle: water droplets popping on the hot stones
    rng = Rng(603)
    pops = np.zeros(n)
    for i in range(140):
        p = int(SR * (steady + dm.pow(rng.random(), 1.4) * 1.9))
        ln = int(rng.uniform(15, 70))
        if p + ln >= n:
            continue
        g = rng.uniform(0.4, 1.0) * dm.exp(-(p / SR) / 1.1)
        pops[p:p + ln] += g * hash_noise(ln, 700 + i) * dm.exp(-np.arange(ln) / (ln / 5))
    pops = spectral_filter(pops, band(2500, 14000))
    # pops no louder than the hiss's own peaks, so normalising keeps the hiss up
    sig += pops / np.max(np.abs(pops)) * np.max(np.abs(sig[:int(0.1 * SR)]))
    sig[-int(0.3 * SR):] *= dm.pow(np.linspace(1, 0, int(0.3 * SR)), 2)
    return normalise(sig, -3.0)


def vesi():
    """A ladle of water thrown: a quick whoosh, then the splash."""
    n = int(0.62 * SR)
    out = np.zeros(n)
    # whoosh: the water and ladle through the air
    wh_n = int(0.2 * SR)
    tw = secs(wh_n)
    centre = 500 + 1500 * dm.sin(np.pi * tw / tw[-1])
    whoosh = svf_bandpass(hash_noise(wh_n, 801), centre, 1.5)
    whoosh /= np.std(whoosh)
    whoosh *= dm.pow(dm.sin(np.pi * tw / tw[-1]), 2)
    add_at(out, 0.35 * whoosh, 0)
    hit = int(0.16 * SR)
    # splash: a broad wash of noise, bright at first, then darker
    sp_n = n - hit
    bright = spectral_filter(hash_noise(sp_n, 802), band(1500, 12000))
    dark = spectral_filter(hash_noise(sp_n, 803), band(200, 3000))
    bright /= np.std(bright)
    dark /= np.std(dark)
    splash = 0.8 * bright * exp_env(sp_n, 0.06, 0.003) + 0.6 * dark * exp_env(sp_n, 0.11, 0.008)
    add_at(out, splash, hit)
    # droplets: tiny bubbles whose pitch rises as they close
    rng = Rng(804)
    drops = np.zeros(sp_n)
    for i in range(45):
        p = int(sp_n * 0.75 * dm.pow(rng.random(), 1.5))
        ln = int(0.025 * SR)
        if p + ln >= sp_n:
            continue
        f0 = rng.uniform(700, 2600)
        td = secs(ln)
        f = f0 * (1 + 1.5 * td / td[-1])
        drops[p:p + ln] += rng.uniform(0.2, 1.0) * dm.sin(2 * np.pi * np.cumsum(f) / SR) * \
            dm.exp(-td / 0.006) * np.minimum(td / 0.001, 1)
    add_at(out, 0.35 * drops / np.max(np.abs(drops)) * 3, hit)
    edge = int(0.03 * SR)
    out[-edge:] *= np.linspace(1, 0, edge)
    return normalise(out, -3.0)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else '.'
    for name, fn in (('bisse', bisse), ('piiska', piiska), ('loyly', loyly),
                     ('vesi', vesi)):
        write_wav('%s/%s.wav' % (outdir, name), fn())
    for name, fn in (('lurppa', lurppa), ('Polkka', polkka)):
        left, right = fn()
        write_wav('%s/%s.wav' % (outdir, name), left, right)


if __name__ == '__main__':
    main()
