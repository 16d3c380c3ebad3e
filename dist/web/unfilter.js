// The pictures' rows as they were: tools/rowfilter.c packs each byte of a
// picture in the game's data as its difference from a guess made of the
// bytes left of it, above it and above-left, which gzip packs tighter.
// pictures, as release.js lists them: [[first byte, bytes a row, rows,
// bytes a pixel, guess], ...]; guess 1 the left, 2 the one above, 3 their
// average, 4 whichever of the three is nearest left + above - above-left.
// Undoes the bytes from up to to, in place: every byte before from is
// undone already, so a file can be undone piece by piece as it arrives.
// tools/web.sh copies this function into sw.js too.
export function unfilter(bytes, pictures, from, to) {
  for (const [first, stride, rows, bpp, guess] of pictures) {
    const end = Math.min(to, first + stride * rows);
    // A row, or what of it has come, at a time: plain loops, which a
    // phone's CPU runs several times faster than one that asks each byte.
    for (let i = Math.max(from, first); i < end;) {
      const x = (i - first) % stride;
      const stop = Math.min(end, i - x + stride);
      // the row above, 0 for none
      const up = i - first >= stride ? stride : 0;
      // The first pixel of a row has nothing left of it: the guess is the
      // byte above, or half of it for the average.
      for (let k = x; k < bpp && i < stop; k++, i++) {
        if (up && guess !== 1) bytes[i] += guess === 3 ? bytes[i - up] >> 1 : bytes[i - up];
      }
      if (guess === 1 || (guess === 4 && !up)) {
        for (; i < stop; i++) bytes[i] += bytes[i - bpp];
      } else if (guess === 2) {
        for (; up && i < stop; i++) bytes[i] += bytes[i - up];
        i = stop;
      } else if (guess === 3) {
        for (; i < stop; i++) bytes[i] += (bytes[i - bpp] + (up ? bytes[i - up] : 0)) >> 1;
      } else {
        for (; i < stop; i++) {
          const a = bytes[i - bpp], b = bytes[i - up], c = bytes[i - up - bpp];
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - c - c);
          bytes[i] += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
      }
    }
  }
}
