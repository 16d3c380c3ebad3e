// The pictures' rows undone as tools/rowfilter.c filtered them, piece by
// piece, and the data checked once they are.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import test from 'node:test';
import { gzipSync } from 'node:zlib';

import { unpack } from '../../../dist/web/loading.js';
import { unfilter } from '../../../dist/web/unfilter.js';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// What rowfilter.c does to one picture, written out plainly.
function filter(bytes, [first, stride, rows, bpp, guess]) {
  const out = bytes.slice();
  for (let i = first; i < first + stride * rows; i++) {
    const x = (i - first) % stride, y = Math.floor((i - first) / stride);
    const a = x >= bpp ? bytes[i - bpp] : 0, b = y > 0 ? bytes[i - stride] : 0;
    const c = x >= bpp && y > 0 ? bytes[i - stride - bpp] : 0;
    const p = a + b - c;
    const near = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
      : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
    out[i] = bytes[i] - [0, a, b, (a + b) >> 1, near][guess];
  }
  return out;
}

// Bytes that look a little like a picture: runs, ramps and noise.
function picture(n, seed) {
  const bytes = new Uint8Array(n);
  for (let i = 0, s = seed; i < n; i++) {
    s = (s * 1103515245 + 12345) >>> 0;
    bytes[i] = i % 97 < 40 ? 255 : i % 97 < 70 ? (i * 3) & 255 : s >>> 24;
  }
  return bytes;
}

test('known answers: each guess, the average rounded down, and the nearest\'s ties going to left, then above', () => {
  const cases = [
    // [stride, bytes a pixel, guess, the picture, as filtered]
    [2, 1, 1, [10, 13, 4, 100], [10, 3, 4, 96]],
    [2, 1, 2, [10, 13, 4, 100], [10, 13, 250, 87]],
    [2, 1, 3, [255, 254, 253, 1], [255, 127, 126, 4]],
    // left 4, above 13, above-left 10: left and above-left tie, left wins
    [2, 1, 4, [10, 13, 4, 100], [10, 3, 250, 96]],
    // left 14, above 32, above-left 20: above and above-left tie, above wins
    [2, 1, 4, [20, 32, 14, 40], [20, 12, 250, 8]],
    // two bytes a pixel, a row of two pixels and a byte of padding
    [5, 2, 1, [1, 2, 4, 8, 0, 3, 5, 7, 9, 11], [1, 2, 3, 6, 252, 3, 5, 4, 4, 4]],
  ];
  for (const [stride, bpp, guess, plain, filtered] of cases) {
    const pictures = [[0, stride, plain.length / stride, bpp, guess]];
    assert.deepEqual([...filter(new Uint8Array(plain), pictures[0])], filtered, `filter, guess ${guess}`);
    const bytes = new Uint8Array(filtered);
    unfilter(bytes, pictures, 0, bytes.length);
    assert.deepEqual([...bytes], plain, `guess ${guess}`);
  }
});

// Two pictures with other bytes around them, as in the game's data.
const plain = picture(3000, 7);
const pictures = [[100, 30, 20, 3, 4], [900, 84, 15, 4, 2], [3000 - 90 * 3, 90, 3, 1, 1], [2500, 44, 1, 3, 3]];
const filtered = pictures.reduce(filter, plain);

test('every guess undone in pieces of any size, the bytes outside the pictures left alone', () => {
  assert.notDeepEqual(filtered, plain);
  for (const n of [1, 5, 64, 1000, 3000]) {
    const bytes = filtered.slice();
    for (let at = 0; at < bytes.length; at += n) unfilter(bytes, pictures, at, Math.min(at + n, bytes.length));
    assert.deepEqual(bytes, plain, `pieces of ${n}`);
  }
});

// The bytes as a stream in pieces of n bytes, as they come over a network.
function stream(bytes, n) {
  return new ReadableStream({
    start(c) {
      for (let at = 0; at < bytes.length; at += n) c.enqueue(bytes.slice(at, at + n));
      c.close();
    },
  });
}

test('the data comes back as the game reads it, gzipped or not, and another picture is another release', async () => {
  const wire = new Uint8Array(gzipSync(filtered));
  const want = [wire.length, sha256(wire), sha256(plain), plain.length, pictures];
  for (const bytes of [wire, filtered]) {
    for (const n of [3, 1000]) assert.deepEqual(await unpack(stream(bytes, n), want), plain);
  }
  // One byte of a picture changed, or a picture's guess.
  const other = filtered.slice();
  other[1200] ^= 1;
  await assert.rejects(unpack(stream(gzipSync(other), 1000), want), { message: 'another release' });
  const guessed = [...pictures.slice(0, 3), [2500, 44, 1, 3, 1]];
  await assert.rejects(unpack(stream(wire, 1000), [...want.slice(0, 4), guessed]), { message: 'another release' });
});
