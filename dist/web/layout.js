// Where the game's frame and the touch controls go in a window. layout()
// is the rule and touches no DOM; fit() puts the page that way.

// The game's own frame, in pixels.
export const WIDTH = 1024;
export const HEIGHT = 600;

// The frame fills a window of W x H CSS pixels as far as its proportions,
// and the touch controls when there are any, allow. Returns the frame's
// size and whether it is larger than its pixels (up); with touch also its
// place, the controls' arrangement (how), their size and gap, and where
// each one goes, by its key: {up: [x, y], ...}.
export function layout(W, H, touch) {
  const controls = touch ? placeControls(W, H) : { box: [0, 0, W, H] };
  const box = controls.box;
  const scale = Math.min(box[2] / WIDTH, box[3] / HEIGHT);
  const w = Math.floor(WIDTH * scale), h = Math.floor(HEIGHT * scale);
  const frame = { width: w, height: h, left: null, top: null };
  if (touch) {
    frame.left = box[0] + Math.floor((box[2] - w) / 2);
    frame.top = box[1] + Math.floor((box[3] - h) / 2);
  }
  return Object.assign({ frame: frame, up: scale > 1 }, controls);
}

// Two groups of three, one for each thumb: the throw and the swear on the
// left, the beer and the whisk on the right, the sound and the start
// beside them. Either in columns beside the frame, or under it in rows or
// columns: whichever leaves the frame largest. box is what is left for
// the frame, [x, y, width, height].
function placeControls(W, H) {
  let g = Math.max(8, Math.round(Math.min(W, H) * 0.025));
  let best = null;
  for (let s = Math.min(96, Math.max(56, Math.round(Math.min(W, H) * 0.2))); !best && s >= 48; s -= 8) {
    const side = s + 2 * g, column = 3 * s + 4 * g;
    for (const [how, x, y, w, h, fits] of [['sides', side, 0, W - 2 * side, H, H >= column],
                                           ['rows', 0, 0, W, H - side, W >= 2 * column],
                                           ['columns', 0, 0, W, H - column, true]]) {
      const scale = Math.min(w / WIDTH, h / HEIGHT);
      if (fits && scale > 0 && (!best || scale > best.scale))
        best = { how: how, box: [x, y, w, h], scale: scale, size: s, gap: g };
    }
  }
  if (!best) best = { how: 'columns', box: [0, 0, W, H], size: 48, gap: 0 };
  const s = best.size;
  g = best.gap;
  const step = s + g;
  const at = {};
  if (best.how === 'rows') {
    // From the edges in: the throw and the whisk under the thumbs
    ['up', 'down', 'm'].forEach((k, i) => { at[k] = [g + i * step, H - step]; });
    ['right', 'left', 'space'].forEach((k, i) => { at[k] = [W - (i + 1) * step, H - step]; });
  } else {
    // Top down: the sound and the start up high, the throw and the whisk
    // lowest
    const top = best.how === 'sides' ? g : H - 3 * step;
    for (const [left, right, y] of [['m', 'space', top], ['down', 'left', H - 2 * step], ['up', 'right', H - step]]) {
      at[left] = [g, y];
      at[right] = [W - step, y];
    }
  }
  return { how: best.how, box: best.box, size: s, gap: g, at: at };
}

// The page laid out for its window, with the touch controls or without.
export function fit(touch) {
  const frame = document.getElementById('frame');
  const pad = document.getElementById('pad');
  document.body.classList.toggle('touch', touch);
  pad.hidden = !touch;
  const l = layout(document.documentElement.clientWidth, document.documentElement.clientHeight, touch);
  if (touch) {
    for (const c of pad.querySelectorAll('[data-key]')) {
      const p = l.at[c.dataset.key];
      c.style.left = p[0] + 'px';
      c.style.top = p[1] + 'px';
      c.style.width = c.style.height = l.size + 'px';
      c.style.fontSize = Math.round(l.size * 0.15) + 'px';
    }
  }
  frame.style.width = l.frame.width + 'px';
  frame.style.height = l.frame.height + 'px';
  frame.style.left = touch ? l.frame.left + 'px' : '';
  frame.style.top = touch ? l.frame.top + 'px' : '';
  frame.classList.toggle('up', l.up);
}
