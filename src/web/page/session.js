// What the page's modules share: its elements, whether the screen is a touch screen, the module
// and the run going on, the state a test reads, the visitor's remembered choices, and what the
// module tells the page about the programs.

export const $ = (id) => document.getElementById(id);

export const touchDevice = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

export const session = {
  machine: null,   // the module once its runtime is up, and until it stops
  running: false,  // a launcher choice is under way (the intro and the game, for Play)
  current: null,   // the program running now and how: { program, words, scripted, ... }
};

// What a test (or anyone curious) reads: the copies of the run going on or last ended,
// whether the launcher's choice has ended, and the last program's exit status.
export const state = { program: '', copies: 0, ended: false, status: null };
window.zorvane = state;

// Choices the visitor made, kept for the next visit where the browser allows it.
export const remembered = {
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

// What belongs to the programs and the machine, as the module says it once it is up: the names
// of the key file's make codes (keyNames), the game's own keys (gameKeys: start, end, quit), a
// room's default input delay (defaultDelay) and the time of one copy (copyMs).
export const facts = {};

export function learnFacts(machine) {
  const at = machine._zrv_page_facts();
  const end = machine.HEAPU8.indexOf(0, at);
  Object.assign(facts, JSON.parse(new TextDecoder().decode(machine.HEAPU8.subarray(at, end))));
}
