// The game's life in the page: a game started from the loaded code and
// data, or a replay watched; its end (the canvas keeps the last frame, the
// page says how it ended and offers what comes next), and a fresh game to
// play again. The game itself tells the page whether its round has
// started and whether its sound is muted (Module.onState, from
// src/shell/web.cpp): Start dims in the round, Sound shows a cross while
// muted. At its end it gives the page its recording (Module.onGameEnd).
import { askForUpdate } from './offline.js';
import { complaint, endNote } from './replays.js';

// The replay the page gives the game, as the one file of its command line.
const REPLAY_FILE = 'replay';
// Escape, as the game hears it from the page.
const ESCAPE = 27;
// The game's sound plays from this module where the browser has
// AudioWorklets.
const SPEAKER = new URL('speaker.js', import.meta.url).href;

// fail(text) shows what went wrong. The game offers the page running(),
// pictureStarts(), playAgain(), key(code, down), and for replays.js
// recording(), watch(bytes, options), showing() and tell(text); begin()
// starts the first game's runtime once the code is there and the page's
// input (input.js) listens, the game once the data is there too, and
// calls shown() once its first picture is made.
export function life(fail) {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const endedNote = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const endedKeys = document.getElementById('ended-keys');
  const saveButton = document.getElementById('save');
  const watchingNote = document.getElementById('watching');
  const controls = [...document.querySelectorAll('#pad [data-key]')];
  let code = null;
  let input = null;
  let running = false;
  let started = false;
  let muted = false;
  let endedAt = 0;
  let shown = null;
  // The game running, as the page started it: {replay, name, resolve,
  // end, line, error, recording}.
  let now = null;
  // The last game played to its end, {bytes, made}, for Save.
  let kept = null;
  // A replay asked for while a game runs: it starts at that game's end.
  let next = null;
  // The first game's runtime, made before its data is in (begin()).
  let ahead = null;
  // The first game has started: the code and the data are in.
  let began = false;
  // What the controls look like is told to assistive technology too:
  // Start in the round and all but Sound in a replay have nothing to do.
  function showState() {
    const watching = document.body.classList.contains('watching');
    for (const c of controls) {
      if (c.dataset.key === 'space') c.classList.toggle('idle', running && started);
      if (c.dataset.key === 'm') c.classList.toggle('muted', muted);
      const idle = c.classList.contains('idle') || (watching && c.dataset.key !== 'm');
      c.setAttribute('aria-disabled', String(idle));
    }
  }

  // A game's runtime, {game, ready, run}: the page's Module for the game's
  // code, and when its runtime is up (ready), which main waits for. run
  // is the game that start() gives it. The first game's is made while the
  // data still comes.
  function runtime() {
    const r = { game: null, ready: null, run: null };
    const game = r.game = {
      canvas: canvas,
      // An instance of the code compiled while the data came, for every
      // game; wasmBinary only says what it was compiled from.
      // The game's start comes in a task of its own, after the one that
      // made the game.
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(code.module, imports).then((instance) => setTimeout(() => receive(instance, code.module), 0),
          (e) => fail('The game could not start: ' + e.message + '. Reload the page to start again.'));
        return {};
      },
      wasmBinary: code.wasm,
      // Every game gets the same bytes: the file system keeps views of
      // them, and the game only ever reads its data. The first game's
      // come in before its main runs.
      getPreloadedPackage: () => code.data.buffer,
      // main comes from start(), with the game's command line.
      noInitialRun: true,
      print: (text) => {
        console.log(text);
        if (text.startsWith('replay: ')) r.run.line = text;
      },
      printErr: (text) => {
        console.warn(text);
        const said = complaint(text, REPLAY_FILE);
        if (said !== null) r.run.error = said;
      },
      // The page's part of the end in a task after the game's.
      onExit: (exitCode) => setTimeout(() => ended(exitCode), 0),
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
      // Before onExit: how the game ended, with its recording when played,
      // and the line a replay of it prints.
      onGameEnd: (o) => {
        r.run.recording = o.recording;
        if (o.recording) kept = { bytes: o.recording, made: new Date() };
        r.run.end = { end: o.end, status: o.status, clock: o.clock, lasted: o.lasted, passes: o.passes,
                      state: o.state, line: o.line, replay: o.replay };
      },
    };
    game.sdlSpeaker = SPEAKER;
    // The runtime in a task of its own, not in the one that brought the
    // files; then its file system in a task, and main in one more: a
    // phone's CPU takes long over each. The runtime runs the last of
    // preRun first.
    r.ready = new Promise((resolve) => setTimeout(() => {
      window.Lumpeko(game).then(() => resolve());
      game.preRun.unshift(() => {
        game.addRunDependency('page');
        setTimeout(() => game.removeRunDependency('page'), 0);
      });
    }, 0));
    return r;
  }

  // A game, or with replay = {bytes, fast, name, resolve} a replay watched.
  function start(replay) {
    running = true;
    endedAt = 0;
    started = false;
    muted = false;
    input.restart();
    delete document.body.dataset.exitStatus;
    // The focus leaves the note with it.
    if (endedNote.contains(document.activeElement)) document.activeElement.blur();
    endedNote.hidden = true;
    status.hidden = true;
    watchingNote.hidden = !replay;
    document.body.classList.toggle('watching', !!replay);
    showState();
    input.checkFocus();
    const r = ahead || runtime();
    ahead = null;
    r.run = now = { replay: !!replay, name: replay ? replay.name : '', resolve: replay && replay.resolve,
                    end: null, line: null, error: null, recording: null };
    const game = r.game;
    if (replay) game.replay = replay.bytes;
    const args = replay ? ['--replay', REPLAY_FILE].concat(replay.fast ? ['--fast'] : []) : [];
    // For pages that embed the game, and for tests.
    window.lumpeko = game;
    r.ready.then(() => setTimeout(() => game.callMain(args), 0));
  }

  // The game has ended by itself: the canvas keeps its last frame (the end
  // picture of a round), and the page says how it ended.
  function ended(exitCode) {
    running = false;
    endedAt = performance.now();
    input.releaseAll();
    watchingNote.hidden = true;
    document.body.classList.remove('watching');
    showState();
    const run = now;
    const told = { status: exitCode, replay: run.replay, end: run.end,
                   line: run.line || (run.end ? run.end.line : null),
                   error: run.error, name: run.name, recording: run.recording };
    document.body.dataset.exitStatus = String(exitCode);
    if (run.resolve) run.resolve(told);
    window.dispatchEvent(new CustomEvent('lumpekoend', { detail: told }));
    if (next) {
      const replay = next;
      next = null;
      start(replay);
      return;
    }
    endedText.textContent = endNote(told);
    // Save only what was played: a replay watched is a file already.
    saveButton.hidden = run.replay || !kept;
    endedKeys.innerHTML = input.touchUi() ? 'Tap the picture or Start to play again.' :
      '<kbd>Space</kbd> or a click plays again' + (saveButton.hidden ? '' : ', <kbd>S</kbd> saves the replay') +
      ', <kbd>W</kbd> watches one.' + (input.padSeen() ? ' On a gamepad: <kbd>A</kbd> or <kbd>Start</kbd>.' : '');
    endedNote.hidden = false;
    // Read out at once, and its buttons a Tab away.
    endedNote.focus({ preventScroll: true });
    input.checkFocus();
    askForUpdate();
  }

  // A key still held from the game, or pressed in the same moment, does not
  // start the next one at once; the note's own button (now) does.
  function playAgain(atOnce) {
    if (running || !endedAt || !began) return;
    if (!atOnce && performance.now() - endedAt < 800) return;
    start(null);
  }

  // The game running hears Escape, which ends a game or a replay; once
  // it is there to hear it.
  function stop() {
    if (!running) return;
    if (window.lumpeko.sdlKey) {
      window.lumpeko.sdlKey(ESCAPE, true);
      window.lumpeko.sdlKey(ESCAPE, false);
    } else {
      requestAnimationFrame(stop);
    }
  }

  document.getElementById('again').addEventListener('click', () => playAgain(true));
  document.getElementById('stop').addEventListener('click', stop);

  return {
    running: () => running,
    // On the title and at the end a tap on the picture is Start.
    pictureStarts: () => !started || !running,
    playAgain: () => playAgain(false),
    key: (keyCode, down) => {
      if (window.lumpeko && window.lumpeko.sdlKey) window.lumpeko.sdlKey(keyCode, down);
    },
    recording: () => kept,
    // The end note shows, with its buttons.
    showing: () => !running && !!endedAt,
    // Something to say in the end note, when it shows.
    tell(text) {
      console.warn(text);
      if (!running && endedAt) endedText.textContent = text;
    },
    // A replay of bytes, at its pace or fast, instead of the game running
    // (which ends as Escape would end it) or once the page has loaded.
    // Resolves to its end, as the lumpekoend event tells it, or to null
    // when another replay is asked for before it starts.
    watch(bytes, options) {
      return new Promise((resolve) => {
        if (next && next.resolve) next.resolve(null);
        next = { bytes: bytes, fast: !!options.fast, name: options.name || 'replay', resolve: resolve };
        if (!began) return;
        if (running) {
          stop();
        } else {
          const replay = next;
          next = null;
          start(replay);
        }
      });
    },
    // loaded: {wasm, module, data, dataIn} (loading.js), once the code
    // is in; the first game's runtime starts at once, and the game once
    // the data is in too.
    begin(loaded, pageInput, firstShown) {
      code = loaded;
      input = pageInput;
      shown = firstShown;
      ahead = runtime();
      loaded.dataIn.then(() => {
        began = true;
        const replay = next;
        next = null;
        start(replay);
      }, () => {});
    },
  };
}
