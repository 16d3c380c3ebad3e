// The unpacking worker keeps only the files it checked, and only when the
// page asks.
import assert from 'node:assert/strict';
import { createHash, webcrypto } from 'node:crypto';
import test from 'node:test';
import { gzipSync } from 'node:zlib';

globalThis.crypto ??= webcrypto;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The worker's scope: what it posts, and a Cache Storage of one cache.
const posted = [];
const stored = new Map();
globalThis.self = { postMessage: (m) => posted.push(m) };
globalThis.caches = {
  open: async (name) => ({ put: async (key, response) => { stored.set(name + ' ' + key, response); } }),
};
await import('../../../dist/web/unpacker.js');

const answer = async (n) => {
  for (let i = 0; i < 1000 && posted.length < n; i++) await new Promise((r) => setTimeout(r, 1));
  return posted[n - 1];
};

function send(name, wire, want) {
  self.onmessage({ data: { name, want } });
  self.onmessage({ data: { name, piece: wire } });
  self.onmessage({ data: { name } });
}

test('the files checked go into the cache named, marked with the release, once the page asks', async () => {
  const ours = new TextEncoder().encode('the game\'s data '.repeat(100));
  const wire = new Uint8Array(gzipSync(ours));
  send('lumpeko.data.gz', wire, [wire.length, sha256(wire), sha256(ours), ours.length]);
  assert.deepEqual((await answer(1)).bytes, ours);
  const theirs = new TextEncoder().encode('another release');
  send('lumpeko.js.gz', theirs, [theirs.length, sha256(ours), sha256(ours), theirs.length]);
  assert.equal((await answer(2)).error, 'another release');
  assert.equal(stored.size, 0);

  self.onmessage({ data: { keep: 'r1' } });
  assert.deepEqual((await answer(3)).kept, ['lumpeko.data.gz']);
  assert.deepEqual([...stored.keys()], ['lumpeko-r1 lumpeko.data.gz']);
  const kept = stored.get('lumpeko-r1 lumpeko.data.gz');
  assert.equal(kept.headers.get('Lumpeko-Release'), 'r1');
  assert.deepEqual(new Uint8Array(await kept.arrayBuffer()), ours);
});

test('a file asked for in pieces comes back in runs while it is unpacked, then its answer', async () => {
  // 1.3 MB that gzip cannot squeeze to nothing: runs of half a MB.
  const ours = Uint8Array.from({ length: 1300000 }, (_, i) => (i * 2654435761) >>> 24);
  const wire = new Uint8Array(gzipSync(ours));
  const theirs = Uint8Array.from(ours.subarray(0, 1200000));
  const ask = (name, bytes, want) => {
    self.onmessage({ data: { name, want, pieces: true } });
    for (let at = 0; at < bytes.length; at += 65536) {
      self.onmessage({ data: { name, piece: bytes.slice(at, at + 65536) } });
    }
    self.onmessage({ data: { name } });
  };
  const from = posted.length;
  ask('lumpeko.data.gz', wire, [wire.length, sha256(wire), sha256(ours), ours.length]);
  ask('lumpeko.js.gz', theirs, [theirs.length, sha256(ours), sha256(ours), ours.length]);
  const ends = () => posted.slice(from).filter((m) => !m.unpacked);
  for (let i = 0; i < 2000 && ends().length < 2; i++) await new Promise((r) => setTimeout(r, 1));

  const runs = posted.slice(from).filter((m) => m.name === 'lumpeko.data.gz' && m.unpacked);
  const got = new Uint8Array(ours.length);
  let at = 0;
  for (const run of runs) {
    assert.equal(run.at, at);
    got.set(run.unpacked, run.at);
    at += run.unpacked.length;
  }
  assert.ok(runs.length >= 2, 'in runs, not at the end alone');
  assert.deepEqual(got, ours);
  assert.deepEqual(ends().map((m) => [m.name, m.bytes, m.error]).sort(),
    [['lumpeko.data.gz', null, undefined], ['lumpeko.js.gz', undefined, 'another release']]);
});
