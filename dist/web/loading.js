// The game's code and data: read unpacked from the release's cache where
// an earlier visit kept them, or else fetched gzipped with a running total
// of the bytes that come over the wire, unpacked with the browser's own
// gzip and checked to be this page's release as they arrive, on a worker's
// thread (unpacker.js) where the browser gives one. The game's script runs
// and its WebAssembly compiles as soon as each is in, while the data still
// comes.
import { RELEASE_HEADER, kept } from './offline.js';
import { sha256 } from './sha256.js';
import { unfilter } from './unfilter.js';

// The files as release.js lists them: {name: [size, sha256 gzipped,
// sha256 unpacked, size unpacked, pictures filtered]}. progress(got, total) hears each piece
// that arrives. Gives {code, all}. code: once the game's script has run
// and its WebAssembly compiled, which come well before the data, {wasm,
// module, data, dataIn}: the code unpacked and compiled, and the bytes of
// the data, this release's once they have all come and been checked
// (dataIn resolves then), so that the game's runtime starts while the
// data still comes (game.js). all: once every file is in, the
// files unpacked by the files' order and keeper(), which puts the files
// the worker unpacked into the release's cache (or null: offline.js);
// fails with what the player should read, and code never comes then.
export function load(release, files, progress) {
  const names = Object.keys(files);
  const total = names.reduce((sum, name) => sum + files[name][0], 0);
  let got = 0;
  const arrived = (n) => {
    got += n;
    progress(Math.min(got, total), total);
  };
  // Made once a file comes over the network: a second visit needs none.
  let worker;
  const unpacker = () => {
    if (worker === undefined) worker = startWorker();
    return worker;
  };
  // The data goes straight into the bytes that the game's file system
  // keeps views of, piece by piece as it comes: the runtime starts long
  // before the data's last byte (game.js), and nothing is copied after it.
  const dataAt = names.indexOf('lumpeko.data.gz');
  const data = new Uint8Array(files[names[dataAt]][3]);
  const fetched = names.map((name, i) => fetchFile(name, release, files[name], arrived, unpacker,
    i === dataAt ? data : null));
  const script = fetched[names.indexOf('lumpeko.js.gz')].then(loadScript);
  const wasm = fetched[names.indexOf('lumpeko.wasm.gz')];
  const module = wasm.then((bytes) => WebAssembly.compile(bytes).catch((e) => {
    throw new Error('This browser cannot run the game\'s code: ' + e.message);
  }));
  const dataIn = fetched[dataAt];
  // Its failure is all's to tell.
  dataIn.catch(() => {});
  const all = (async () => {
    let unpacked;
    try {
      [unpacked] = await Promise.all([Promise.all(fetched), script, module]);
    } catch (e) {
      // Most likely a new release came to the server while this page was
      // loading: the page itself is the old one.
      if (e.message === 'another release') {
        if (reloadOnce('1')) return new Promise(() => {});
        throw new Error('Lumpeko was updated on the server while it loaded. Reload the page to start the new one.');
      }
      throw e;
    }
    // A page that a worker serves has its files kept already; elsewhere the
    // unpacking worker keeps them when asked (offline.js).
    const served = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (worker && served) worker.terminate();
    reloadOnce(null);
    return { files: unpacked, keeper: worker && !served ? () => keepThere(worker, release) : null };
  })();
  const code = Promise.all([wasm, module, script]).then(([bytes, compiled]) => (
    { wasm: bytes, module: compiled, data, dataIn }), () => new Promise(() => {}));
  return { code, all };
}

// A file unpacked, by unpacker()'s worker where the browser gives one;
// into, where given, the bytes of its size that it is unpacked into.
async function fetchFile(name, release, want, arrived, unpacker, into) {
  // Kept on an earlier visit: read straight from the cache, without the
  // worker in between. Only a page that a worker serves has one: a first
  // visit asks the server at once.
  const served = navigator.serviceWorker && navigator.serviceWorker.controller;
  const response = (served && await kept(release, name)) || await fetchOk(name);
  // What this release keeps (offline.js, sw.js) is unpacked and checked
  // already.
  if (response.headers.get(RELEASE_HEADER) === release) {
    const bytes = into ? await readInto(await bodyOf(response), into) : new Uint8Array(await response.arrayBuffer());
    arrived(want[0]);
    return bytes;
  }
  const body = await bodyOf(response);
  const worker = unpacker();
  return worker ? unpackThere(worker, name, body, want, arrived, into) : unpack(body, want, arrived, into);
}

// A response's bytes as a stream, where the browser gives none.
async function bodyOf(response) {
  return response.body || new Blob([await response.arrayBuffer()]).stream();
}

// A kept file's bytes from their stream, read into into; one that does
// not fit was not kept whole.
async function readInto(body, into) {
  const reader = body.getReader();
  let at = 0;
  for (;;) {
    const r = await reader.read();
    if (r.done) break;
    if (at + r.value.length <= into.length) into.set(r.value, at);
    at += r.value.length;
  }
  if (at !== into.length) throw new Error('another release');
  return into;
}

// The worker that unpacks and checks the files off the page's thread
// (unpacker.js), or null.
function startWorker() {
  try {
    const worker = new Worker(new URL('unpacker.js', import.meta.url), { type: 'module' });
    // One that cannot start answers no file: each says so.
    worker.addEventListener('error', () => worker.dispatchEvent(new MessageEvent('message', {
      data: { error: 'Lumpeko could not start its unpacking here. Reload the page to try again.' },
    })));
    return worker;
  } catch (e) {
    return null;
  }
}

// unpack() in the worker: the page only hands each piece over as it comes;
// into, where given, gets the bytes unpacked as they come back.
function unpackThere(worker, name, body, want, arrived, into) {
  const answer = new Promise((resolve, reject) => {
    const heard = (e) => {
      const m = e.data;
      if (m.name !== name && !(m.error && m.name === undefined)) return;
      if (m.unpacked) {
        into.set(m.unpacked, m.at);
        return;
      }
      worker.removeEventListener('message', heard);
      if (m.error) reject(new Error(m.error));
      else resolve(into || m.bytes);
    };
    worker.addEventListener('message', heard);
  });
  worker.postMessage({ name, want, pieces: !!into });
  const reader = body.getReader();
  // The pieces go over in batches of 64 KiB: a network's come by the
  // thousand, and each message costs more than the copy.
  let batch = new Uint8Array(1 << 16);
  let held = 0;
  const send = () => {
    const piece = batch.subarray(0, held);
    worker.postMessage({ name, piece }, [batch.buffer]);
    batch = new Uint8Array(1 << 16);
    held = 0;
  };
  const pump = async () => {
    for (;;) {
      const r = await reader.read();
      if (r.done) break;
      arrived(r.value.length);
      for (let at = 0; at < r.value.length;) {
        const n = Math.min(batch.length - held, r.value.length - at);
        batch.set(r.value.subarray(at, at + n), held);
        held += n;
        at += n;
        if (held === batch.length) send();
      }
    }
    if (held) send();
    worker.postMessage({ name });
  };
  return Promise.all([answer, pump()]).then(([bytes]) => bytes);
}

// The files the worker unpacked, put into the release's cache: gives
// their names, or none where it could not. The
// worker stays, idle: WebKit loses what a worker put in a cache when the
// page ends it.
function keepThere(worker, release) {
  return new Promise((resolve) => {
    const heard = (e) => {
      const m = e.data;
      if (!m.kept && !m.error) return;
      worker.removeEventListener('message', heard);
      resolve(m.kept || []);
    };
    worker.addEventListener('message', heard);
    worker.postMessage({ keep: release });
  });
}

// The server's answer for a file, or what the player should read.
async function fetchOk(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (e) {
    throw new Error('Lumpeko could not load ' + name + ': the server did not answer. ' +
                    'Reload the page to try again.');
  }
  if (!response.ok) {
    throw new Error('Lumpeko could not load ' + name + ' (' + response.status + ' ' + response.statusText +
                    '): the game\'s folder on the server is not complete.');
  }
  return response;
}

function join(parts) {
  const bytes = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  parts.reduce((at, part) => { bytes.set(part, at); return at + part.length; }, 0);
  return bytes;
}

// A file of this release from a stream of its bytes as they arrive
// (arrived(n) hears each piece), unpacked meanwhile unless a server that
// compresses on its own has unpacked it already, straight into one buffer
// of its size (out, or a new one), its pictures' rows undone as they come
// (unfilter.js); done(from, to) hears each run of bytes of out that is
// unpacked and undone. Another release's file (the game was updated on
// the server meanwhile) would not fit this page: the bytes it gives must
// have the SHA-256 of want, [size, sha256 gzipped, sha256 unpacked, size
// unpacked, pictures filtered], which is taken piece by piece. Gives the
// bytes unpacked.
export async function unpack(body, want, arrived = () => {}, out = null, done = () => {}) {
  const sum = sha256();
  const pictures = want[4] || [];
  const reader = body.getReader();
  out = out || new Uint8Array(want[3]);
  let at = 0;
  // Another release's bytes may not fit: the size and the sum refuse them.
  const put = (bytes) => {
    if (at + bytes.length <= out.length) {
      out.set(bytes, at);
      unfilter(out, pictures, at, at + bytes.length);
      sum.update(out.subarray(at, at + bytes.length));
      done(at, at + bytes.length);
    }
    at += bytes.length;
  };
  let head = [];
  let writer = null;
  let unpacking = null;
  for (;;) {
    const r = await reader.read();
    if (r.done) break;
    arrived(r.value.length);
    if (writer) {
      writer.write(r.value).catch(() => {});
    } else if (!head) {
      put(r.value);
    } else {
      // gzip or not, from the first two bytes
      head.push(r.value);
      const start = join(head);
      if (start.length < 2) continue;
      head = null;
      if (start[0] !== 0x1f || start[1] !== 0x8b) {
        put(start);
        continue;
      }
      const gunzip = new DecompressionStream('gzip');
      writer = gunzip.writable.getWriter();
      unpacking = drain(gunzip.readable, put);
      // Its failure comes with the output's.
      unpacking.catch(() => {});
      writer.write(start).catch(() => {});
    }
  }
  if (head) put(join(head));
  if (writer) writer.close().catch(() => {});
  // A file cut short or not gzip after all is another release's too.
  if (unpacking) await unpacking.catch(() => {});
  if (at !== out.length || sum.hex() !== want[2]) throw new Error('another release');
  return out;
}

// Every piece of a stream to put(bytes).
async function drain(stream, put) {
  const reader = stream.getReader();
  for (;;) {
    const r = await reader.read();
    if (r.done) return;
    put(r.value);
  }
}

function loadScript(bytes) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    const notOurs = () => reject(new Error('lumpeko.js is not the game\'s script.'));
    script.onload = () => (typeof window.Lumpeko === 'function' ? resolve() : notOurs());
    script.onerror = notOurs;
    document.body.appendChild(script);
  });
}

// Reloads the page unless it has just done so (true: it does); null
// forgets that it did.
function reloadOnce(mark) {
  try {
    if (mark === null) return sessionStorage.removeItem('lumpeko-reloaded');
    if (sessionStorage.getItem('lumpeko-reloaded')) return false;
    sessionStorage.setItem('lumpeko-reloaded', mark);
  } catch (e) {
    return false;
  }
  location.reload();
  return true;
}
