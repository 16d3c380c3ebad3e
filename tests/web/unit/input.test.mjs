// Keys from fingers and gamepads: what reaches the game as each holder
// takes and lets go.
import assert from 'node:assert/strict';
import test from 'node:test';

import { holders, fingers, padKeys } from '../../../dist/web/input.js';

// The keys as the game hears them, ['up', true] for each press, and fingers
// on them; title: whether a tap on the picture is Start.
function hands(title = false) {
  const heard = [];
  const keys = holders((key, down) => heard.push([key, down]));
  const touches = fingers(keys.hold, () => title);
  // What happened to some pointers at once (as one touch event changes
  // several fingers): down, move, up or cancel, each pointer as [id,
  // where], and the ids of the pointers still down.
  const pointers = (type, changed, down) => changed.forEach(([id, on]) => touches.pointer(type, id, on, down));
  return { heard, keys, touches, pointers };
}

test('two fingers on one control: it lets go with the last', () => {
  const h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[2, 'up']], [1, 2]);
  h.pointers('up', [[1, '']], [2]);
  assert.deepEqual(h.heard, [['up', true]]);
  h.pointers('up', [[2, '']], []);
  assert.deepEqual(h.heard, [['up', true], ['up', false]]);
});

test('other fingers, on a control or on the picture, neither press nor release what one holds', () => {
  const h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[2, 'down']], [1, 2]);
  h.pointers('down', [[3, 'picture']], [1, 2, 3]);
  h.pointers('up', [[2, ''], [3, '']], [1]);
  assert.deepEqual(h.heard, [['up', true], ['down', true], ['down', false]]);
});

test('a finger that slides off its control releases it, and does not press what it slides onto', () => {
  for (const onto of ['picture', 'down', '']) {
    const h = hands();
    h.pointers('down', [[1, 'up']], [1]);
    h.pointers('move', [[1, 'up']], [1]);
    h.pointers('move', [[1, onto]], [1]);
    h.pointers('move', [[1, 'up']], [1]);
    h.pointers('up', [[1, 'up']], []);
    assert.deepEqual(h.heard, [['up', true], ['up', false]], onto);
  }
});

test('a tap on the picture is Start on the title and at the end, nothing in the round; it may slide', () => {
  for (const title of [true, false]) {
    const h = hands(title);
    h.pointers('down', [[1, 'picture']], [1]);
    h.pointers('move', [[1, 'up']], [1]);
    const held = title ? [['space', true]] : [];
    assert.deepEqual(h.heard, held, `title ${title}`);
    h.pointers('up', [[1, 'up']], []);
    assert.deepEqual(h.heard, title ? [...held, ['space', false]] : [], `title ${title}`);
  }
});

test('a cancelled touch lets go of what it held', () => {
  const h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[2, 'right']], [1, 2]);
  h.pointers('cancel', [[1, ''], [2, '']], []);
  assert.deepEqual(h.heard, [['up', true], ['right', true], ['up', false], ['right', false]]);
});

test('a finger whose end never came lets go at the next touch', () => {
  // Gone from the fingers still down.
  let h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[2, 'left']], [2]);
  assert.deepEqual(h.heard, [['up', true], ['left', true], ['up', false]]);
  // Its id back on another control; on the same one it holds on.
  h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[1, 'up']], [1]);
  h.pointers('down', [[1, 'down']], [1]);
  assert.deepEqual(h.heard, [['up', true], ['up', false], ['down', true]]);
});

test('everything let go at once, as when the page is hidden', () => {
  const h = hands();
  h.pointers('down', [[1, 'up']], [1]);
  h.keys.hold('up', 'pad0', true);
  h.keys.hold('m', 'pad0', true);
  h.keys.releaseAll();
  h.touches.forget();
  assert.deepEqual(h.heard, [['up', true], ['m', true], ['up', false], ['m', false]]);
  h.pointers('up', [[1, '']], []);
  assert.equal(h.heard.length, 4);
});

test('a gamepad button held into a new game counts once it has let go', () => {
  const h = hands();
  h.keys.hold('space', 'pad0', true);
  h.keys.hold('up', 'pad1', true);
  h.pointers('down', [[1, 'down']], [1]);
  h.keys.restart();
  h.touches.forget();
  h.heard.length = 0;
  // Still held, read again each animation frame: nothing for the new game.
  h.keys.hold('space', 'pad0', true);
  h.keys.hold('up', 'pad1', true);
  assert.deepEqual(h.heard, []);
  // Another holder is not spent; the button let go and pressed again counts.
  h.keys.hold('up', 'touch2', true);
  h.keys.hold('space', 'pad0', false);
  h.keys.hold('space', 'pad0', true);
  assert.deepEqual(h.heard, [['up', true], ['space', true]]);
});

// A gamepad of the standard mapping: pressed buttons, the left stick.
const pad = (pressed = [], x = 0, y = 0, connected = true) => ({
  connected,
  axes: [x, y, 0, 0],
  buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i) })),
});
const held = (p) => Object.entries(padKeys(p)).filter(([, v]) => v).map(([k]) => k).sort();

test('a gamepad: the d-pad and the stick are the arrows, A and Start are Space, Back is M', () => {
  for (const [buttons, keys] of [[[12], ['up']], [[13], ['down']], [[14], ['left']], [[15], ['right']],
                                 [[0], ['space']], [[9], ['space']], [[8], ['m']], [[12, 15], ['right', 'up']],
                                 [[1, 2, 3], []]]) {
    assert.deepEqual(held(pad(buttons)), keys, `buttons ${buttons}`);
  }
  assert.deepEqual(held(pad([12, 0], 0.9, 0, false)), [], 'a gamepad gone');
});

test('the stick along its main axis only, past half way', () => {
  for (const [x, y, keys] of [[0, -0.9, ['up']], [0, 0.9, ['down']], [-0.9, 0, ['left']], [0.9, 0, ['right']],
                              [0.1, -0.9, ['up']], [0.7, -0.6, ['right']], [-0.6, 0.7, ['down']],
                              [0.7, 0.7, ['right']], [0.5, 0, []], [0.4, -0.45, []], [0, 0, []]]) {
    assert.deepEqual(held(pad([], x, y)), keys, `stick at ${x}, ${y}`);
  }
});
