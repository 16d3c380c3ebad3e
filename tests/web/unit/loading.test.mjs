// A file of the game checked to be this release's, and unpacked.
import assert from 'node:assert/strict';
import { createHash, webcrypto } from 'node:crypto';
import test from 'node:test';
import { gzipSync } from 'node:zlib';

import { unpack } from '../../../dist/web/loading.js';

// As in a browser; Debian 12's Node 18 keeps it out of the globals.
globalThis.crypto ??= webcrypto;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A file as tools/web.sh describes it: [size, sha256 gzipped, sha256
// unpacked, size unpacked].
function release(text) {
  const unpacked = new TextEncoder().encode(text);
  const wire = new Uint8Array(gzipSync(unpacked));
  return { unpacked, wire, want: [wire.length, sha256(wire), sha256(unpacked), unpacked.length] };
}

const ours = release('the data of this release');
const theirs = release('the data of another release');

// The bytes as a stream in pieces of n bytes, as they come over a network.
function stream(bytes, n = 1000) {
  return new ReadableStream({
    start(c) {
      for (let at = 0; at < bytes.length; at += n) c.enqueue(bytes.slice(at, at + n));
      c.close();
    },
  });
}

const big = release('a long file '.repeat(5000));

test('this release\'s file, gzipped or as a server that compresses unpacked it, in pieces of any size', async () => {
  for (const file of [ours, big]) {
    for (const n of [1, 3, 1000, 1e6]) {
      for (const bytes of [file.wire, file.unpacked]) {
        let came = 0;
        const got = await unpack(stream(bytes, n), file.want, (k) => { came += k; });
        assert.deepEqual(got, file.unpacked);
        assert.equal(came, bytes.length);
      }
    }
  }
});

test('a file unpacked into the bytes given, each run told once it is final, in order', async () => {
  for (const n of [1, 1000]) {
    const out = new Uint8Array(big.unpacked.length);
    const runs = [];
    const got = await unpack(stream(big.wire, n), big.want, undefined, out, (from, to) => {
      // Told as it is undone: the bytes are there already.
      assert.deepEqual(out.subarray(from, to), big.unpacked.subarray(from, to));
      runs.push([from, to]);
    });
    assert.equal(got, out);
    assert.deepEqual(out, big.unpacked);
    runs.forEach(([from], i) => assert.equal(from, i ? runs[i - 1][1] : 0));
    assert.equal(runs[runs.length - 1][1], out.length);
  }
});

test('a file of another release is refused, gzipped or not, whole or cut short', async () => {
  for (const bytes of [theirs.wire, theirs.unpacked, ours.wire.subarray(0, 20), new Uint8Array()]) {
    await assert.rejects(unpack(stream(bytes), ours.want), { message: 'another release' });
  }
});

test('the check holds where the browser offers no crypto.subtle (plain http to another host)', async () => {
  const saved = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
  Object.defineProperty(globalThis, 'crypto', { value: undefined, configurable: true });
  try {
    assert.deepEqual(await unpack(stream(big.wire), big.want), big.unpacked);
    await assert.rejects(unpack(stream(theirs.wire), ours.want), { message: 'another release' });
  } finally {
    Object.defineProperty(globalThis, 'crypto', saved);
  }
});
