// Keys for the game from the page. The keyboard reaches the game through
// SDL's canvas driver; the touch controls and gamepads press the game's
// keys through the driver's Module.sdlKey. holders(), fingers() and
// padKeys() are the rules, with no DOM; listen() wires them to the page.

// The game's keys by their SDL names, as the controls' data-key says.
export const KEY_CODES = { up: 38, down: 40, left: 37, right: 39, space: 32, m: 77 };

// Each holder (a finger, a gamepad) holds keys of its own: a key goes down
// for the game when its first holder takes it and up when its last one
// lets go, so that one finger never presses or releases what another
// holds. change(key, down) hears each key go down and up.
export function holders(change) {
  let held = {};
  // A gamepad's button held when a game starts (A, to play again) lets go
  // before it counts in the new game.
  const spent = new Set();
  function hold(key, who, down) {
    if (spent.has(who + ' ' + key)) {
      if (!down) spent.delete(who + ' ' + key);
      return;
    }
    const h = held[key] || (held[key] = new Set());
    const was = h.size > 0;
    if (down) h.add(who);
    else h.delete(who);
    const now = h.size > 0;
    if (was !== now) change(key, now);
  }
  return {
    hold: hold,
    // Everything let go, as the game hears it.
    releaseAll() {
      for (const key of Object.keys(held)) {
        for (const who of [...held[key]]) hold(key, who, false);
      }
    },
    // A new game: nothing held, and what a gamepad still holds is spent.
    restart() {
      for (const key of Object.keys(held)) {
        for (const who of held[key]) {
          if (who.startsWith('pad')) spent.add(who + ' ' + key);
        }
      }
      held = {};
    },
  };
}

// Fingers: each touch holds the control it landed on until it lifts, is
// cancelled or slides off. touch() takes a touch event as its type, the
// fingers it changed as {id, on} (where the finger is: a control's key,
// 'picture' on the game's frame, or '') and the ids of every finger still
// on the screen. On the title and at the end (pictureStarts()) the picture
// itself is a start button too.
export function fingers(hold, pictureStarts) {
  let on = new Map();
  function letGo(id, f) {
    if (f.key) hold(f.key, 'touch' + id, false);
    f.key = '';
  }
  return {
    touch(type, changed, down) {
      for (const t of changed) {
        const f = on.get(t.id);
        if (type === 'touchstart') {
          const control = t.on === 'picture' ? '' : t.on;
          const key = t.on === 'picture' ? (pictureStarts() ? 'space' : '') : t.on;
          // The same finger again: the end of its last touch never came.
          if (f && f.key !== key) letGo(t.id, f);
          on.set(t.id, { key: key, control: control });
          if (key) hold(key, 'touch' + t.id, true);
        } else if (f && (type !== 'touchmove' || (f.control && t.on !== f.control))) {
          letGo(t.id, f);
        }
      }
      // A finger whose end never came is gone all the same.
      const still = new Set(down);
      for (const [id, f] of on) {
        if (still.has(id)) continue;
        letGo(id, f);
        on.delete(id);
      }
    },
    forget() {
      on = new Map();
    },
  };
}

// A gamepad in the standard mapping: the d-pad and the left stick are the
// arrows, A and Start are Space, Back (Select) is M. Which keys it holds,
// {up: true, ...}.
export function padKeys(p) {
  const b = (n) => !!(p.connected && p.buttons[n] && p.buttons[n].pressed);
  const x = (p.connected && p.axes[0]) || 0, y = (p.connected && p.axes[1]) || 0;
  // The stick along its main axis only: no diagonal presses two keys
  const sx = Math.abs(x) > 0.5 && Math.abs(x) >= Math.abs(y) ? x : 0;
  const sy = Math.abs(y) > 0.5 && Math.abs(y) > Math.abs(x) ? y : 0;
  return { up: b(12) || sy < 0, down: b(13) || sy > 0, left: b(14) || sx < 0, right: b(15) || sx > 0,
           space: b(0) || b(9), m: b(8) };
}

// Keys that the browser would act on: the arrows, Space and the page keys
// would scroll a page around the game, and F11 and Alt+Enter are the
// game's own fullscreen. Anything with Ctrl or Cmd stays the browser's.
const GAME_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
                           'PageUp', 'PageDown', 'Home', 'End', 'F11']);

// The page's own buttons, in its notes: neither the picture nor a key.
function pageButton(el) {
  return !!(el && el.closest && el.closest('button, a, input'));
}

// The page's keys, fingers and gamepads for the game, which offers
// running(), pictureStarts(), playAgain() and key(code, down). firstTouch()
// hears the first touch on a screen that did not say it has touch.
export function listen(game, touchUi, firstTouch) {
  const frame = document.getElementById('frame');
  const controls = [...document.querySelectorAll('#pad [data-key]')];
  const keys = holders((key, down) => {
    for (const c of controls) {
      if (c.dataset.key === key) c.classList.toggle('down', down);
    }
    if (!game.running()) {
      if (down && key === 'space') game.playAgain();
    } else {
      game.key(KEY_CODES[key], down);
    }
  });
  const touches = fingers(keys.hold, game.pictureStarts);

  function touched(e) {
    if (!touchUi) {
      touchUi = true;
      firstTouch();
      checkFocus();
    }
    // A tap on one of the page's buttons (the notes') is the browser's to
    // turn into a click; every other touch is the game's alone.
    if (![...e.changedTouches].every((t) => pageButton(t.target))) e.preventDefault();
    const changed = [...e.changedTouches].map((t) => ({ id: t.identifier,
      on: e.type === 'touchstart' ? where(t.target) :
        e.type === 'touchmove' ? where(document.elementFromPoint(t.clientX, t.clientY)) : '' }));
    touches.touch(e.type, changed, [...e.touches].map((t) => t.identifier));
  }
  function where(el) {
    const control = el && el.closest && el.closest('[data-key]');
    return control ? control.dataset.key : el && frame.contains(el) && !pageButton(el) ? 'picture' : '';
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    document.addEventListener(type, touched, { passive: false, capture: true });
  document.addEventListener('contextmenu', (e) => {
    if (touchUi) e.preventDefault();
  });
  // Safari's own pinch comes as gesture events, which would zoom.
  for (const type of ['gesturestart', 'gesturechange', 'gestureend'])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });

  // Gamepads, read once an animation frame.
  let padSeen = false;
  function readPads() {
    requestAnimationFrame(readPads);
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (let i = 0; i < pads.length; i++) {
      if (!pads[i]) continue;
      const want = padKeys(pads[i]);
      for (const key of Object.keys(want)) {
        if (want[key]) padSeen = true;
        keys.hold(key, 'pad' + i, want[key]);
      }
    }
  }
  if (navigator.getGamepads) requestAnimationFrame(readPads);

  function releaseAll() {
    touches.forget();
    keys.releaseAll();
  }
  // Hidden, the page gets no key-ups and no touch ends: nothing stays held.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseAll();
  });

  // Escape in fullscreen only leaves fullscreen. The browser may leave it
  // on its own before the page sees the key, so an Escape just after is
  // that same one too.
  let leftFullscreenAt = -Infinity;
  let escapeKept = false;
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) leftFullscreenAt = performance.now();
  });
  window.addEventListener('keydown', (e) => {
    if (e.keyCode === 27 && (document.fullscreenElement || performance.now() - leftFullscreenAt < 1000)) {
      e.stopImmediatePropagation();
      e.preventDefault();
      escapeKept = true;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      return;
    }
    if (e.ctrlKey || e.metaKey) return;
    if (GAME_KEYS.has(e.code) || (e.code === 'Enter' && e.altKey)) e.preventDefault();
    if (e.code === 'Space' && !e.repeat) game.playAgain();
  }, true);
  window.addEventListener('keyup', (e) => {
    // Space plays again, and never presses a note's button that has the
    // focus (a button takes Space as its key-up).
    if (e.code === 'Space' && !e.ctrlKey && !e.metaKey) e.preventDefault();
    if (e.keyCode === 27 && escapeKept) {
      escapeKept = false;
      e.stopImmediatePropagation();
    }
  }, true);

  // Inside another page's frame (a game portal) the keys go to that page
  // until the game is clicked; fingers need no keyboard.
  let inFrame = false;
  try {
    inFrame = window.top !== window.self;
  } catch (e) {
    inFrame = true;
  }
  const askClick = document.getElementById('click');
  function checkFocus() {
    askClick.hidden = !inFrame || touchUi || document.hasFocus() || !!document.body.dataset.exitStatus;
  }
  window.addEventListener('focus', checkFocus);
  window.addEventListener('blur', checkFocus);
  frame.addEventListener('mousedown', () => { window.focus(); checkFocus(); });
  frame.addEventListener('click', (e) => {
    if (!pageButton(e.target)) game.playAgain();
  });

  return {
    touchUi: () => touchUi,
    padSeen: () => padSeen,
    checkFocus: checkFocus,
    releaseAll: releaseAll,
    // A new game: no key held, no control pressed.
    restart() {
      keys.restart();
      touches.forget();
      for (const c of controls) c.classList.remove('down');
    },
  };
}
