// Lumpeko's service worker: keeps one release of the game, whole, so that
// a second visit starts from it at once and with no network at all.
//
// tools/web.sh fills in the release, the names its cache and files are
// kept by, the page's own files (its style and modules) and, for the
// game's three big files, their size and the SHA-256 of their bytes,
// gzipped and unpacked (a server that compresses on its own hands the
// unpacked bytes over). A new release at the same address
// is a new worker: it fetches the new release whole into a cache of its
// own and only then takes over and drops the old cache, so a page never
// gets one release's files with another's.
'use strict';

var RELEASE = '@RELEASE@';
var GAME_FILES = @FILES@;
// The names a release is kept by, as the page's offline.js has them.
var CACHE_PREFIX = '@CACHE_PREFIX@';
var RELEASE_HEADER = '@RELEASE_HEADER@';
var CACHE = CACHE_PREFIX + RELEASE;
// The page's address (the folder) holds index.html.
var PAGE = './';
var SMALL_FILES = [PAGE].concat(@PAGE_FILES@, ['icon.png', 'manifest.webmanifest']);
// The one small file that names its release.
var RELEASE_FILE = 'release.js';

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

// unfilter(bytes, pictures, from, to): tools/web.sh puts the page's own
// (unfilter.js) in place of this line.
var unfilter = @UNFILTER@;

// The response, as this release has it, or an error. A game file goes in
// the cache unpacked (here, off the page's thread) and marked as this
// release's: the page reads it as it is, with nothing to check or unpack.
function checked(name, response) {
  if (!response.ok) throw new Error(name + ': ' + response.status);
  return response.clone().arrayBuffer().then(function (bytes) {
    var want = GAME_FILES[name];
    if (want) {
      // gzip, unless a server that compresses on its own unpacked it
      // already; then the pictures' rows as they were (unfilter below),
      // and only then the check, of the very bytes the game reads.
      var head = new Uint8Array(bytes, 0, Math.min(2, bytes.byteLength));
      var unpacked = head[0] === 0x1f && head[1] === 0x8b ?
        new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer() :
        Promise.resolve(bytes);
      return unpacked.catch(function () {
        return new ArrayBuffer(0);
      }).then(function (unpacked) {
        var out = new Uint8Array(unpacked);
        unfilter(out, want[4] || [], 0, out.length);
        return crypto.subtle.digest('SHA-256', out).then(hex).then(function (sum) {
          if (sum !== want[2]) throw new Error(name + ' is of another release');
          return new Response(out, {
            headers: { 'Content-Type': 'application/octet-stream', [RELEASE_HEADER]: RELEASE },
          });
        });
      });
    }
    if (name === RELEASE_FILE && new TextDecoder().decode(bytes).indexOf(RELEASE) < 0)
      throw new Error('the page is of another release');
    return response;
  });
}

// What the page already put in the cache on its first visit is not
// fetched again.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(Object.keys(GAME_FILES).concat(SMALL_FILES).map(function (name) {
      return cache.match(name).then(function (kept) {
        if (kept) return null;
        return fetch(name, { cache: 'no-cache' }).then(function (response) {
          return checked(name, response);
        }).then(function (response) {
          return cache.put(name, response);
        });
      });
    }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(CACHE_PREFIX) === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The release's own files from the cache; anything else of this site from
// the network, kept for the next time it is offline.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The page, however it is asked for (a portal may add a query)
  var path = url.origin + url.pathname;
  var page = path === self.registration.scope || path === self.registration.scope + 'index.html';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(page ? PAGE : request, { ignoreSearch: page }).then(function (kept) {
      if (kept) return kept;
      return fetch(request).then(function (response) {
        if (response.ok && response.type === 'basic' && !page)
          cache.put(request, response.clone());
        return response;
      });
    });
  }));
});
