// The page's own start: it loads the game's files, meanwhile lays the page
// out and listens for the player, says how far it got, and starts the
// game. Each concern is a module of its own: input.js, loading.js,
// offline.js, game.js, replays.js; release.js is what tools/web.sh fills
// in. layout.js, a plain script, has laid the page out before it showed.
import { RELEASE, FILES, LARGEST_REPLAY } from './release.js';
import { load } from './loading.js';
import { keep } from './offline.js';

const status = document.getElementById('status');
const statusText = document.getElementById('status-text');
const progress = document.getElementById('progress');
// What a screen reader says: the note's text moves with every piece, this
// only at a few steps of the load, and at what went wrong.
const said = document.getElementById('said');

function say(text, withProgress) {
  statusText.textContent = text;
  said.textContent = text;
  progress.hidden = !withProgress;
  status.hidden = false;
}

function fail(text) {
  say(text, false);
  document.body.dataset.error = text;
}

// The game's files first, unless needs.js has said what this browser
// lacks.
let loading = null;
if (!document.body.dataset.error) {
  window.lumpekoRelease = RELEASE;
  say('Loading Lumpeko\u2026', true);
  // The pieces come by the hundred: the text follows them once a frame.
  let got = 0;
  let drawing = false;
  let step = 0;
  const show = (total) => {
    drawing = false;
    if (document.body.dataset.error) return;
    progress.value = got / total;
    statusText.textContent = 'Loading Lumpeko\u2026 ' + (got / 1e6).toFixed(1) + ' of ' + (total / 1e6).toFixed(1) +
      ' MB';
    // Halfway, and all in.
    const now = got >= total ? 2 : got * 2 >= total ? 1 : 0;
    if (now > step) said.textContent = now === 2 ? 'Lumpeko is loaded: the game starts.' : 'Lumpeko is half loaded.';
    step = Math.max(step, now);
  };
  loading = load(RELEASE, FILES, (n, total) => {
    got = n;
    if (!drawing) requestAnimationFrame(() => show(total));
    drawing = true;
  });
  loading.all.catch((e) => fail(e.message));
}

// The page's other modules come while the game's files do: asked for with
// the page, they took the requests a server answers at once (six, on
// HTTP/1.1) and the game's files waited a round trip.
const [{ listen }, { life }, { offer }] = await Promise.all([
  import('./input.js'), import('./game.js'), import('./replays.js')]);

// Touch controls on touch screens (layout.js has shown them already), and
// from the first touch where the browser did not say it has one.
const page = window.lumpekoLayout;
const game = life(fail);
const input = listen(game, page.touchUi(), () => page.fit(true));
offer(game, LARGEST_REPLAY);

// The game's runtime starts with its code, while the data still comes.
// Kept once the title shows: a release that did not start is not kept,
// and the game's start comes first.
if (loading) {
  loading.code.then((code) => game.begin(code, input, () => loading.all.then(
    ({ files, keeper }) => keep(RELEASE, Object.keys(FILES), files, keeper), () => {})));
}
