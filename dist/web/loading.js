// The game's code and data: fetched gzipped, with a running total of the
// bytes that come over the wire, checked to be this page's release,
// unpacked with the browser's own gzip, and the game's script started.

// The files as release.js lists them: {name: [size, sha256 gzipped,
// sha256 unpacked]}. progress(got, total) hears each piece that arrives.
// Gives the bytes as they came over the wire, by the files' order, and the
// code and data unpacked; fails with what the player should read.
export async function load(files, progress) {
  const names = Object.keys(files);
  const loaded = names.map(() => 0);
  const total = names.reduce((sum, name) => sum + files[name][0], 0);
  const arrived = (i, n) => {
    loaded[i] += n;
    progress(Math.min(loaded.reduce((a, b) => a + b, 0), total), total);
  };
  let got;
  try {
    got = await Promise.all(names.map(async (name, i) => {
      const wire = await fetchFile(name, (n) => arrived(i, n));
      return [wire, await unpack(name, wire, files[name])];
    }));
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
  names.forEach((name, i) => { unpacked[name] = got[i][1]; });
  await loadScript(unpacked['lumpeko.js.gz']);
  if (typeof window.Lumpeko !== 'function') throw new Error('lumpeko.js is not the game\'s script.');
  return { wire: got.map((g) => g[0]), wasm: unpacked['lumpeko.wasm.gz'], data: unpacked['lumpeko.data.gz'] };
}

// The bytes of a file, counted as they arrive.
async function fetchFile(name, arrived) {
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
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const r = await reader.read();
    if (r.done) break;
    parts.push(r.value);
    length += r.value.length;
    arrived(r.value.length);
  }
  const bytes = new Uint8Array(length);
  parts.reduce((at, part) => { bytes.set(part, at); return at + part.length; }, 0);
  return bytes;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => (b < 16 ? '0' : '') + b.toString(16)).join('');
}

// A file of this release, unpacked: want is [size, sha256 gzipped, sha256
// unpacked]. A server that compresses on its own has unpacked it already.
// Another release's file (the game was updated on the server meanwhile)
// would not fit this page. Without crypto.subtle (plain http to another
// host) nothing is checked.
export async function unpack(name, wire, want) {
  const subtle = globalThis.crypto && globalThis.crypto.subtle;
  const sum = subtle ? hex(await subtle.digest('SHA-256', wire)) : null;
  if (sum && sum !== want[1] && sum !== want[2]) throw new Error('another release');
  if (wire[0] !== 0x1f || wire[1] !== 0x8b) return wire;
  const unpacked = new Blob([wire]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(unpacked).arrayBuffer());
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
