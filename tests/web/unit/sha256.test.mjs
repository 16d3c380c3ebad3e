// The release check's SHA-256, taken piece by piece.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import test from 'node:test';

import { sha256 } from '../../../dist/web/sha256.js';

const sum = (bytes, n) => {
  const s = sha256();
  for (let at = 0; at < bytes.length; at += n) s.update(bytes.subarray(at, at + n));
  return s.hex();
};

// Bytes that no simple pattern of blocks repeats in.
function bytes(n) {
  const b = new Uint8Array(n);
  for (let i = 0, x = 1; i < n; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    b[i] = x >>> 24;
  }
  return b;
}

test('the published examples', () => {
  const text = (s) => new TextEncoder().encode(s);
  for (const [input, want] of [
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq',
     '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
  ]) {
    assert.equal(sum(text(input), 1e9), want);
  }
});

test('any length, in pieces of any size, as the whole file hashed at once', () => {
  for (const n of [0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 70001]) {
    const b = bytes(n);
    const want = createHash('sha256').update(b).digest('hex');
    for (const piece of [1, 3, 63, 64, 65, 1000, 1e9]) assert.equal(sum(b, piece), want, `${n} bytes by ${piece}`);
  }
});
