// The page's worker (loading.js): the game's files unpacked and checked
// on a thread of their own, piece by piece as the page hands them over,
// so that the page's thread is free when the last byte comes. Each file
// comes as {name, want}, its pieces as {name, piece}, its end as {name};
// the answer is {name, bytes} (unpacked, this release's) or {name, error}.
// A file asked for with pieces: true comes back as it is unpacked, each
// run as {name, at, unpacked}, and its answer is {name, bytes: null}: the
// page's copy goes on while the rest comes, not after the last byte.
// Once the game's title shows, {keep: release} puts the files it checked
// into that release's cache, as offline.js keeps them, and answers
// {kept: [names]}: the cache's copy of 8 MB is made here, not on the
// page's thread.
import { unpack } from './loading.js';
import { cacheOf, keptFile } from './offline.js';

const files = new Map();
// The runs a file asked for in pieces goes back in: a few milliseconds of
// a phone's copying each.
const PIECE = 1 << 19;
// What the page was given, as blobs: kept only if the page asks.
const checked = new Map();

self.onmessage = (e) => {
  const { name, want, pieces, piece, keep } = e.data;
  if (keep) {
    keepChecked(keep).then((kept) => self.postMessage({ kept }),
      (error) => self.postMessage({ kept: [], error: error.message }));
  } else if (want) {
    const body = new ReadableStream({ start: (c) => { files.set(name, c); } });
    const out = pieces ? new Uint8Array(want[3]) : null;
    let sent = 0;
    const send = (to) => {
      const unpacked = out.slice(sent, to);
      self.postMessage({ name, at: sent, unpacked }, [unpacked.buffer]);
      sent = to;
    };
    const done = (from, to) => {
      if (pieces && to - sent >= PIECE) send(to);
    };
    unpack(body, want, undefined, out, done).then((bytes) => {
      checked.set(name, new Blob([bytes]));
      if (pieces) {
        if (sent < bytes.length) send(bytes.length);
        self.postMessage({ name, bytes: null });
      } else {
        self.postMessage({ name, bytes }, [bytes.buffer]);
      }
    }, (error) => self.postMessage({ name, error: error.message }));
  } else if (piece) {
    files.get(name).enqueue(piece);
  } else {
    files.get(name).close();
    files.delete(name);
  }
};

async function keepChecked(release) {
  const names = [...checked.keys()];
  const kept = await caches.open(cacheOf(release));
  await Promise.all(names.map((name) => kept.put(name, keptFile(checked.get(name), release))));
  checked.clear();
  return names;
}
