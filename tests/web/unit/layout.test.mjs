// Where the frame and the touch controls go: the sizes of phones and
// tablets the browser test shows, and the rules for any window.
import assert from 'node:assert/strict';
import test from 'node:test';

import { readFileSync } from 'node:fs';
import vm from 'node:vm';

// layout.js is a plain script of the page's head: run here as one, it
// hands its rule to the module object it finds.
const page = { exports: {} };
vm.runInThisContext('(function (module) {' + readFileSync(new URL('../../../dist/web/layout.js', import.meta.url),
  'utf8') + '\n})')(page);
const { layout, WIDTH, HEIGHT } = page.exports;

const KEYS = ['up', 'down', 'left', 'right', 'space', 'm'];

// The frame [left, top, width, height], the controls' arrangement and size,
// as they were measured in Chromium's mobile emulation for release 1.3.0.
const SCREENS = [
  [390, 844, [0, 171, 390, 228], 'columns', 78],
  [844, 390, [98, 5, 648, 379], 'sides', 78],
  [360, 640, [0, 89, 360, 210], 'columns', 72],
  [640, 360, [90, 0, 460, 270], 'rows', 72],
  [768, 1024, [0, 220, 768, 450], 'rows', 96],
  [1024, 768, [0, 17, 1024, 600], 'rows', 96],
  [820, 1180, [0, 281, 820, 480], 'rows', 96],
  [1180, 820, [8, 0, 1163, 682], 'rows', 96],
];

const box = (l) => [l.frame.left, l.frame.top, l.frame.width, l.frame.height];
const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

// What any touch layout must be: six controls of at least 48 px on the
// screen, none over the frame or another, and the frame in its
// proportions; and on the phones and tablets, as large as the controls
// leave room for (on a small, nearly square window the gaps beside the
// controls are worth more than 4% of the frame).
function check(W, H, largest) {
  const l = layout(W, H, true);
  const at = `${W}x${H}`;
  const frame = box(l);
  const inside = (r) => r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= W && r[1] + r[3] <= H;
  assert.deepEqual(Object.keys(l.at).sort(), [...KEYS].sort(), at);
  assert.ok(inside(frame), `${at}: the frame ${frame} leaves the screen`);
  assert.ok(Math.abs(frame[2] * HEIGHT / WIDTH - frame[3]) <= 1, `${at}: the frame ${frame} is not 1024:600`);
  assert.ok(l.size >= 48, `${at}: controls of ${l.size} px`);
  const controls = KEYS.map((k) => [...l.at[k], l.size, l.size]);
  controls.forEach((r, i) => {
    assert.ok(inside(r), `${at}: ${KEYS[i]} at ${r} leaves the screen`);
    assert.ok(!overlap(r, frame), `${at}: ${KEYS[i]} at ${r} covers the frame ${frame}`);
    controls.forEach((q, j) => assert.ok(i === j || !overlap(r, q), `${at}: ${KEYS[i]} and ${KEYS[j]} overlap`));
  });
  const grown = [frame[0] - frame[2] * 0.02, frame[1] - frame[3] * 0.02, frame[2] * 1.04, frame[3] * 1.04];
  if (largest)
    assert.ok(!inside(grown) || controls.some((r) => overlap(grown, r)), `${at}: the frame is only ${frame}`);
}

test('phones and tablets, upright and on their side', () => {
  for (const [W, H, frame, how, size] of SCREENS) {
    const l = layout(W, H, true);
    assert.deepEqual([box(l), l.how, l.size], [frame, how, size], `${W}x${H}`);
    check(W, H, true);
  }
});

test('any window from a small phone to a large screen', () => {
  for (let W = 320; W <= 2000; W += 23) {
    for (let H = 320; H <= 2000; H += 29) check(W, H, false);
  }
});

test('the thumbs: throw and swear on the left, beer and whisk on the right, throw and whisk lowest', () => {
  for (const [W, H] of SCREENS) {
    const at = layout(W, H, true).at;
    for (const k of ['up', 'down', 'm']) assert.ok(at[k][0] < W / 2, `${W}x${H}: ${k} on the left`);
    for (const k of ['right', 'left', 'space']) assert.ok(at[k][0] > W / 2, `${W}x${H}: ${k} on the right`);
    assert.equal(at.up[1], Math.max(...KEYS.map((k) => at[k][1])), `${W}x${H}: throw lowest`);
    assert.equal(at.right[1], at.up[1], `${W}x${H}: whisk lowest`);
  }
});

test('without touch the frame fills the window, sharp when larger than its pixels', () => {
  for (const [W, H, width, height, up] of [[1024, 600, 1024, 600, false], [1280, 800, 1280, 750, true],
                                           [800, 480, 800, 468, false], [1400, 600, 1024, 600, false],
                                           [2048, 1200, 2048, 1200, true]]) {
    const l = layout(W, H, false);
    assert.deepEqual([l.frame.width, l.frame.height, l.up, l.at], [width, height, up, undefined], `${W}x${H}`);
  }
});
