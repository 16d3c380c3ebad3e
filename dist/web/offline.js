// Offline and at once the next time: on a first visit the page keeps what
// it fetched in the release's cache, and the service worker (sw.js) adds
// the rest and serves it all from then on. Only where the browser offers
// them: a secure address (https, or this computer), not a portal's frame
// that keeps the storage from it.

// A release is kept in the cache CACHE_PREFIX + release, and each game
// file kept there carries its release in the header RELEASE_HEADER. The
// service worker, a plain script, has these two lines from tools/web.sh.
export const CACHE_PREFIX = 'lumpeko-';
export const RELEASE_HEADER = 'Lumpeko-Release';

// The cache a release is kept in, and a game file as it is kept there:
// by the page, and by its unpacking worker.
export const cacheOf = (release) => CACHE_PREFIX + release;
export function keptFile(bytes, release) {
  return new Response(bytes, { headers: { 'Content-Type': 'application/octet-stream', [RELEASE_HEADER]: release } });
}

// names: the game's files, files: their bytes unpacked and checked to be
// this release's, as the worker keeps them (sw.js): a second visit reads
// them with neither gzip nor hashing. keeper(), where the page has one
// (loading.js), puts those its unpacking worker holds there from the
// worker's thread and gives their names; the page puts the rest.
// Where a worker serves the page already, it keeps them itself.
export function keep(release, names, files, keeper) {
  if (!navigator.serviceWorker || !window.caches) return;
  const put = navigator.serviceWorker.controller ? Promise.resolve() :
    (keeper ? keeper() : Promise.resolve([])).then((done) => {
      const rest = names.filter((name) => !done.includes(name));
      if (!rest.length) return;
      return caches.open(cacheOf(release)).then((kept) => Promise.all(rest.map((name) =>
        kept.put(name, keptFile(files[names.indexOf(name)], release)))));
    });
  put.then(() => navigator.serviceWorker.register('sw.js')).catch((e) => {
    console.warn('Lumpeko will not be kept for offline play: ' + e.message);
  });
}

// The response of a game file of this release kept on an earlier visit,
// or null: the cache holds only files checked to be the release's.
export async function kept(release, name) {
  try {
    if (!window.caches) return null;
    return (await caches.match(name, { cacheName: cacheOf(release) })) || null;
  } catch (e) {
    // No storage here (a portal's frame may keep it from the page)
    return null;
  }
}

// A new release on the server: the browser looks for one only while the
// page leaves it time, which the running game does not. Asked at the end
// of a game.
export function askForUpdate() {
  if (!navigator.serviceWorker || !navigator.serviceWorker.controller) return;
  navigator.serviceWorker.getRegistration().then((registration) => {
    if (registration) return registration.update();
  }).catch(() => {});
}
