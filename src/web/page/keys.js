// The players' keys: the key file the programs find, the player's own as the browser keeps it
// (or, for a scripted run, this page load's copy), and their names as the launcher lists them.
import { keyStore } from './key_store.js';
import { say } from './notices.js';
import { fit } from './screen.js';
import { $, facts, session } from './session.js';

const keysFile = '/keys/zorvane.kbd';
const defaultKeysFile = '/data/zorvane.kbd';

let ownKeys = null;     // the player's key file, for this visit at least (null: the defaults)
let scriptKeys = null;  // the key file of this page load's scripted runs

// Asked for at once, so that storage and the module load side by side.
const storedKeys = keyStore.load();

// The key file: each player's five keys in this order, player 1's first.
// `touch`: its touch control's label, `kind` the control's look.
export const actions = [
  { name: 'turbo', what: 'turbo on / off', touch: 'Turbo', kind: 'turbo' },
  { name: 'left', what: 'turn left', touch: '◀', kind: 'turn' },
  { name: 'right', what: 'turn right', touch: '▶', kind: 'turn' },
  { name: 'charge', what: 'charge a shell', touch: 'Charge', kind: 'charge' },
  { name: 'fire', what: 'fire, or burst it', touch: 'Fire', kind: 'fire' },
];

export const keyName = (code) => code === 0 ? 'none'
  : facts.keyNames[code] ?? `code ${code.toString(16).toUpperCase().padStart(2, '0')}`;

// The key file the programs will find: the player's own, or the one that comes with the page.
export function keyFile() {
  if (ownKeys) return ownKeys;
  try {
    return new Uint8Array(session.machine.FS.readFile(defaultKeysFile));
  } catch {
    return new Uint8Array(10);
  }
}

// A player's keys by action name, from a key file (missing codes are 0).
export function playerKeys(file, player) {
  const keys = {};
  actions.forEach((action, i) => { keys[action.name] = file[(player - 1) * 5 + i] ?? 0; });
  return keys;
}

// The table's rows: each action, and its key for each player, by name.
function keyRows(file) {
  return actions.map((action) => {
    const row = document.createElement('tr');
    const cells = [action.what, ...[1, 2].map((player) => keyName(playerKeys(file, player)[action.name]))];
    cells.forEach((text, i) => {
      const cell = document.createElement(i === 0 ? 'th' : 'td');
      cell.textContent = text;
      row.append(cell);
    });
    return row;
  });
}

export function listKeys() {
  $('key-list').querySelector('tbody').replaceChildren(...keyRows(keyFile()));
}

// Key help beside the picture: the keys of the file the run plays with, called up by its button.
const keyHelp = $('key-help-button');

// A run may play with other keys than the one before (after Keys): the help shows its own.
export function refreshKeyHelp() {
  if (!$('key-help').hidden) showKeyHelp(true);
}

function showKeyHelp(shown) {
  if (shown) $('key-help').querySelector('tbody').replaceChildren(...keyRows(keyFile()));
  $('key-help').hidden = !shown;
  document.body.classList.toggle('key-help-on', shown);
  keyHelp.setAttribute('aria-expanded', String(shown));
  fit();  // the picture makes room at once, not a frame later
}
keyHelp.addEventListener('click', () => {
  showKeyHelp(keyHelp.getAttribute('aria-expanded') !== 'true');
  // The keys are the game's again at once: Space must not press this button.
  if (session.running) $('screen').focus({ preventScroll: true });
});

function describeKeys() {
  say($('keys-note'), ownKeys ? 'Play uses your own keys (Reset keys brings the defaults back).'
    : 'Play uses the default keys.');
}

// Once the module is up: the player's keys as the browser kept them.
export async function takeStoredKeys() {
  ownKeys = await storedKeys;
  describeKeys();
  listKeys();
}

// A scripted run's keys start as the player's and stay this page load's.
export function copyKeysForScripts() {
  scriptKeys = ownKeys && new Uint8Array(ownKeys);
}

// The programs find the key file in their writable folder before the default one: the
// player's own, or for a scripted run the copy of this page load.
export function putKeysInPlace(scripted) {
  const keys = scripted ? scriptKeys : ownKeys;
  const fs = session.machine.FS;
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
    return new Uint8Array(session.machine.FS.readFile(keysFile));
  } catch {
    return null;  // the setup wrote nothing
  }
}

// After the setup ended well: what it wrote becomes the run's keys, the player's kept by the
// browser where it can.
export async function keepNewKeys(scripted) {
  if (scripted) {
    scriptKeys = writtenKeys() ?? scriptKeys;
    return;
  }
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

export async function resetKeys() {
  ownKeys = null;
  putKeysInPlace(false);
  listKeys();
  if (await keyStore.remove()) {
    say($('keys-note'), 'The default keys are back.');
  } else {
    say($('keys-note'), 'The default keys are back for this visit; this browser gives no access ' +
      'to its storage, so nothing there could be forgotten.', true);
  }
}
