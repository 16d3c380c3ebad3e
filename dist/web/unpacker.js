// The page's worker (loading.js): the game's files unpacked and checked
// on a thread of their own, piece by piece as the page hands them over,
// so that the page's thread is free when the last byte comes. Each file
// comes as {name, want}, its pieces as {name, piece}, its end as {name};
// the answer is {name, bytes} (unpacked, this release's) or {name, error}.
import { unpack } from './loading.js';

const files = new Map();

self.onmessage = (e) => {
  const { name, want, piece } = e.data;
  if (want) {
    const body = new ReadableStream({ start: (c) => { files.set(name, c); } });
    unpack(body, want).then((bytes) => self.postMessage({ name, bytes }, [bytes.buffer]),
      (error) => self.postMessage({ name, error: error.message }));
  } else if (piece) {
    files.get(name).enqueue(piece);
  } else {
    files.get(name).close();
    files.delete(name);
  }
};
