// Replays: the last game offered as a file (Save replay) and as a link whose fragment holds it
// deflated (Share replay); a replay from such a link, a file chosen or dropped on the page,
// played on the canvas with its own controls. A replay is outside input: bounded in its size
// before and after inflating (while it inflates), and read by the module, which checks it whole
// and refuses it with one line. It plays on a drive of its own, never on the player's keys, and
// touches none of the launcher's choices.
import { readBounded } from './bounded.js';
import { beginRuns, endRuns, startRun } from './runs.js';
import { say } from './notices.js';
import { $, facts, session, state } from './session.js';

// A link a person can still send: a chat or a mail takes a few tens of kilobytes.
const mostLinkCharacters = 64 * 1024;
const fragmentKey = 'replay=';
const inputFile = '/replay-in.zrv';

// `overs`: how often the replay playing reached its end (again after each Restart).
state.replay = { playing: false, over: false, overs: 0, refused: '', link: '' };

const note = (text, failed = false) => say($('replay-note'), text, failed);

function refuse(line) {
  state.replay.refused = line;
  note(line, true);
}

// ---- the text, deflated and in base64url, and back

async function deflate(text) {
  const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function base64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it holds characters no replay link has');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  try {
    return await readBounded(stream, facts.replayBytes, () => new Error(`it inflates past ${facts.replayBytes} bytes, the most a replay may hold`));
  } catch (error) {
    if (error.message.startsWith('it inflates')) throw error;
    throw new Error('it is damaged (it does not inflate)');
  }
}

// ---- playing one

const playingWords = 'A replay: Space pauses, . shows one copy, 1, 4 and F choose the speed, R starts it again, Esc closes it.';

function showControls(on) {
  $('replay-box').hidden = !on;
  document.body.classList.toggle('replay-on', on);
  $('replay-pause').textContent = 'Pause';
}

function showRate(rate) {
  for (const [id, r] of [['replay-1', 1], ['replay-4', 4], ['replay-full', 0]]) $(id).setAttribute('aria-pressed', String(r === rate));
}

// The buttons follow the replay as its keys (Space, ., 1, 4, F) work it too.
let following = null;
function followControls(on) {
  clearInterval(following);
  if (!on) return;
  following = setInterval(() => {
    const standing = session.machine?._zrv_replay_state() ?? -1;
    if (standing < 0) return;
    $('replay-pause').textContent = standing & 1 ? 'Go on' : 'Pause';
    showRate([1, 4, 0][standing >> 1]);
  }, 200);
}

// Plays a replay's bytes (a file's, a link's inflated); the line that refused it, or ''.
async function play(bytes) {
  const machine = session.machine;
  if (!machine || session.running) {
    refuse('A replay plays once nothing else runs.');
    return;
  }
  if (bytes.length > facts.replayBytes) {
    refuse(`The replay is refused: it is larger than ${facts.replayBytes} bytes, the most a replay may hold.`);
    return;
  }
  machine.FS.writeFile(inputFile, bytes);
  await beginRuns();
  Object.assign(state, { program: 'zorvane', copies: 0, ended: false, status: null });
  Object.assign(state.replay, { playing: true, over: false, overs: 0, refused: '' });
  note('');
  say($('replay-state'), playingWords);
  showControls(true);
  showRate(1);
  followControls(true);
  // What the module says of the replay it refuses is its one line.
  const said = [];
  const toPage = machine.zrvStderr;
  machine.zrvStderr = (line) => {
    said.push(line);
    toPage(line);
  };
  let status = 2;
  try {
    startRun({ program: 'replay', scripted: false });
    status = await machine.ccall('zrv_replay', 'number', ['string'], [inputFile], { async: true });
  } finally {
    machine.zrvStderr = toPage;
    try {
      machine.FS.unlink(inputFile);
    } catch {
      // gone already
    }
    followControls(false);
    showControls(false);
    endRuns();
    Object.assign(state.replay, { playing: false });
    Object.assign(state, { status, ended: true });
  }
  if (status !== 0) refuse(`The replay is refused: ${said[0]?.replace(/^[a-z]+: /, '') ?? `it ended with ${status}`}.`);
  $('replay-open').focus({ preventScroll: true });
}

async function playLink(fragment) {
  try {
    if (fragment.length > mostLinkCharacters) throw new Error(`it is longer than ${mostLinkCharacters} characters`);
    await play(await inflate(fromBase64url(fragment)));
  } catch (error) {
    refuse(`The replay's link is refused: ${error.message}.`);
  }
}

async function playFile(file) {
  if (!file) return;
  if (file.size > facts.replayBytes) {
    refuse(`The replay "${file.name.slice(0, 60)}" is refused: it is larger than ${facts.replayBytes} bytes.`);
    return;
  }
  try {
    await play(await readBounded(file.stream(), facts.replayBytes, () => new Error('it grew past its size')));
  } catch (error) {
    refuse(`The replay "${file.name.slice(0, 60)}" is refused: ${error.message}.`);
  }
}

const requestedFragment = () => (location.hash.startsWith(`#${fragmentKey}`) ? location.hash.slice(1 + fragmentKey.length) : null);

// The page was opened on a replay's link: it plays. False when the address asks for none.
export async function playRequestedReplay() {
  const fragment = requestedFragment();
  if (fragment === null) return false;
  await playLink(fragment);
  return true;
}

window.addEventListener('hashchange', () => {
  const fragment = requestedFragment();
  if (fragment !== null && session.machine) playLink(fragment);
});

// ---- the controls, as the module numbers them (zrv_replay_control)

const controls = {
  'replay-pause': 0, 'replay-step': 1, 'replay-1': 2, 'replay-4': 3, 'replay-full': 4, 'replay-restart': 5, 'replay-close': 6,
};
for (const [id, what] of Object.entries(controls)) {
  $(id).addEventListener('click', () => {
    if (!session.machine || !state.replay.playing) return;
    session.machine._zrv_replay_control(what);
    if (what === 5) {
      state.replay.over = false;
      say($('replay-state'), playingWords);
    }
    $('screen').focus({ preventScroll: true });
  });
}

// The module's hook: the replay reached the recorded game's end and keeps its last screen.
export function replayOver() {
  state.replay.over = true;
  state.replay.overs += 1;
  say($('replay-state'), 'The replay is over: Restart plays it again, Close replay goes back.');
}

// ---- after a game: the replay kept

let lastReplay = '';

window.addEventListener('zrv-launcher-back', () => {
  if (!session.machine || state.replay.playing) return;
  const text = session.machine.ccall('zrv_last_replay', 'string', [], []);
  if (!text || text === lastReplay) return;
  lastReplay = text;
  $('replay-save').hidden = false;
  $('replay-share').hidden = false;
  $('replay-link-box').hidden = true;
  note('');
});

$('replay-save').addEventListener('click', () => {
  if (!lastReplay) return;
  const stamp = new Date().toISOString().slice(0, 16).replace(/[-:]/g, '').replace('T', '-');
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([lastReplay], { type: 'text/plain' }));
  link.download = `zorvane-${stamp}.zrv`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

$('replay-share').addEventListener('click', async () => {
  if (!lastReplay) return;
  const fragment = base64url(await deflate(lastReplay));
  if (fragment.length > mostLinkCharacters) {
    note(`This game is too long for a link (${Math.ceil(fragment.length / 1024)} KB); Save replay keeps it as a file.`, true);
    return;
  }
  const link = `${location.origin}${location.pathname}#${fragmentKey}${fragment}`;
  state.replay.link = link;
  $('replay-link').value = link;
  $('replay-link-box').hidden = false;
  note(`A link of ${Math.ceil(link.length / 1024)} KB that plays this game.`);
  try {
    await navigator.clipboard.writeText(link);
    note(`A link of ${Math.ceil(link.length / 1024)} KB that plays this game, copied.`);
  } catch {
    // the link stands in its box to copy
  }
});

$('replay-copy').addEventListener('click', () => {
  $('replay-link').select();
  navigator.clipboard?.writeText($('replay-link').value).catch(() => {});
});

$('replay-open').addEventListener('click', () => $('replay-file').click());
$('replay-file').addEventListener('change', () => {
  const file = $('replay-file').files[0];
  $('replay-file').value = '';
  playFile(file);
});

// A file dropped anywhere on the page.
document.addEventListener('dragover', (event) => {
  if ([...(event.dataTransfer?.types ?? [])].includes('Files')) event.preventDefault();
});
document.addEventListener('drop', (event) => {
  const file = event.dataTransfer?.files?.[0];
  if (!file) return;
  event.preventDefault();
  playFile(file);
});
