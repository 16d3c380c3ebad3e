// Recorded games in the page. The game records every game it plays and
// hands the recording over at its end; the page saves it as a file, and
// watches a file picked, dropped or handed over by a script. The rules
// (a file's name, an end in words, a time as m:ss, the keys) take no DOM,
// so that Node tests them; offer() wires them to the page.

const two = (n) => String(n).padStart(2, '0');

// The name a recording is saved as: the local date and time it was made.
export function fileName(date) {
  return 'lumpeko-' + date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) +
    '-' + two(date.getHours()) + '-' + two(date.getMinutes()) + '-' + two(date.getSeconds()) + '.replay';
}

// Milliseconds of the game's clock as minutes and whole seconds, m:ss.
export function minutes(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  return Math.floor(s / 60) + ':' + two(s % 60);
}

// How a game ended, from the first word or two of the line a replay
// prints at its end (the game gives the page that line for a game played
// too): quit, time, heat, stamina, hangover, "signal N", stopped, "cut
// short".
export function endOfLine(line) {
  const m = /^replay: ([^,]+),/.exec(line || '');
  return m ? m[1] : null;
}

// The game's complaint about a replay it cannot watch (on stderr: "lumpeko:
// FILE: what is wrong"), without the file's name in the program's own file
// system; null for any other line.
export function complaint(line, file) {
  const head = 'lumpeko: ' + file + ': ';
  return line.startsWith(head) ? line.slice(head.length) : null;
}

// A game's end as a player reads it: end is how it ended (as above), lasted
// the ms of the game's clock the round took (0: it never began).
export function endInWords(end, lasted) {
  const signal = /^signal (\d+)$/.exec(end);
  const words = {
    quit: lasted > 0 ? 'The bather left the sauna.' : 'The game was left before the round began.',
    time: 'Five minutes were up, and the bather had endured the sauna.',
    heat: 'The sauna grew too hot for the bather.',
    stamina: 'The bather fainted: his stamina ran out.',
    hangover: 'The bather drank one beer too many.',
  }[end] || (signal ? 'The game was cut off (signal ' + signal[1] + ').' : 'The game ended (' + end + ').');
  return lasted > 0 ? words + ' He lasted ' + minutes(lasted) + ' in the sauna.' : words;
}

// What the end note says first, for a game's end as game.js tells it:
// {status, replay, end (the game's values, or null), line, error, name}.
export function endNote(e) {
  if (e.replay && e.error) return '\u201c' + e.name + '\u201d cannot be watched: ' + e.error + '.';
  const end = e.replay ? endOfLine(e.line) : e.end && e.end.end;
  const lasted = e.end ? e.end.lasted : 0;
  if (e.replay && end === 'stopped') return 'You stopped the replay.';
  if (end && end !== 'cut short') {
    return (e.replay ? 'The replay has ended. ' : 'The game has ended. ') + endInWords(end, lasted);
  }
  return (e.replay ? 'The replay' : 'The game') + ' stopped with status ' + e.status + '.';
}

// The page's own keys at a game's end, beside Space (play again): S saves
// the recording, W watches a replay. With Ctrl, Cmd or Alt they stay the
// browser's.
export function endKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey || e.repeat) return null;
  return { KeyS: 'save', KeyW: 'watch' }[e.code] || null;
}

// Bytes handed over by a script, as the game takes them.
export function asBytes(bytes) {
  if (bytes instanceof Uint8Array) return bytes;
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  throw new TypeError('a replay is given as a Uint8Array or an ArrayBuffer');
}

// The page's Save, its file picker, S and W at a game's end, a file
// dropped anywhere on the page, and window.lumpekoWatch(bytes, {fast}) for
// scripts, which resolves to the replay's end (the lumpekoend event's
// detail). game (game.js) offers recording(), watch(bytes, options),
// showing() (the end note shows) and tell(text). largest: the size of
// the largest replay the game reads (release.js).
export function offer(game, largest) {
  const saveButton = document.getElementById('save');
  const picker = document.getElementById('replay-file');

  function save() {
    const kept = game.recording();
    if (!kept || saveButton.hidden || !game.showing()) return;
    const url = URL.createObjectURL(new Blob([kept.bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName(kept.made);
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    // Some browsers read the blob after the click's task has run.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A file of the player's: no more of it is read than the game takes.
  // Of a file larger than the largest it reads, the game is given one
  // byte more, and says so itself.
  function watchFile(file) {
    file.slice(0, largest + 1).arrayBuffer().then((bytes) => {
      game.watch(new Uint8Array(bytes), { name: file.name });
    }, (e) => {
      game.tell('\u201c' + file.name + '\u201d cannot be read: ' + e.message);
    });
  }

  function pick() {
    if (!game.showing()) return;
    // The same file picked again is a change too.
    picker.value = '';
    picker.click();
  }

  saveButton.addEventListener('click', save);
  document.getElementById('watch').addEventListener('click', pick);
  picker.addEventListener('change', () => {
    if (picker.files.length) watchFile(picker.files[0]);
  });

  window.addEventListener('keydown', (e) => {
    const what = game.showing() && endKey(e);
    if (!what) return;
    e.preventDefault();
    if (what === 'save') save();
    else pick();
  });

  // A file dragged over the page is taken, at any moment: a game that
  // runs ends for it.
  const carriesFiles = (e) => !!e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
  }
  document.addEventListener('drop', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files.length) watchFile(e.dataTransfer.files[0]);
  });

  window.lumpekoWatch = (bytes, options = {}) =>
    game.watch(asBytes(bytes), { fast: !!options.fast, name: options.name || 'replay' });
}
