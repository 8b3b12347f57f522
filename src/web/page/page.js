// The page around the machine: the launcher, the screen on the canvas, the keys, the player's
// key file kept in the browser, and the state a test reads. The machine itself is zorvane.js
// (with zorvane.wasm and zorvane.data), loaded here once the hooks it calls are in place.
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
  const hints = {
    zorvane: 'Space starts a match, Esc ends it, X on the title quits.',
    zrvsetup: 'Press each key it asks for: player 1’s five, then player 2’s.',
    zrvintro: '',
  };

  // What a test (or anyone curious) reads: the copies of the run going on or last ended,
  // whether the launcher's choice has ended, and the last program's exit status.
  const state = { program: '', copies: 0, ended: false, status: null };
  window.zorvane = state;

  let machine = null;   // the module once its runtime is up
  let running = false;  // a launcher choice is under way (the intro and the game, for Play)
  let ownKeys = null;   // the player's key file, for this visit at least (null: the defaults)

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

  // --- The screen ---------------------------------------------------------------------------

  let image = null;  // reused from one copy to the next while the size stays

  function draw(pointer, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
      fit();
    }
    image ??= context.createImageData(width, height);
    image.data.set(window.Module.HEAPU8.subarray(pointer, pointer + width * height * 4));
    context.putImageData(image, 0, 0);
  }

  // The largest whole multiple of the screen's 4:3 picture that fits the stage, counted in
  // device pixels so that every screen pixel covers the same number of them. Mode 13h's
  // 320x200 make a 320x240 picture, the text screen's 640x400 a 640x480 one.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const unitWidth = canvas.width, unitHeight = canvas.width * 3 / 4;
    const room = { width: stage.clientWidth * ratio, height: stage.clientHeight * ratio };
    const whole = Math.floor(Math.min(room.width / unitWidth, room.height / unitHeight));
    let width, height;
    if (whole >= 1) {
      width = unitWidth * whole;
      height = unitHeight * whole;
    } else {  // not even once: the largest 4:3 that fits
      width = Math.min(room.width, room.height * 4 / 3);
      height = width * 3 / 4;
    }
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
  }

  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);  // a new devicePixelRatio (zoom) resizes nothing
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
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

  // The machine says what it took: 1 a key of its keyboard (the browser must not also scroll,
  // tab or open help with it), 2 Alt+Enter, the page's own; 0 leaves the key to the browser.
  function onKey(event, down) {
    if (!machine) return;
    if (!running) {  // Alt+Enter is the page's between runs too
      if (down && event.altKey && event.code === 'Enter' && !event.repeat) {
        event.preventDefault();
        toggleFullscreen();
      }
      return;
    }
    const taken = keyToMachine(event.code, down ? 1 : 0, event.repeat ? 1 : 0, event.altKey ? 1 : 0);
    if (taken === 0) return;
    event.preventDefault();
    event.stopPropagation();
    if (taken === 2 && down && !event.repeat) toggleFullscreen();
  }
  window.addEventListener('keydown', (event) => onKey(event, true), true);
  window.addEventListener('keyup', (event) => onKey(event, false), true);

  // Keys let go while the page had no focus never come up here: without this they would stay
  // down for the program.
  function releaseAll() {
    if (machine && running) machine._zrv_release_all();
  }
  window.addEventListener('blur', releaseAll);

  // --- Gamepads -----------------------------------------------------------------------------

  // The Gamepad API tells nothing by itself: every animation frame of a run hands each gamepad's
  // state to the machine, which acts only on what changed. A gamepad without the standard
  // mapping has no places to go by and is left alone; one that goes away lets go of its keys.
  const padsSeen = new Set();
  function pollPads() {
    const present = new Set();
    if (machine && running && navigator.getGamepads) {
      for (const pad of navigator.getGamepads()) {
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        let buttons = 0;
        pad.buttons.forEach((button, i) => {
          if (i < 16 && button.pressed) buttons |= 1 << i;
        });
        const across = Math.max(-1, Math.min(1, pad.axes[0] ?? 0));
        machine._zrv_pad(pad.index, buttons, Math.round(across * 1000));
        present.add(pad.index);
      }
      for (const index of padsSeen) if (!present.has(index)) machine._zrv_pad_gone(index);
    }
    padsSeen.clear();
    present.forEach((index) => padsSeen.add(index));
    requestAnimationFrame(pollPads);
  }
  requestAnimationFrame(pollPads);
  window.addEventListener('pagehide', releaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseAll();
  });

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

  // The programs find the player's file in their writable folder before the default one.
  function putKeysInPlace() {
    const fs = machine.FS;
    if (ownKeys) {
      fs.writeFile(keysFile, ownKeys);
      return;
    }
    try {
      fs.unlink(keysFile);
    } catch {
      // there was none
    }
  }

  async function keepNewKeys() {
    let bytes;
    try {
      bytes = new Uint8Array(machine.FS.readFile(keysFile));
    } catch {
      return;  // the setup wrote nothing
    }
    ownKeys = bytes;
    if (await keyStore.save(bytes)) {
      say($('keys-note'), 'Your keys are set, and this browser keeps them for your next visit.');
    } else {
      say($('keys-note'), 'Your keys are set for this visit only: this browser refused to keep them ' +
        '(as a private window does), so the next visit starts with the default keys.', true);
    }
  }

  async function resetKeys() {
    ownKeys = null;
    putKeysInPlace();
    if (await keyStore.remove()) {
      say($('keys-note'), 'The default keys are back.');
    } else {
      say($('keys-note'), 'The default keys are back for this visit; this browser gives no access ' +
        'to its storage, so nothing there could be forgotten.', true);
    }
  }

  // --- Runs -----------------------------------------------------------------------------------

  function enableLauncher(enabled) {
    for (const button of launcher.querySelectorAll('button')) button.disabled = !enabled;
  }

  function showRunning(program) {
    launcher.hidden = program !== '';
    hint.hidden = !hints[program];
    hint.textContent = hints[program] ?? '';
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

  // Runs the programs one after the other while each ends well; the launcher comes back after
  // the last, with the canvas keeping its screen. `script` "" is the player's keys in real time.
  async function launch(chosen, script = '', until = '') {
    if (!machine || running) return;
    running = true;
    escapeToProgram();
    Object.assign(state, { copies: 0, ended: false, status: null });
    clearStderr();
    say($('status'), '');
    let status = 0;
    try {
      for (const program of chosen) {
        state.program = program;
        state.copies = 0;
        showRunning(program);
        canvas.focus({ preventScroll: true });
        putKeysInPlace();
        status = await machine.ccall('zrv_run', 'number', ['string', 'string', 'string'],
          [program, script, until], { async: true });
        if (program === 'zrvsetup' && status === 0) await keepNewKeys();
        if (status !== 0) break;
      }
    } catch (error) {
      stopped(`The machine stopped: ${error?.message ?? error}.`);
      return;
    }
    running = false;
    escapeToProgram();
    showRunning('');
    state.status = status;
    state.ended = true;
    $('play').focus({ preventScroll: true });
  }

  // --- Playing a friend online, through the relay that serves this page ----------------------

  // What a test reads of a room: the link, this page's player, the round trips measured, and
  // every copy's screen hash while the game ran.
  const room = { link: '', player: 0, relayRoundTrip: null, roundTrip: null, copies: [], hashes: [] };
  state.room = room;
  const copyMs = 1000 / 70;
  const defaultDelay = 3;

  function showRoom(text, failed = false) {
    say($('room-status'), text, failed);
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
  }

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
        $('room-share').hidden = false;
        showRoom('Waiting for your friend to open the link…');
      },
      zrvRoomPaired: (player) => {
        room.player = player;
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

  // The game through the relay: `link` names the room to join, or none to make one.
  async function launchRoom(link, delay) {
    if (!machine || running) return;
    running = true;
    escapeToProgram();
    Object.assign(state, { program: 'zorvane', copies: 0, ended: false, status: null });
    Object.assign(room, { link: '', player: 0, roundTrip: null, copies: [], hashes: [] });
    clearStderr();
    showRunning('zorvane');
    canvas.focus({ preventScroll: true });
    putKeysInPlace();
    const record = new URLSearchParams(location.search).has('record') ? '/room.keys' : '';
    let status;
    try {
      status = await machine.ccall('zrv_room', 'number', ['string', 'number', 'string'], [link, delay, record],
        { async: true });
    } catch (error) {
      stopped(`The machine stopped: ${error?.message ?? error}.`);
      return;
    }
    running = false;
    escapeToProgram();
    showRunning('');
    $('room-share').hidden = true;
    showRoom(status === 0 ? 'The game with your friend has ended.' : 'The game with your friend has ended: see what the program said.',
      status !== 0);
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

  $('play').addEventListener('click', () => launch(['zrvintro', 'zorvane']));
  $('keys').addEventListener('click', () => launch(['zrvsetup']));
  $('intro').addEventListener('click', () => launch(['zrvintro']));
  $('reset').addEventListener('click', resetKeys);

  // ?program=NAME[&input=URL][&until=STAMP]: that program at once, with a key script in
  // virtual time when one is named.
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
        const response = await fetch(new URL(input, location.href), { signal: AbortSignal.timeout(15000) });
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        // A script without events still means virtual time: the module takes "" for real keys.
        script = (await response.text()) || '\n';
      } catch (error) {
        refuse(`page: cannot fetch the key script "${input}": ${error.message}`);
        return;
      }
    }
    await launch([program], script, query.get('until') ?? '');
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
    say($('status'), '');
    enableLauncher(true);
    offerOnline();
    if (await joinRequestedRoom()) return;
    await startRequested();
  }

  // Asked for at once, so that storage and the module load side by side.
  const storedKeys = keyStore.load();

  // --- The module -----------------------------------------------------------------------------

  window.Module = {
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    zrvDraw: draw,
    zrvCopied: (copies) => { state.copies = copies; },
    zrvStderr: addStderr,
    ...roomNews(),
    onRuntimeInitialized: () => {
      ready().catch((error) => stopped(`The page could not start the machine: ${error?.message ?? error}.`));
    },
    onAbort: (what) => stopped(`The machine stopped: ${what}.`),
  };

  const script = document.createElement('script');
  script.src = 'zorvane.js';
  script.onerror = () => stopped('The machine (zorvane.js) could not be loaded.');
  document.body.append(script);
})();
