// The sound's queue on the audio thread: SDL's buffers played in order
// across the quanta, silence where it runs dry, and what the driver hears.
import assert from 'node:assert/strict';
import test from 'node:test';

import { Queue } from '../../../dist/web/speaker.js';

const QUANTUM = 128;

// A stereo buffer of so many frames whose samples count up from first.
function buffer(frames, first) {
  const b = new Int16Array(frames * 2);
  for (let i = 0; i < b.length; i++) b[i] = first + i;
  return b;
}

function quantum(q) {
  const out = [new Float32Array(QUANTUM).fill(9), new Float32Array(QUANTUM).fill(9)];
  return { told: q.play(out), left: [...out[0]], right: [...out[1]] };
}

test('buffers of any length play in order, channels apart, across the quanta', () => {
  const q = new Queue(2);
  // 100 and 200 frames: the second buffer begins inside the first quantum
  // and ends inside the third.
  q.push(buffer(100, 0));
  q.push(buffer(200, 1000));
  const heard = [];
  for (let i = 0; i < 2; i++) heard.push(quantum(q));
  const left = heard.flatMap((h) => h.left).slice(0, 300);
  const right = heard.flatMap((h) => h.right).slice(0, 300);
  const want = (first, frames, c) => Array.from({ length: frames }, (_, i) => (first + 2 * i + c) / 32768);
  assert.deepEqual(left.slice(0, 100), want(0, 100, 0));
  assert.deepEqual(right.slice(0, 100), want(0, 100, 1));
  assert.deepEqual(left.slice(100, 256), want(1000, 156, 0));
  assert.deepEqual(right.slice(100, 256), want(1000, 156, 1));
  const third = quantum(q);
  assert.deepEqual(third.left.slice(0, 44), want(1000 + 2 * 156, 44, 0));
  assert.equal(q.played, 300);
});

test('dry, it plays silence, counts it once sound has come, and tells the driver at once', () => {
  const q = new Queue(2);
  // Before the first buffer: silence, not counted, nothing to tell.
  const before = quantum(q);
  assert.deepEqual(before.left, new Array(QUANTUM).fill(0));
  assert.equal(before.told, false);
  assert.equal(q.starved, 0);

  q.push(buffer(200, 2));
  assert.equal(quantum(q).told, false);
  const dry = quantum(q);
  assert.equal(dry.told, true);
  assert.deepEqual(dry.left.slice(72), new Array(56).fill(0));
  assert.deepEqual(dry.right.slice(72), new Array(56).fill(0));
  assert.equal(q.starved, 56);
  // Still dry: counted, but told once only.
  assert.equal(quantum(q).told, false);
  assert.equal(q.starved, 56 + QUANTUM);
});

test('the driver hears how much has played every 512 frames', () => {
  const q = new Queue(2);
  q.push(buffer(4096, 0));
  const told = [];
  for (let i = 0; i < 12; i++) if (quantum(q).told) told.push(q.played);
  assert.deepEqual(told, [512, 1024, 1536]);
});
