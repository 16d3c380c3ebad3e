// The page's own start: it lays the page out, listens for the player, and
// loads and starts the game, saying how far it got. Each concern is a
// module of its own: layout.js, input.js, loading.js, offline.js, game.js;
// release.js is what tools/web.sh fills in.
import { RELEASE, FILES } from './release.js';
import { fit } from './layout.js';
import { listen } from './input.js';
import { load } from './loading.js';
import { keep } from './offline.js';
import { life } from './game.js';

const status = document.getElementById('status');
const statusText = document.getElementById('status-text');
const progress = document.getElementById('progress');

function say(text, withProgress) {
  statusText.textContent = text;
  progress.hidden = !withProgress;
  status.hidden = false;
}

function fail(text) {
  say(text, false);
  document.body.dataset.error = text;
}

// Touch controls on touch screens, and from the first touch where the
// browser did not say it has one.
const touchUi = navigator.maxTouchPoints > 0 || !!(window.matchMedia && matchMedia('(any-pointer: coarse)').matches);
const game = life(fail);
const input = listen(game, touchUi, () => fit(true));
window.addEventListener('resize', () => fit(input.touchUi()));
fit(touchUi);

// needs.js has said what this browser lacks.
if (!document.body.dataset.error) {
  window.lumpekoRelease = RELEASE;
  say('Loading Lumpeko\u2026', true);
  load(RELEASE, FILES, (got, total) => {
    if (document.body.dataset.error) return;
    progress.value = got / total;
    say('Loading Lumpeko\u2026 ' + (got / 1e6).toFixed(1) + ' of ' + (total / 1e6).toFixed(1) + ' MB', true);
  }).then((code) => {
    // Kept once the title shows: the cache takes its time from the page's
    // thread, and the game's start comes first.
    game.begin(code, input, () => keep(RELEASE, Object.keys(FILES), code.files, code.fresh));
  }).catch((e) => {
    fail(e.message);
  });
}
