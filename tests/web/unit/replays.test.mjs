// Recorded games in the page: a saved file's name, the end an outcome
// line says, an end in a player's words, and the keys.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';

import { asBytes, complaint, endInWords, endKey, endNote, endOfLine, fileName, minutes } from '../../../dist/web/replays.js';

const outcomes = readFileSync(new URL('../../replays/outcomes.txt', import.meta.url), 'utf8')
  .trim().split('\n').map((l) => /^(\S+) (\d+) (replay: .*)$/.exec(l));

test('every line of the recorded games says its end', () => {
  assert.deepEqual(new Set(outcomes.map((m) => endOfLine(m[3]))), new Set(['quit', 'time', 'heat', 'stamina', 'hangover']));
  for (const [, name, , line] of outcomes) {
    assert.equal(endOfLine(line), /^replay: (\w+), clock \d+\.\d{3} ms, \d+ passes, state [0-9a-f]{16}$/.exec(line)[1], name);
  }
});

test('how a line says the game ended, one word or two', () => {
  for (const [line, end] of [['replay: stopped, clock 1.000 ms, 1 passes, state 0123456789abcdef', 'stopped'],
                             ['replay: cut short, clock 1.000 ms, 1 passes, state 0123456789abcdef', 'cut short'],
                             ['replay: signal 15, clock 1.000 ms, 1 passes, state 0123456789abcdef', 'signal 15'],
                             ['the game said something else', null], [null, null]]) {
    assert.equal(endOfLine(line), end, line);
  }
});

test('a saved file is named for the local date and time, zero-padded', () => {
  assert.equal(fileName(new Date(2026, 11, 16, 14, 30, 5)), 'lumpeko-2026-12-16-14-30-05.replay');
  assert.equal(fileName(new Date(2027, 0, 2, 3, 4, 5)), 'lumpeko-2027-01-02-03-04-05.replay');
});

test('a time is minutes and whole seconds', () => {
  for (const [ms, said] of [[0, '0:00'], [999, '0:00'], [1000, '0:01'], [59999, '0:59'], [60000, '1:00'],
                            [300500, '5:00'], [754000, '12:34'], [-5, '0:00']]) {
    assert.equal(minutes(ms), said, String(ms));
  }
});

test('every end in words, and how long the bather lasted once the round began', () => {
  for (const [end, lasted, words] of [
    ['quit', 0, 'The game was left before the round began.'],
    ['quit', 12500, 'The bather left the sauna. He lasted 0:12 in the sauna.'],
    ['time', 299000, 'Five minutes were up, and the bather had endured the sauna. He lasted 4:59 in the sauna.'],
    ['heat', 8000, 'The sauna grew too hot for the bather. He lasted 0:08 in the sauna.'],
    ['stamina', 61000, 'The bather fainted: his stamina ran out. He lasted 1:01 in the sauna.'],
    ['hangover', 40000, 'The bather drank one beer too many. He lasted 0:40 in the sauna.'],
    ['signal 1', 0, 'The game was cut off (signal 1).'],
    ['something new', 0, 'The game ended (something new).'],
  ]) {
    assert.equal(endInWords(end, lasted), words, end);
  }
});

test('the end note: a game, a replay to its end, stopped, cut short, or a file that cannot be watched', () => {
  const end = (name, lasted) => ({ end: name, status: 1, clock: 9780, lasted: lasted, passes: 489,
                                   state: 'c8876505cb8e8458', replay: false });
  const stamina = 'replay: stamina, clock 9780.000 ms, 489 passes, state c8876505cb8e8458';
  for (const [told, note] of [
    [{ status: 1, replay: false, end: end('stamina', 9000), line: stamina },
     'The game has ended. The bather fainted: his stamina ran out. He lasted 0:09 in the sauna.'],
    [{ status: 1, replay: true, end: { ...end('stamina', 9000), replay: true }, line: stamina },
     'The replay has ended. The bather fainted: his stamina ran out. He lasted 0:09 in the sauna.'],
    [{ status: 0, replay: true, end: null, line: 'replay: stopped, clock 80.000 ms, 8 passes, state 0123456789abcdef' },
     'You stopped the replay.'],
    [{ status: 65, replay: true, end: null, name: 'notes.txt', error: 'not a Lumpeko replay' },
     '\u201cnotes.txt\u201d cannot be watched: not a Lumpeko replay.'],
    [{ status: 65, replay: true, end: null, name: 'cut.replay',
       line: 'replay: cut short, clock 80.000 ms, 8 passes, state 0123456789abcdef',
       error: 'the recording stops after 8 passes, before its game ended: it was cut short' },
     '\u201ccut.replay\u201d cannot be watched: the recording stops after 8 passes, before its game ended: it was cut short.'],
    [{ status: 65, replay: true, end: null, line: 'replay: cut short, clock 80.000 ms, 8 passes, state 0123456789abcdef' },
     'The replay stopped with status 65.'],
    [{ status: 3, replay: false, end: null, line: null }, 'The game stopped with status 3.'],
  ]) {
    assert.equal(endNote(told), note);
  }
});

test('the complaint about a replay, without the file\'s name in the game\'s own file system', () => {
  for (const [line, said] of [
    ['lumpeko: replay: not a Lumpeko replay', 'not a Lumpeko replay'],
    ['lumpeko: replay: recorded with other data than this game\'s (by Lumpeko 1.4.0)',
     'recorded with other data than this game\'s (by Lumpeko 1.4.0)'],
    ['lumpeko: cannot write replay: No space left on device', null],
    ['Mixer: no sound', null],
  ]) {
    assert.equal(complaint(line, 'replay'), said, line);
  }
});

test('S saves and W watches, but not with Ctrl, Cmd or Alt, nor as a repeat', () => {
  const key = (code, more = {}) => endKey({ code: code, ctrlKey: false, metaKey: false, altKey: false, repeat: false,
                                            ...more });
  assert.equal(key('KeyS'), 'save');
  assert.equal(key('KeyW'), 'watch');
  for (const more of [{ ctrlKey: true }, { metaKey: true }, { altKey: true }, { repeat: true }]) {
    assert.equal(key('KeyS', more), null, JSON.stringify(more));
    assert.equal(key('KeyW', more), null, JSON.stringify(more));
  }
  for (const code of ['Space', 'KeyM', 'Escape', 'Enter']) assert.equal(key(code), null, code);
});

test('a script\'s bytes as the game takes them; nothing else', () => {
  const bytes = new Uint8Array([1, 2, 3, 4, 5]);
  assert.equal(asBytes(bytes), bytes);
  assert.deepEqual([...asBytes(bytes.buffer)], [1, 2, 3, 4, 5]);
  assert.deepEqual([...asBytes(new DataView(bytes.buffer, 1, 3))], [2, 3, 4]);
  for (const not of ['bytes', [1, 2, 3], null, undefined]) assert.throws(() => asBytes(not), TypeError);
});
