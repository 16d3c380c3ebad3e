// A file of the game checked to be this release's, and unpacked.
import assert from 'node:assert/strict';
import { createHash, webcrypto } from 'node:crypto';
import test from 'node:test';
import { gzipSync } from 'node:zlib';

import { unpack } from '../../../dist/web/loading.js';

// As in a browser; Debian 12's Node 18 keeps it out of the globals.
globalThis.crypto ??= webcrypto;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A file as tools/web.sh describes it: [size, sha256 gzipped, sha256 unpacked].
function release(text) {
  const unpacked = new TextEncoder().encode(text);
  const wire = new Uint8Array(gzipSync(unpacked));
  return { unpacked, wire, want: [wire.length, sha256(wire), sha256(unpacked)] };
}

const ours = release('the data of this release');
const theirs = release('the data of another release');

test('this release\'s file, gzipped or as a server that compresses unpacked it', async () => {
  assert.deepEqual(await unpack('lumpeko.data.gz', ours.wire, ours.want), ours.unpacked);
  assert.deepEqual(await unpack('lumpeko.data.gz', ours.unpacked, ours.want), ours.unpacked);
});

test('a file of another release is refused, gzipped or not', async () => {
  for (const bytes of [theirs.wire, theirs.unpacked, ours.wire.subarray(0, 20)]) {
    await assert.rejects(unpack('lumpeko.data.gz', bytes, ours.want), { message: 'another release' });
  }
});
