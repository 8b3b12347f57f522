// The page's keyboard for the machine: each key by its place (KeyboardEvent.code) to the run
// going on, and every key let go when the page loses the keyboard.
import { flipLabelsChoice } from './choices.js';
import { toggleFullscreen } from './screen.js';
import { session } from './session.js';
import { touch } from './touch.js';

// A run sleeps (Asyncify) between its bus points, and emscripten's ccall made meanwhile hands
// back a promise of the run's end instead of the result: keys go to the exports directly,
// the code as a C string on the module's stack.
function keyToMachine(code, down, repeat, alt) {
  const machine = session.machine;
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

// As a run starts, the keys held now belong to no run.
export function holdOverKeys() {
  heldFromBefore.clear();
  keysDown.forEach((code) => heldFromBefore.add(code));
}

// The machine says what it took: 1 a key of its keyboard (the browser must not also scroll,
// tab or open help with it), 2 Alt+Enter, the page's own; 0 leaves the key to the browser.
function onKey(event, down) {
  if (down) keysDown.add(event.code); else keysDown.delete(event.code);
  if (!session.machine) return;
  if (!session.running) {  // Alt+Enter is the page's between runs too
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
  if (down && !event.repeat && event.altKey && event.code === 'KeyL' && session.current?.program === 'zorvane') {
    flipLabelsChoice();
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
  if (session.machine && session.running) session.machine._zrv_release_all();
}
window.addEventListener('blur', releaseAll);
window.addEventListener('pagehide', releaseAll);
document.addEventListener('visibilitychange', () => {
  if (document.hidden) releaseAll();
});
