// The page around the machine: the launcher, the screen on the canvas, the keys, the touch
// controls, the player's key file kept in the browser, and the state a test reads. The machine
// itself is zorvane.js (with zorvane.wasm and zorvane.data), loaded here once the hooks it calls
// are in place.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const stage = $('stage');
  const launcher = $('launcher');
  const hint = $('hint');
  const stderrBox = $('stderr-box');
  const stderrText = $('stderr');

  const programs = ['zorvane', 'zrvsetup', 'zrvintro'];
  const keysFile = '/keys/zorvane.kbd';
  const defaultKeysFile = '/data/zorvane.kbd';
  const touchDevice = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const hints = {
    zorvane: touchDevice ? '' : 'Space starts a match, Esc ends it, X on the title quits.',
    zrvsetup: `${touchDevice ? 'Keys needs a keyboard. ' : ''}Press each key it asks for: player 1’s five, then player 2’s.`,
    zrvintro: touchDevice ? 'A tap skips the intro.' : 'Any key skips the intro.',
  };

  // What a test (or anyone curious) reads: the copies of the run going on or last ended,
  // whether the launcher's choice has ended, and the last program's exit status.
  const state = { program: '', copies: 0, ended: false, status: null };
  window.zorvane = state;

  let machine = null;   // the module once its runtime is up
  let running = false;  // a launcher choice is under way (the intro and the game, for Play)
  let current = null;   // the program running now and how: { program, words, scripted }
  let ownKeys = null;   // the player's key file, for this visit at least (null: the defaults)
  let titlePicture = null;  // the title as the game first shows it, for the launcher

  function say(element, text, failed = false) {
    element.textContent = text;
    element.classList.toggle('failed', failed);
  }

  function stopped(why) {
    machine = null;
    running = false;
    state.ended = true;
    enableLauncher(false);
    say($('status'), `${why} Reloading the page starts it again.`, true);
  }

  // Choices the visitor made, kept for the next visit where the browser allows it.
  const remembered = {
    get(name, fallback) {
      try {
        return localStorage.getItem(`zorvane.${name}`) ?? fallback;
      } catch {
        return fallback;
      }
    },
    set(name, value) {
      try {
        localStorage.setItem(`zorvane.${name}`, value);
      } catch {
        // kept for this visit only
      }
    },
  };

  // --- The screen ---------------------------------------------------------------------------

  let image = null;  // reused from one copy to the next while the size stays

  function setCanvasSize(width, height) {
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;
    canvas.height = height;
    image = null;
    fit();
  }

  function draw(pointer, width, height) {
    setCanvasSize(width, height);
    image ??= context.createImageData(width, height);
    image.data.set(window.Module.HEAPU8.subarray(pointer, pointer + width * height * 4));
    context.putImageData(image, 0, 0);
  }

  function showTitlePicture() {
    if (!titlePicture) return;
    setCanvasSize(titlePicture.width, titlePicture.height);
    context.putImageData(titlePicture, 0, 0);
  }

  // The 4:3 picture the screen makes (mode 13h's 320x200 are shown as 320x240, the text
  // screen's 640x400 as 640x480), as large as the stage holds it. With a mouse, the largest whole
  // multiple, counted in device pixels so that every screen pixel covers the same number of
  // them; on a touch screen, where every bit of room counts, all the room there is.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const unitWidth = canvas.width, unitHeight = canvas.width * 3 / 4;
    const room = { width: stage.clientWidth * ratio, height: stage.clientHeight * ratio };
    const whole = Math.floor(Math.min(room.width / unitWidth, room.height / unitHeight));
    let width, height;
    if (whole >= 1 && !touchDevice) {
      width = unitWidth * whole;
      height = unitHeight * whole;
    } else {
      width = Math.min(room.width, room.height * 4 / 3);
      height = width * 3 / 4;
    }
    canvas.style.width = `${Math.floor(width) / ratio}px`;
    canvas.style.height = `${Math.floor(height) / ratio}px`;
  }

  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', () => {  // a new devicePixelRatio (zoom) resizes nothing
    layOut();
    fit();
  });
  fit();

  function toggleFullscreen() {
    const whole = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (touchDevice && whole.requestFullscreen) {  // the touch controls go along
      whole.requestFullscreen().catch((error) => console.warn('full screen refused:', error));
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => console.warn('full screen refused:', error));
    }
  }

  // In full screen the browser takes Esc to leave it, and Esc also ends a match. While a
  // program runs Esc is the program's (where the browser can lock the keyboard; holding Esc
  // still leaves full screen); between runs it is the browser's again.
  function escapeToProgram() {
    const keyboard = navigator.keyboard;
    if (!keyboard?.lock) return;
    if (running && document.fullscreenElement) {
      keyboard.lock().catch(() => {});
    } else {
      keyboard.unlock();
    }
  }
  document.addEventListener('fullscreenchange', escapeToProgram);

  $('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    if (running) canvas.focus({ preventScroll: true });
  });

  // --- The keys -----------------------------------------------------------------------------

  // A run sleeps (Asyncify) between its bus points, and emscripten's ccall made meanwhile hands
  // back a promise of the run's end instead of the result: keys go to the exports directly,
  // the code as a C string on the module's stack.
  function keyToMachine(code, down, repeat, alt) {
    const text = new TextEncoder().encode(code);
    const stack = machine.stackSave();
    try {
      const at = machine.stackAlloc(text.length + 1);
      machine.HEAPU8.set(text, at);
      machine.HEAPU8[at + text.length] = 0;
      return machine._zrv_key(at, down, repeat, alt);
    } finally {
      machine.stackRestore(stack);
    }
  }

  // Keys that were down when the program now running started (the one that ended the intro):
  // their repeats are no new presses, and must not start a match on the title.
  const heldFromBefore = new Set();
  const keysDown = new Set();

  // The machine says what it took: 1 a key of its keyboard (the browser must not also scroll,
  // tab or open help with it), 2 Alt+Enter, the page's own; 0 leaves the key to the browser.
  function onKey(event, down) {
    if (down) keysDown.add(event.code); else keysDown.delete(event.code);
    if (!machine) return;
    if (!running) {  // Alt+Enter is the page's between runs too
      if (down && event.altKey && event.code === 'Enter' && !event.repeat) {
        event.preventDefault();
        toggleFullscreen();
      }
      return;
    }
    if (heldFromBefore.has(event.code)) {
      if (!down) heldFromBefore.delete(event.code);
      event.preventDefault();
      return;
    }
    const taken = keyToMachine(event.code, down ? 1 : 0, event.repeat ? 1 : 0, event.altKey ? 1 : 0);
    if (taken === 0) return;
    // Alt+L is the host's own: the labels on or off, which the launcher's choice follows.
    if (labelsHere && down && !event.repeat && event.altKey && event.code === 'KeyL' && current?.program === 'zorvane') {
      labels.checked = !labels.checked;
      remembered.set('labels', labels.checked ? 'on' : 'off');
    }
    event.preventDefault();
    event.stopPropagation();
    if (taken === 2 && down && !event.repeat) toggleFullscreen();
  }
  window.addEventListener('keydown', (event) => onKey(event, true), true);
  window.addEventListener('keyup', (event) => onKey(event, false), true);

  // Keys let go while the page had no focus never come up here: without this they would stay
  // down for the program. The touch controls let go too.
  function releaseAll() {
    keysDown.clear();
    touch.releaseAll();
    if (machine && running) machine._zrv_release_all();
  }
  window.addEventListener('blur', releaseAll);
  window.addEventListener('pagehide', releaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseAll();
  });

  // The names of the keys the key file holds, by their make code. The file keeps no 0xE0
  // prefix: the grey arrows and the keypad's share their codes, and the arrows are named.
  const keyNames = (() => {
    const names = { 0x01: 'Esc', 0x0C: '-', 0x0D: '=', 0x0E: 'Backspace', 0x0F: 'Tab', 0x1A: '[', 0x1B: ']',
      0x1C: 'Enter', 0x1D: 'Ctrl', 0x27: ';', 0x28: '\'', 0x29: '`', 0x2A: 'Left Shift', 0x2B: '\\',
      0x33: ',', 0x34: '.', 0x35: '/', 0x36: 'Right Shift', 0x37: 'Keypad *', 0x38: 'Alt', 0x39: 'Space',
      0x3A: 'Caps Lock', 0x45: 'Num Lock', 0x46: 'Scroll Lock', 0x47: 'Home', 0x48: 'Up arrow',
      0x49: 'Page Up', 0x4A: 'Keypad -', 0x4B: 'Left arrow', 0x4C: 'Keypad 5', 0x4D: 'Right arrow',
      0x4E: 'Keypad +', 0x4F: 'End', 0x50: 'Down arrow', 0x51: 'Page Down', 0x52: 'Insert', 0x53: 'Delete',
      0x57: 'F11', 0x58: 'F12' };
    [...'1234567890'].forEach((c, i) => { names[0x02 + i] = c; });
    [...'QWERTYUIOP'].forEach((c, i) => { names[0x10 + i] = c; });
    [...'ASDFGHJKL'].forEach((c, i) => { names[0x1E + i] = c; });
    [...'ZXCVBNM'].forEach((c, i) => { names[0x2C + i] = c; });
    for (let i = 0; i < 10; ++i) names[0x3B + i] = `F${i + 1}`;
    return names;
  })();
  const keyName = (code) => code === 0 ? 'none' : keyNames[code] ?? `code ${code.toString(16).toUpperCase().padStart(2, '0')}`;

  // The key file: each player's five keys in this order, player 1's first.
  const actions = [
    { name: 'turbo', what: 'turbo on / off', touch: 'Turbo' },
    { name: 'left', what: 'turn left', touch: '◀' },
    { name: 'right', what: 'turn right', touch: '▶' },
    { name: 'charge', what: 'charge a shell', touch: 'Charge' },
    { name: 'fire', what: 'fire, or burst it', touch: 'Fire' },
  ];
  // The title's and a match's own keys, the game's and not the players'.
  const gameKeys = { start: 0x39, end: 0x01, quit: 0x2D };

  // The key file the programs will find: the player's own, or the one that comes with the page.
  function keyFile() {
    if (ownKeys) return ownKeys;
    try {
      return new Uint8Array(machine.FS.readFile(defaultKeysFile));
    } catch {
      return new Uint8Array(10);
    }
  }

  // A player's keys by action name, from a key file (missing codes are 0).
  function playerKeys(file, player) {
    const keys = {};
    actions.forEach((action, i) => { keys[action.name] = file[(player - 1) * 5 + i] ?? 0; });
    return keys;
  }

  function listKeys() {
    const file = keyFile();
    const rows = actions.map((action) => {
      const row = document.createElement('tr');
      const cells = [action.what, ...[1, 2].map((player) => keyName(playerKeys(file, player)[action.name]))];
      cells.forEach((text, i) => {
        const cell = document.createElement(i === 0 ? 'th' : 'td');
        cell.textContent = text;
        row.append(cell);
      });
      return row;
    });
    $('key-list').querySelector('tbody').replaceChildren(...rows);
  }

  // --- Touch controls -----------------------------------------------------------------------

  // Buttons beside the picture that press a seat's keys, as the keyboard would: each finger
  // holds its button's key until it lifts or the browser takes it away (pointercancel), and
  // several fingers press at once. A key held by two buttons goes up when the last lets go.
  const touch = (() => {
    const held = new Map();     // key code -> fingers on it
    const fingers = new Map();  // pointerId -> the button it holds

    function send(code, down) {
      if (machine && running) machine._zrv_touch(code, down ? 1 : 0);
    }
    function press(code) {
      const count = held.get(code) ?? 0;
      held.set(code, count + 1);
      if (count === 0) send(code, true);
    }
    function lift(code) {
      const count = held.get(code) ?? 0;
      if (count === 0) return;
      if (count === 1) {
        held.delete(code);
        send(code, false);
      } else {
        held.set(code, count - 1);
      }
    }

    function fingerUp(event) {
      const button = fingers.get(event.pointerId);
      if (!button) return;
      fingers.delete(event.pointerId);
      lift(Number(button.dataset.code));
      if (![...fingers.values()].includes(button)) button.classList.remove('pressed');
    }

    function button(label, code, kind, title) {
      const element = document.createElement('button');
      element.type = 'button';
      element.className = `pad ${kind}`;
      element.textContent = label;
      element.title = title;
      element.dataset.code = String(code);
      element.tabIndex = -1;  // a key pressed on the keyboard must never press these
      element.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        if (fingers.has(event.pointerId)) return;
        element.setPointerCapture?.(event.pointerId);
        fingers.set(event.pointerId, element);
        element.classList.add('pressed');
        press(code);
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) element.addEventListener(type, fingerUp);
      // A tapped button takes no focus, where a key could press it.
      element.addEventListener('mousedown', (event) => event.preventDefault());
      element.addEventListener('focus', () => element.blur());
      element.addEventListener('contextmenu', (event) => event.preventDefault());
      return element;
    }

    function group(kind, ...buttons) {
      const element = document.createElement('div');
      element.className = `pad-group ${kind}`;
      element.append(...buttons);
      return element;
    }

    const steer = (keys, player) => group('steer',
      button(actions[1].touch, keys.left, 'turn', `player ${player}: turn left`),
      button(actions[2].touch, keys.right, 'turn', `player ${player}: turn right`));
    const act = (keys, player) => group('act',
      button('Fire', keys.fire, 'fire', `player ${player}: fire, or burst the shell`),
      button('Charge', keys.charge, 'charge', `player ${player}: charge a shell`),
      button('Turbo', keys.turbo, 'turbo', `player ${player}: turbo on / off`));
    const game = (...which) => group('game', ...which.map((w) => ({
      start: () => button('Start', gameKeys.start, 'key', 'Space: starts a match on the title'),
      end: () => button('End match', gameKeys.end, 'key', 'Esc: ends the match'),
      quit: () => button('Quit', gameKeys.quit, 'key', 'X: on the title, back to the menu'),
    })[w]()));
    const label = (text) => {
      const element = document.createElement('p');
      element.className = 'seat';
      element.textContent = text;
      return element;
    };

    return {
      // The controls for the seats people play; one seat on a phone, its steering under the left
      // thumb and its shots under the right, or a whole set on either side for two people.
      show(seats) {
        const file = keyFile();
        const left = $('pad-left'), right = $('pad-right');
        if (seats.length === 1) {
          const keys = playerKeys(file, seats[0]);
          left.replaceChildren(game('end', 'quit'), steer(keys, seats[0]));
          right.replaceChildren(game('start'), act(keys, seats[0]));
        } else {
          const one = playerKeys(file, 1), two = playerKeys(file, 2);
          left.replaceChildren(label('player 1'), game('start', 'end'), steer(one, 1), act(one, 1));
          right.replaceChildren(label('player 2'), game('quit'), steer(two, 2), act(two, 2));
        }
        left.hidden = right.hidden = false;
      },
      hide() {
        this.releaseAll();
        $('pad-left').hidden = $('pad-right').hidden = true;
      },
      // The machine lets go of its own holders' keys itself: only the buttons' look is left.
      releaseAll() {
        held.clear();
        fingers.clear();
        for (const element of document.querySelectorAll('.pad.pressed')) element.classList.remove('pressed');
      },
      // A tap anywhere: the intro's any key.
      tap() {
        send(gameKeys.start, true);
        setTimeout(() => send(gameKeys.start, false), 50);
      },
    };
  })();

  // A tap on the picture ends the intro as a key does.
  stage.addEventListener('pointerdown', () => {
    if (current?.program === 'zrvintro' && current.skippable) touch.tap();
  });

  // --- Gamepads -----------------------------------------------------------------------------

  // The Gamepad API tells nothing by itself: every animation frame of a run hands each gamepad's
  // state to the machine, which acts only on what changed. A gamepad without the standard
  // mapping has no places to go by and is left alone; one that goes away lets go of its keys.
  // In an intro that any key ends, any button does. The frames are asked for only while a run
  // has a gamepad to read (from its start, or from the browser's gamepadconnected on): a page
  // that asks for every frame keeps the browser drawing them, a few percent of a core for
  // nothing, and a phone's battery.
  const padsSeen = new Set();
  let padButtonsBefore = 0;
  let polling = false;
  function pollPadsSoon() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(pollPads);
  }
  window.addEventListener('gamepadconnected', pollPadsSoon);
  function pollPads() {
    polling = false;
    const present = new Set();
    let anyButton = 0;
    if (machine && running && navigator.getGamepads) {
      for (const pad of navigator.getGamepads()) {
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        let buttons = 0;
        pad.buttons.forEach((button, i) => {
          if (i < 16 && button.pressed) buttons |= 1 << i;
        });
        anyButton |= buttons;
        const across = Math.max(-1, Math.min(1, pad.axes[0] ?? 0));
        machine._zrv_pad(pad.index, buttons, Math.round(across * 1000));
        present.add(pad.index);
      }
      for (const index of padsSeen) if (!present.has(index)) machine._zrv_pad_gone(index);
      if (anyButton && !padButtonsBefore && current?.program === 'zrvintro' && current.skippable) touch.tap();
    }
    padButtonsBefore = anyButton;
    padsSeen.clear();
    present.forEach((index) => padsSeen.add(index));
    if (present.size > 0) pollPadsSoon();
  }

  // --- The player's keys, kept by the browser -------------------------------------------------

  // One IndexedDB store holding the key file as its bytes. Where the browser refuses storage
  // (a private window, storage turned off) every call says so by its result instead of failing.
  const keyStore = (() => {
    const store = 'files', name = 'zorvane.kbd';
    const openTimeout = 5000;
    let opening = null;

    function open() {
      opening ??= new Promise((resolve) => {
        let request;
        try {
          request = indexedDB.open('zorvane', 1);
        } catch (error) {
          console.warn('no storage:', error);
          resolve(null);
          return;
        }
        // A browser that neither opens nor refuses must not hold the page up.
        const timer = setTimeout(() => resolve(null), openTimeout);
        const settle = (db) => { clearTimeout(timer); resolve(db); };
        request.onupgradeneeded = () => request.result.createObjectStore(store);
        request.onsuccess = () => settle(request.result);
        request.onerror = () => { console.warn('no storage:', request.error); settle(null); };
      });
      return opening;
    }

    // Runs one request in its own transaction; resolves to its result, or rejects.
    async function transact(mode, makeRequest) {
      const db = await open();
      if (!db) throw new Error('storage unavailable');
      return new Promise((resolve, reject) => {
        const transaction = db.transaction(store, mode);
        const request = makeRequest(transaction.objectStore(store));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onabort = transaction.onerror = () => reject(transaction.error ?? request.error);
      });
    }

    return {
      // The stored file, or null when there is none or nothing can be stored.
      async load() {
        try {
          const bytes = await transact('readonly', (s) => s.get(name));
          return bytes instanceof Uint8Array ? bytes : null;
        } catch {
          return null;
        }
      },
      // True when the whole new file is stored; the old one stays until then.
      async save(bytes) {
        try {
          await transact('readwrite', (s) => s.put(bytes, name));
          return true;
        } catch (error) {
          console.warn('keys not kept:', error);
          return false;
        }
      },
      async remove() {
        try {
          await transact('readwrite', (s) => s.delete(name));
          return true;
        } catch {
          return false;
        }
      },
    };
  })();

  function describeKeys() {
    say($('keys-note'), ownKeys ? 'Play uses your own keys (Reset keys brings the defaults back).'
      : 'Play uses the default keys.');
  }

  // The programs find the key file in their writable folder before the default one: the
  // player's own, or for a scripted run the copy of this page load (`keys`, null for none).
  function putKeysInPlace(keys) {
    const fs = machine.FS;
    if (keys) {
      fs.writeFile(keysFile, keys);
      return;
    }
    try {
      fs.unlink(keysFile);
    } catch {
      // there was none
    }
  }

  function writtenKeys() {
    try {
      return new Uint8Array(machine.FS.readFile(keysFile));
    } catch {
      return null;  // the setup wrote nothing
    }
  }

  async function keepNewKeys() {
    const bytes = writtenKeys();
    if (!bytes) return;
    ownKeys = bytes;
    listKeys();
    if (await keyStore.save(bytes)) {
      say($('keys-note'), 'Keys saved: this browser keeps them for your next visit.');
    } else {
      say($('keys-note'), 'Keys not saved: this browser refused to keep them (as a private window does), ' +
        'so they work for this visit only and the next one starts with the default keys.', true);
    }
  }

  async function resetKeys() {
    ownKeys = null;
    putKeysInPlace(null);
    listKeys();
    if (await keyStore.remove()) {
      say($('keys-note'), 'The default keys are back.');
    } else {
      say($('keys-note'), 'The default keys are back for this visit; this browser gives no access ' +
        'to its storage, so nothing there could be forgotten.', true);
    }
  }

  // --- The computer opponent and the labels -------------------------------------------------

  // Whether this build of the machine has the computer opponent and the labels to offer.
  const computerHere = true;
  const labelsHere = true;

  // What the game is asked for when it plays against the computer: the seat the computer takes
  // and how well it plays, as the window's options say it.
  function computerWords(seat, level) {
    return computerHere ? [`--computer=${seat}:${level}`] : [];
  }

  function gameWords(against) {
    return against ? computerWords(against.seat, against.level) : [];
  }

  // The names over the picture (the players, the bars, who won), as the launcher's choice has it.
  function showLabels() {
    if (labelsHere && machine && running) machine._zrv_labels(labels.checked ? 1 : 0);
  }

  // --- Runs -----------------------------------------------------------------------------------

  function enableLauncher(enabled) {
    for (const control of launcher.querySelectorAll('button, select, input')) control.disabled = !enabled;
  }

  // The seats people play with the touch controls; one on a phone.
  function touchSeats(against) {
    const phone = Math.min(window.innerWidth, window.innerHeight) < 600;
    if (against) return [3 - against.seat];
    return phone ? [1] : [1, 2];
  }

  function layOut() {
    const body = document.body;
    body.classList.toggle('portrait', window.innerHeight > window.innerWidth);
    body.classList.toggle('running', running);
    const pads = running && touchDevice && current?.program === 'zorvane' && !current.scripted;
    body.classList.toggle('pads-on', pads);
  }

  function showRunning(run) {
    current = run;
    launcher.hidden = run !== null;
    const program = run?.program ?? '';
    hint.hidden = !hints[program] || run?.scripted || (program === 'zrvintro' && !run.skippable);
    hint.textContent = hints[program] ?? '';
    if (program === 'zorvane' && touchDevice && !run.scripted) {
      touch.show(touchSeats(run.against));
    } else {
      touch.hide();
    }
    layOut();
  }

  function clearStderr() {
    stderrText.textContent = '';
    stderrBox.hidden = true;
  }

  function addStderr(line) {
    stderrText.textContent += `${line}\n`;
    stderrBox.hidden = false;
    stderrText.scrollTop = stderrText.scrollHeight;
  }

  // What every launch does before its first run and after its last, and as each run starts:
  // keys held from before belong to no run, the controls are the run's, its key file in place.
  async function beginRuns() {
    running = true;
    await picture;  // the title picture's own run, if it is still being taken
    escapeToProgram();
    clearStderr();
    say($('status'), '');
  }

  function startRun(run, keys) {
    heldFromBefore.clear();
    keysDown.forEach((code) => heldFromBefore.add(code));
    showRunning(run);
    pollPadsSoon();
    canvas.focus({ preventScroll: true });
    putKeysInPlace(keys);
  }

  function endRuns() {
    running = false;
    escapeToProgram();
    showRunning(null);
  }

  // Runs the programs one after the other while each ends well; the launcher comes back after
  // the last, over the title picture, or for a scripted run with the canvas keeping its screen.
  // Each run is { program, words (the page's options), skippable, against }; `script` "" is the
  // player's keys in real time, any other a key script on this page load's own copy of the keys.
  async function launch(runs, { script = '', until = '', after = null } = {}) {
    if (!machine || running) return;
    await beginRuns();
    Object.assign(state, { copies: 0, ended: false, status: null });
    const scripted = script !== '';
    let status = 0;
    try {
      for (const run of runs) {
        state.program = run.program;
        state.copies = 0;
        startRun({ ...run, scripted }, scripted ? scriptKeys : ownKeys);
        const ended = machine.ccall('zrv_run', 'number', ['string', 'string', 'string', 'string'],
          [run.program, script, until, (run.words ?? []).join(' ')], { async: true });
        if (run.program === 'zorvane' && !scripted) showLabels();  // the run is under way by now
        status = await ended;
        if (run.program === 'zrvsetup' && status === 0) {
          if (scripted) {
            scriptKeys = writtenKeys() ?? scriptKeys;
          } else {
            await keepNewKeys();
          }
        }
        if (status !== 0) break;
      }
    } catch (error) {
      stopped(`The machine stopped: ${error?.message ?? error}.`);
      return;
    }
    endRuns();
    if (!scripted) {
      await takeTitlePicture();
      showTitlePicture();
    }
    state.status = status;
    state.ended = true;
    // Focus stays off every button a game key would press: after Keys on the note of them,
    // which a screen reader reads; after a game on the default choice.
    if (after === 'keys') {
      $('keys-note').focus({ preventScroll: true });
    } else {
      $('play').focus({ preventScroll: true });
    }
  }

  // The launcher's choices, remembered for the next visit.
  const level = $('level');
  level.value = remembered.get('level', 'normal');
  if (level.selectedIndex < 0) level.value = 'normal';
  level.addEventListener('change', () => remembered.set('level', level.value));
  const labels = $('labels');
  labels.checked = remembered.get('labels', 'on') === 'on';
  labels.addEventListener('change', () => remembered.set('labels', labels.checked ? 'on' : 'off'));
  $('labels-choice').hidden = !labelsHere;
  if (!computerHere) {
    const note = $('computer-note');
    note.textContent = 'The computer opponent is not in this build yet: this plays two players.';
    note.hidden = false;
  }

  function play(against) {
    const intro = { program: 'zrvintro', words: ['--any-key-ends'], skippable: true };
    launch([intro, { program: 'zorvane', words: gameWords(against), against: computerHere ? against : null }]);
  }
  $('play').addEventListener('click', () => play({ seat: 2, level: level.value }));
  $('play-two').addEventListener('click', () => play(null));
  $('keys').addEventListener('click', () => launch([{ program: 'zrvsetup' }], { after: 'keys' }));
  $('intro').addEventListener('click', () => launch([{ program: 'zrvintro' }]));

  // --- Playing a friend online, through the relay that serves this page ----------------------

  // What a test reads of a room: the link, this page's player, the round trips measured, and
  // every copy's screen hash while the game ran.
  const room = { link: '', player: 0, relayRoundTrip: null, roundTrip: null, copies: [], hashes: [] };
  state.room = room;
  const copyMs = 1000 / 70;
  const defaultDelay = 3;
  let stoppingWait = false;  // the player asked to stop the room's wait

  // The room's box shows while it has a link to share or something to say, below the picture.
  function showRoomBox() {
    const box = $('room-box');
    box.hidden = $('room-share').hidden && $('room-status').textContent === '';
    document.body.classList.toggle('room-on', !box.hidden);
  }

  function showRoom(text, failed = false) {
    say($('room-status'), text, failed);
    showRoomBox();
  }

  function shareLink(shown) {
    $('room-share').hidden = !shown;
    showRoomBox();
  }

  // The delay that covers a key's way to the other machine, which is about one round trip to the
  // relay when both players are about as far from it: never less than the default.
  function suggestedDelay(relayMs) {
    return Math.max(defaultDelay, Math.ceil(relayMs / copyMs) + 1);
  }

  function offerDelays(suggested) {
    const select = $('room-delay');
    select.replaceChildren();
    for (let d = 0; d <= 20; ++d) {
      const option = document.createElement('option');
      option.value = String(d);
      option.textContent = d === suggested ? `${d} (suggested)` : String(d);
      select.append(option);
    }
    select.value = String(suggested);
    describeDelay();
  }

  // The delay in time, which a player reads better than in screen copies.
  function describeDelay() {
    $('room-delay-time').textContent = `delay, ${Math.round(Number($('room-delay').value) * copyMs)} ms`;
  }
  $('room-delay').addEventListener('change', describeDelay);

  // A few small requests to the relay, the median of their times.
  async function measureRelay() {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const start = performance.now();
      try {
        await fetch(`./?ping=${i}`, { method: 'HEAD', cache: 'no-store', signal: AbortSignal.timeout(3000) });
      } catch {
        return null;
      }
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return times[2];
  }

  async function offerOnline() {
    offerDelays(defaultDelay);
    if (!location.protocol.startsWith('http')) return;
    const ms = await measureRelay();
    if (ms === null) return;
    room.relayRoundTrip = ms;
    offerDelays(suggestedDelay(ms));
    $('room-relay-trip').textContent = `(round trip to this site: ${ms.toFixed(1)} ms)`;
  }

  async function copyRoomLink() {
    const field = $('room-link');
    try {
      await navigator.clipboard.writeText(field.value);
      showRoom('The link is copied: send it to your friend. Waiting for them to open it…');
    } catch {
      field.select();
      showRoom('Select the link and copy it with Ctrl+C. Waiting for your friend to open it…');
    }
  }

  function roomNews() {
    return {
      zrvRoomMade: (link) => {
        room.link = link;
        $('room-link').value = link;
        shareLink(true);
        showRoom('Waiting for your friend to open the link…');
      },
      zrvRoomPaired: (player) => {
        room.player = player;
        shareLink(false);  // the room is full: the link has done its work
        showRoom(`Your friend is here: you play player ${player}.`);
        canvas.focus({ preventScroll: true });
      },
      zrvRoomRoundTrip: (ms) => {
        room.roundTrip = ms;
        const delay = Number($('room-delay').value);
        const better = suggestedDelay(ms / 2);
        showRoom(`Your friend is here: you play player 1. Round trip through the relay: ${ms.toFixed(1)} ms` +
          (better > delay ? `; a delay of ${better} would suit this link better next time.` : '.'));
      },
      zrvRoomCopy: (copies, hash) => {
        room.copies.push(copies);
        room.hashes.push(hash);
      },
    };
  }

  // The game through the relay: `link` names the room to join, or none to make one. On a touch
  // screen the controls are one seat's: each machine plays its own.
  async function launchRoom(link, delay) {
    if (!machine || running) return;
    await beginRuns();
    Object.assign(state, { program: 'zorvane', copies: 0, ended: false, status: null });
    Object.assign(room, { link: '', player: 0, roundTrip: null, copies: [], hashes: [] });
    stoppingWait = false;
    startRun({ program: 'zorvane', online: true, against: { seat: 2 } }, ownKeys);
    const record = new URLSearchParams(location.search).has('record') ? '/room.keys' : '';
    let status;
    try {
      const ended = machine.ccall('zrv_room', 'number', ['string', 'number', 'string'], [link, delay, record],
        { async: true });
      showLabels();
      status = await ended;
    } catch (error) {
      stopped(`The machine stopped: ${error?.message ?? error}.`);
      return;
    }
    // The canvas keeps the game's last screen: how the match ended, or why the game with the
    // friend stopped.
    endRuns();
    shareLink(false);
    if (status === 0 && stoppingWait && room.player === 0) {
      showRoom('You stopped waiting: the room is closed, and its link joins no one.');
    } else {
      showRoom(status === 0 ? 'The game with your friend has ended.' : 'The game with your friend has ended: see what the program said.',
        status !== 0);
    }
    Object.assign(state, { status, ended: true });
    $('online').focus({ preventScroll: true });
  }

  // ?room=NAME: the room a friend made, joined at once.
  async function joinRequestedRoom() {
    const name = new URLSearchParams(location.search).get('room');
    if (name === null) return false;
    showRoom('Joining your friend\'s room…');
    await launchRoom(`${location.origin}/?room=${encodeURIComponent(name)}`, -1);
    return true;
  }

  $('online').addEventListener('click', () => launchRoom(`${location.origin}/`, Number($('room-delay').value)));
  $('room-copy').addEventListener('click', copyRoomLink);
  // Waiting can take a while, or be a mistake: Stop waiting closes the room as closing the
  // window does on the desktop.
  $('room-stop').addEventListener('click', () => {
    if (!machine || !running || room.player !== 0) return;
    stoppingWait = true;
    machine._zrv_close_wait();
    showRoom('Closing the room…');
  });

  $('reset').addEventListener('click', resetKeys);

  // The title as the game shows it first, run to its first copy in virtual time, for the
  // launcher to stand on; once a page load.
  let taking = false;
  let picture = null;  // the run that takes it, while it lasts
  function takeTitlePicture() {
    if (titlePicture || !machine) return Promise.resolve();
    picture ??= (async () => {
      taking = true;
      try {
        const status = await machine.ccall('zrv_run', 'number', ['string', 'string', 'string', 'string'],
          ['zorvane', '# the title alone\n', '#1', ''], { async: true });
        if (status === 0) titlePicture = context.getImageData(0, 0, canvas.width, canvas.height);
      } finally {
        taking = false;
        picture = null;
      }
    })();
    return picture;
  }

  // ?program=NAME[&input=URL][&until=STAMP]: that program at once, with a key script in
  // virtual time when one is named. A script runs on a key file of its own for this page load,
  // never the player's, and comes only from this page's own site: a link from anywhere else
  // must not be able to play, or set keys, in the visitor's name.
  const scriptLimit = 1 << 20;  // bytes; a long match's script takes some tens of KB
  let scriptKeys = null;

  async function fetchScript(input) {
    let url;
    try {
      url = new URL(input, location.href);
    } catch {
      throw new Error('it is no URL');
    }
    if (url.origin !== location.origin) throw new Error(`only this page's own site (${location.origin}) may give one`);
    // mode same-origin also refuses a redirect to another site.
    const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', signal: AbortSignal.timeout(15000) });
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const tooLarge = () => new Error(`it is larger than ${scriptLimit} bytes`);
    if (Number(response.headers.get('Content-Length') ?? 0) > scriptLimit) throw tooLarge();
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > scriptLimit) {
        reader.cancel().catch(() => {});
        throw tooLarge();
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return new TextDecoder().decode(bytes);
  }

  async function startRequested() {
    const query = new URLSearchParams(location.search);
    const program = query.get('program');
    if (program === null) return;
    const refuse = (why) => {
      addStderr(why);
      Object.assign(state, { program, copies: 0, ended: true, status: 2 });
    };
    if (!programs.includes(program)) {
      refuse(`page: no program named "${program}" (${programs.join(', ')})`);
      return;
    }
    let script = '';
    const input = query.get('input');
    if (input !== null) {
      try {
        // A script without events still means virtual time: the module takes "" for real keys.
        script = (await fetchScript(input)) || '\n';
      } catch (error) {
        refuse(`page: the key script "${input}" is refused: ${error.message}`);
        return;
      }
      scriptKeys = ownKeys && new Uint8Array(ownKeys);
    }
    await launch([{ program }], { script, until: query.get('until') ?? '' });
  }

  async function ready() {
    machine = window.Module;
    try {
      machine.FS.mkdir('/keys');
    } catch {
      // the module made it already
    }
    ownKeys = await storedKeys;
    describeKeys();
    listKeys();
    say($('status'), '');
    if (new URLSearchParams(location.search).has('program')) {
      enableLauncher(true);
      await startRequested();
      return;
    }
    await takeTitlePicture();
    showTitlePicture();
    enableLauncher(true);
    offerOnline();
    if (await joinRequestedRoom()) return;
    state.ended = true;
    $('play').focus({ preventScroll: true });
  }

  // Asked for at once, so that storage and the module load side by side.
  const storedKeys = keyStore.load();

  // --- The module -----------------------------------------------------------------------------

  window.Module = {
    noInitialRun: true,
    print: (line) => console.log(line),
    // What the programs say on their stderr is for the player, as on a terminal.
    printErr: (line) => {
      console.warn(line);
      addStderr(line);
    },
    zrvDraw: draw,
    zrvCopied: (copies) => { if (!taking) state.copies = copies; },
    zrvStderr: addStderr,
    ...roomNews(),
    onRuntimeInitialized: () => {
      ready().catch((error) => stopped(`The page could not start the machine: ${error?.message ?? error}.`));
    },
    onAbort: (what) => stopped(`The machine stopped: ${what}.`),
  };

  layOut();
  const script = document.createElement('script');
  script.src = 'zorvane.js';
  script.onerror = () => stopped('The machine (zorvane.js) could not be loaded.');
  document.body.append(script);
})();
