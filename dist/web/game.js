// The game's life in the page: a game started from the loaded code and
// data, its end (the canvas keeps the last frame, the page says so), and a
// fresh game to play again. The game itself tells the page whether its
// round has started and whether its sound is muted (Module.onState, from
// src/shell/web.cpp): Start dims in the round, Sound shows a cross while
// muted.
import { askForUpdate } from './offline.js';

// fail(text) shows what went wrong. The game offers the page running(),
// pictureStarts(), playAgain() and key(code, down); begin() starts the
// first game once the code and data are there and the page's input
// (input.js) listens, and calls shown() once its first picture is made.
export function life(fail) {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const endedNote = document.getElementById('ended');
  const controls = [...document.querySelectorAll('#pad [data-key]')];
  let code = null;
  let input = null;
  let running = false;
  let started = false;
  let muted = false;
  let endedAt = 0;
  let shown = null;

  function showState() {
    for (const c of controls) {
      if (c.dataset.key === 'space') c.classList.toggle('idle', running && started);
      if (c.dataset.key === 'm') c.classList.toggle('muted', muted);
    }
  }

  function start() {
    running = true;
    endedAt = 0;
    started = false;
    muted = false;
    input.restart();
    showState();
    delete document.body.dataset.exitStatus;
    endedNote.hidden = true;
    status.hidden = true;
    input.checkFocus();
    const game = {
      canvas: canvas,
      wasmBinary: code.wasm,
      // Every game gets the same bytes: the file system keeps views of
      // them, and the game only ever reads its data.
      getPreloadedPackage: () => code.data.buffer,
      print: (text) => { console.log(text); },
      printErr: (text) => { console.warn(text); },
      onExit: ended,
      onAbort: (what) => {
        running = false;
        fail('The game stopped with an error: ' + what + '. Reload the page to start again.');
      },
      // Told after the game's first pass, and at each change.
      onState: (nowStarted, nowMuted) => {
        if (shown) setTimeout(shown, 0);
        shown = null;
        started = nowStarted;
        muted = nowMuted;
        showState();
      },
    };
    // For pages that embed the game, and for tests.
    window.lumpeko = game;
    window.Lumpeko(game);
  }

  // The game has ended by itself: the canvas keeps its last frame (the end
  // picture of a round), and the page says so.
  function ended(exitCode) {
    running = false;
    endedAt = performance.now();
    input.releaseAll();
    showState();
    const why = exitCode === 0 ? 'you left the sauna.' : exitCode === 1 ? 'the round is over.' :
      'it stopped with status ' + exitCode + '.';
    endedNote.innerHTML = '';
    endedNote.appendChild(document.createTextNode('The game has ended: ' + why + ' '));
    const again = document.createElement('span');
    again.innerHTML = input.touchUi() ? 'Tap the picture or Start to play again.' :
      'Press <kbd>Space</kbd> or click to play again.' +
      (input.padSeen() ? ' On a gamepad: <kbd>A</kbd> or <kbd>Start</kbd>.' : '');
    endedNote.appendChild(again);
    endedNote.hidden = false;
    document.body.dataset.exitStatus = String(exitCode);
    input.checkFocus();
    askForUpdate();
  }

  // A key still held from the game, or pressed in the same moment, does not
  // start the next one at once.
  function playAgain() {
    if (running || !endedAt || !code) return;
    if (performance.now() - endedAt < 800) return;
    start();
  }

  return {
    running: () => running,
    // On the title and at the end a tap on the picture is Start.
    pictureStarts: () => !started || !running,
    playAgain: playAgain,
    key: (keyCode, down) => {
      if (window.lumpeko && window.lumpeko.sdlKey) window.lumpeko.sdlKey(keyCode, down);
    },
    begin(loaded, pageInput, firstShown) {
      code = loaded;
      input = pageInput;
      shown = firstShown;
      start();
    },
  };
}
