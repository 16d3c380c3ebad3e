// The game's code and data: read unpacked from the release's cache where
// an earlier visit kept them, or else fetched gzipped with a running total
// of the bytes that come over the wire, unpacked with the browser's own
// gzip as they arrive, checked to be this page's release, and the game's
// script started.
import { kept } from './offline.js';

// The files as release.js lists them: {name: [size, sha256 gzipped,
// sha256 unpacked]}. progress(got, total) hears each piece that arrives.
// Gives the files unpacked, by the files' order, and the code and data;
// fails with what the player should read.
export async function load(release, files, progress) {
  const names = Object.keys(files);
  const loaded = names.map(() => 0);
  const total = names.reduce((sum, name) => sum + files[name][0], 0);
  const arrived = (i, n) => {
    loaded[i] += n;
    progress(Math.min(loaded.reduce((a, b) => a + b, 0), total), total);
  };
  let got;
  try {
    got = await Promise.all(names.map((name, i) => fetchFile(name, release, files[name], (n) => arrived(i, n))));
  } catch (e) {
    // Most likely a new release came to the server while this page was
    // loading: the page itself is the old one.
    if (e.message === 'another release') {
      if (reloadOnce('1')) return new Promise(() => {});
      throw new Error('Lumpeko was updated on the server while it loaded. Reload the page to start the new one.');
    }
    throw e;
  }
  reloadOnce(null);
  const unpacked = {};
  names.forEach((name, i) => { unpacked[name] = got[i]; });
  await loadScript(unpacked['lumpeko.js.gz']);
  if (typeof window.Lumpeko !== 'function') throw new Error('lumpeko.js is not the game\'s script.');
  return {
    files: got,
    wasm: unpacked['lumpeko.wasm.gz'],
    data: unpacked['lumpeko.data.gz'],
  };
}

// A file unpacked.
async function fetchFile(name, release, want, arrived) {
  // Kept on an earlier visit: read straight from the cache, without the
  // worker in between. Only a page that a worker serves has one: a first
  // visit asks the server at once.
  const served = navigator.serviceWorker && navigator.serviceWorker.controller;
  const response = (served && await kept(release, name)) || await fetchOk(name);
  // What this release keeps (offline.js, sw.js) is unpacked and checked
  // already.
  if (response.headers.get('Lumpeko-Release') === release) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    arrived(want[0]);
    return bytes;
  }
  const body = response.body || new Blob([await response.arrayBuffer()]).stream();
  return unpack(body, want, arrived);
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

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => (b < 16 ? '0' : '') + b.toString(16)).join('');
}

function join(parts) {
  const bytes = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  parts.reduce((at, part) => { bytes.set(part, at); return at + part.length; }, 0);
  return bytes;
}

// A file of this release from a stream of its bytes as they arrive
// (arrived(n) hears each piece), unpacked meanwhile unless a server that
// compresses on its own has unpacked it already. Another release's file
// (the game was updated on the server meanwhile) would not fit this page:
// its bytes must have one of the SHA-256 sums of want, [size, sha256
// gzipped, sha256 unpacked]. Without crypto.subtle (plain http to another
// host) nothing is checked. Gives the bytes unpacked.
export async function unpack(body, want, arrived = () => {}) {
  const subtle = globalThis.crypto && globalThis.crypto.subtle;
  const reader = body.getReader();
  const wire = [];
  let head = [];
  let writer = null;
  let unpacked = null;
  for (;;) {
    const r = await reader.read();
    if (r.done) break;
    arrived(r.value.length);
    if (subtle) wire.push(r.value);
    if (head) {
      // gzip or not, from the first two bytes
      head.push(r.value);
      const start = join(head);
      if (start.length < 2) continue;
      head = null;
      if (start[0] !== 0x1f || start[1] !== 0x8b) {
        unpacked = [start];
        continue;
      }
      const gunzip = new DecompressionStream('gzip');
      writer = gunzip.writable.getWriter();
      unpacked = new Response(gunzip.readable).arrayBuffer();
      // Its failure comes with the output's.
      unpacked.catch(() => {});
      writer.write(start).catch(() => {});
    } else if (writer) {
      writer.write(r.value).catch(() => {});
    } else {
      unpacked.push(r.value);
    }
  }
  if (head) unpacked = [join(head)];
  if (writer) writer.close().catch(() => {});
  if (subtle) {
    const sum = hex(await subtle.digest('SHA-256', join(wire)));
    if (sum !== want[1] && sum !== want[2]) throw new Error('another release');
  }
  return writer ? new Uint8Array(await unpacked) : join(unpacked);
}

function loadScript(bytes) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    script.onload = resolve;
    script.onerror = () => { reject(new Error('lumpeko.js is not the game\'s script.')); };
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
