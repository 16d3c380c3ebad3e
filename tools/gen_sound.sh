#!/bin/sh
# Regenerates all of Lumpeko's music and sound effects into data/aanet/.
#
#   sh tools/gen_sound.sh
#
# Tools, all from Debian packages:
#   python3-numpy  the synthesiser in tools/gen_sound.py (run by /usr/bin/python3)
#   sox            resampling and effects on the spoken word
#   espeak-ng      the Finnish voice that swears
#   vorbis-tools   oggenc for the music
#
# The output is byte-identical on every run and every machine: the
# synthesiser uses fixed seeds and tools/detmath.py, oggenc gets a fixed
# stream serial, sox is told not to dither, and the three tools get the same
# routines of the C library everywhere (below).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/data/aanet"
PY=/usr/bin/python3

for tool in sox espeak-ng oggenc; do
    command -v "$tool" >/dev/null || {
        echo "gen_sound: $tool missing (apt-get install sox espeak-ng vorbis-tools)" >&2
        exit 1
    }
done
$PY -c 'import numpy' 2>/dev/null || {
    echo "gen_sound: numpy missing (apt-get install python3-numpy)" >&2
    exit 1
}

# sox, espeak-ng and libvorbis are plain C without code of their own for
# particular processors, but the C library's exp, log, pow, sin... have FMA
# variants picked at run time, which may differ in the last bit: the tools
# get the plain ones on every machine.
PLAIN=glibc.cpu.hwcaps=-AVX512F,-AVX2,-FMA,-FMA4

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# Music and the synthesised effects.
$PY "$ROOT/tools/gen_sound.py" "$TMP"
for f in bisse piiska loyly vesi; do
    cp "$TMP/$f.wav" "$OUT/$f.wav"
done

# Music: Vorbis quality 4; the tune that is never played at quality 0, as it
# is fetched on a browser's first visit all the same.  A fixed serial, and no
# comments, keep the stream the same from run to run.
GLIBC_TUNABLES=$PLAIN oggenc -Q -q 4 --serial 1 -o "$OUT/lurppa.OGG" "$TMP/lurppa.wav"
GLIBC_TUNABLES=$PLAIN oggenc -Q -q 0 --serial 1 -o "$OUT/Polkka.OGG" "$TMP/Polkka.wav"

# "Perkele!": a low, rough male voice with a rolled r, sped up a little so it
# comes out as one frustrated burst; strong emphasis and a wide pitch range
# make the first syllable jump up like a shout.  Then: trim espeak's silence, thicken
# the chest (low shelf), push the consonants (presence), a little overdrive
# for the strained shout, and a small wooden room.
GLIBC_TUNABLES=$PLAIN espeak-ng -v fi+m3 -p 22 -s 150 -a 180 -m -w "$TMP/perkele_raw.wav" \
    '<speak><prosody range="x-high"><emphasis level="strong">Perrkele!</emphasis></prosody></speak>'
GLIBC_TUNABLES=$PLAIN sox -D "$TMP/perkele_raw.wav" -r 44100 -c 2 -b 16 "$OUT/perkele.wav" \
    silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse \
    gain -10 rate -v 44100 \
    highpass 80 \
    bass +4 160 \
    equalizer 2600 1.2q +4 \
    overdrive 14 12 \
    lowpass 7500 \
    pad 0 0.25 \
    reverb 22 60 18 40 4 -8 \
    fade t 0.003 reverse fade t 0.06 reverse \
    channels 2 \
    norm -3

echo "gen_sound: wrote $(ls "$OUT" | tr '\n' ' ')"
