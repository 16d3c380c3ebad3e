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

// Pointers (fingers, a mouse, a pen): each holds the control it landed on
// until it lifts, is cancelled or slides off. pointer() takes what
// happened, 'down', 'move', 'up' or 'cancel', to the pointer id, where it
// is now (on: a control's key, 'picture' on the game's frame, or '') and
// the ids of every pointer still down. On the title and at the end
// (pictureStarts()) the picture itself is a start button too.
export function fingers(hold, pictureStarts) {
  let on = new Map();
  function letGo(id, f) {
    if (f.key) hold(f.key, 'touch' + id, false);
    f.key = '';
  }
  return {
    pointer(type, id, where, down) {
      const f = on.get(id);
      if (type === 'down') {
        const control = where === 'picture' ? '' : where;
        const key = where === 'picture' ? (pictureStarts() ? 'space' : '') : where;
        // The same pointer again: the end of its last press never came.
        if (f && f.key !== key) letGo(id, f);
        on.set(id, { key: key, control: control });
        if (key) hold(key, 'touch' + id, true);
      } else if (f && (type !== 'move' || (f.control && where !== f.control))) {
        letGo(id, f);
      }
      // A pointer whose end never came is gone all the same.
      const still = new Set(down);
      for (const [other, g] of on) {
        if (still.has(other)) continue;
        letGo(other, g);
        on.delete(other);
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
  return !!(el && el.closest && el.closest('button:not([data-key]), a, input'));
}

// The page's keys, fingers and gamepads for the game, which offers
// running(), pictureStarts(), playAgain() and key(code, down). firstTouch()
// hears the first touch on a screen that did not say it has touch.
export function listen(game, touchUi, firstTouch) {
  const frame = document.getElementById('frame');
  const controls = [...document.querySelectorAll('#pad [data-key]')];
  // A control held, as it looks and as assistive technology hears it.
  const showHeld = (c, down) => {
    c.classList.toggle('down', down);
    c.setAttribute('aria-pressed', String(down));
  };
  const keys = holders((key, down) => {
    for (const c of controls) {
      if (c.dataset.key === key) showHeld(c, down);
    }
    if (!game.running()) {
      if (down && key === 'space') game.playAgain();
    } else {
      game.key(KEY_CODES[key], down);
    }
  });
  const touches = fingers(keys.hold, game.pictureStarts);
  for (const c of controls) showHeld(c, false);

  // The controls and the picture by Pointer Events: a finger, a mouse and
  // a pen press them alike, each pointer its own, captured by what it
  // pressed until it lifts; the picture is a start button for fingers and
  // pens, a mouse clicks it (below).
  const down = new Set();
  function pointed(e) {
    if (e.type === 'pointerdown' && e.pointerType === 'touch' && !touchUi) {
      touchUi = true;
      firstTouch();
      checkFocus();
    }
    const at = e.type === 'pointerdown' ? where(e.target) :
      e.type === 'pointermove' ? where(document.elementFromPoint(e.clientX, e.clientY)) : '';
    if (e.type === 'pointerdown') {
      const on = at === 'picture' && e.pointerType === 'mouse' ? '' : at;
      if (!on) return;
      down.add(e.pointerId);
      // Neither a focus taken from the game nor a press of the browser's
      if (on !== 'picture') e.preventDefault();
      try {
        e.target.setPointerCapture(e.pointerId);
      } catch (err) {
        // A pointer the browser no longer has: its end comes anyway.
      }
      touches.pointer('down', e.pointerId, on, down);
      return;
    }
    if (!down.has(e.pointerId)) return;
    if (e.type !== 'pointermove') down.delete(e.pointerId);
    touches.pointer(e.type === 'pointermove' ? 'move' : e.type === 'pointerup' ? 'up' : 'cancel', e.pointerId, at,
                    down);
  }
  function where(el) {
    const control = el && el.closest && el.closest('[data-key]');
    return control ? control.dataset.key : el && el.id === 'canvas' ? 'picture' : '';
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture'])
    document.addEventListener(type, pointed, true);
  // A finger on the picture or a control is the game's alone: no zoom, no
  // scrolling, no mouse made of it. Elsewhere (the notes, the page around)
  // the browser's own.
  document.addEventListener('touchstart', (e) => {
    if ([...e.changedTouches].some((t) => where(t.target))) e.preventDefault();
  }, { passive: false, capture: true });
  document.addEventListener('contextmenu', (e) => {
    if (touchUi && where(e.target)) e.preventDefault();
  });
  // Safari's own pinch comes as gesture events, which would zoom.
  for (const type of ['gesturestart', 'gesturechange', 'gestureend'])
    document.addEventListener(type, (e) => {
      if (frame.contains(e.target) || e.target.closest('#pad')) e.preventDefault();
    }, { passive: false });
  // A control worked without a pointer (Enter on it, or assistive
  // technology's press) taps its key for two animation frames, as a
  // finger would: the game reads a key held when its pass comes.
  for (const c of controls) {
    c.addEventListener('click', (e) => {
      if (e.detail !== 0 || c.getAttribute('aria-disabled') === 'true') return;
      keys.hold(c.dataset.key, 'click', true);
      requestAnimationFrame(() => requestAnimationFrame(() => keys.hold(c.dataset.key, 'click', false)));
    });
  }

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
  // that same one too. Fullscreen counts as left once its event came: the
  // browser clears fullscreenElement a moment before, and a key between
  // the two is still the one that left it.
  let leftFullscreenAt = -Infinity;
  let fullscreen = false;
  let escapeKept = false;
  document.addEventListener('fullscreenchange', () => {
    fullscreen = !!document.fullscreenElement;
    if (!fullscreen) leftFullscreenAt = performance.now();
  });
  window.addEventListener('keydown', (e) => {
    if (e.keyCode === 27 && (document.fullscreenElement || fullscreen || performance.now() - leftFullscreenAt < 1000)) {
      e.stopImmediatePropagation();
      e.preventDefault();
      escapeKept = true;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      return;
    }
    if (e.ctrlKey || e.metaKey) return;
    // A note's button with the focus takes Space as a keyboard's press.
    if (e.code === 'Space' && pageButton(e.target)) return;
    if (GAME_KEYS.has(e.code) || (e.code === 'Enter' && e.altKey)) e.preventDefault();
    if (e.code === 'Space' && !e.repeat) game.playAgain();
  }, true);
  window.addEventListener('keyup', (e) => {
    // Elsewhere Space plays again, and presses no control that has the
    // focus (a button takes Space as its key-up).
    if (e.code === 'Space' && !e.ctrlKey && !e.metaKey && !pageButton(e.target)) e.preventDefault();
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
      for (const c of controls) showHeld(c, false);
    },
  };
}
