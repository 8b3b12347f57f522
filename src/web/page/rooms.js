// Playing a friend online, through the relay that serves this page: the room's link to share,
// what the room is doing, the input delay offered from a round trip to the site, and the game
// through the room, which a game with a stranger (anyone.js) plays as well.
import { showLabels } from './choices.js';
import { lastStderr, say } from './notices.js';
import { beginRuns, endRuns, startRun, stopped } from './runs.js';
import { focusCanvas } from './screen.js';
import { $, facts, session, state } from './session.js';

// What a test reads of a room: whether the site has a relay (null until it is known), the link,
// this page's player, the round trips measured, and every copy's screen hash while the game ran;
// of a stranger's game, the wait, how many the relay last said wait, the computer offered.
// `anyone`: the game is with a stranger the relay pairs this page with, not a friend's room.
// Of a room's watching: its watch link, how many the relay last said watch, whether this page
// watches, and the copy it followed live from once it had caught up.
export const room = { relay: null, link: '', player: 0, relayRoundTrip: null, roundTrip: null, copies: [], hashes: [],
  anyone: false, waiting: false, waitingForAnyone: null, computerOffered: false,
  watchLink: '', watchers: 0, watching: false, liveFrom: null };
state.room = room;
let stoppingWait = false;  // the player asked to stop the room's wait
let joinedWatchLink = '';  // the watch link of a friend's room this page joins, shown once in
// What a game with a stranger (anyone.js) shows of its own: the relay known to be here, the
// wait begun, the wait over (paired, stopped or ended).
export const roomHooks = { relayHere: null, waiting: null, waitEnded: null };

// Who the other player is, as the room's lines say it.
const other = () => room.anyone ? 'the other player' : 'your friend';
const Other = () => room.anyone ? 'The other player' : 'Your friend';

// The room's box shows while it has a link to share, a wait to stop or something to say, below
// the picture.
export function showRoomBox() {
  const box = $('room-box');
  box.hidden = $('room-share').hidden && $('room-watch').hidden && $('anyone-wait').hidden &&
    $('room-status').textContent === '';
  document.body.classList.toggle('room-on', !box.hidden);
}

export function showRoom(text, failed = false) {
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
  return Math.max(facts.defaultDelay, Math.ceil(relayMs / facts.copyMs) + 1);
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
  $('room-delay-time').textContent = `delay, ${Math.round(Number($('room-delay').value) * facts.copyMs)} ms`;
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

// A relay answers GET /healthz on its own address with "ok"; a static host of the site, or a
// folder opened from the disk, has none to make a room on.
async function relayHere() {
  if (!location.protocol.startsWith('http')) return false;
  try {
    const response = await fetch(`${location.origin}/healthz`, { cache: 'no-store', signal: AbortSignal.timeout(5000) });
    return response.ok && (await response.text()).trim() === 'ok';
  } catch {
    return false;
  }
}

// Play a friend online, where the site has a relay, with the delay its round trip suggests.
export async function offerOnline() {
  offerDelays(facts.defaultDelay);
  room.relay = await relayHere();
  $('online-choice').hidden = !room.relay;
  $('anyone-choice').hidden = !room.relay;
  if (room.relay) roomHooks.relayHere?.();
  if (!room.relay) {
    $('room-relay-trip').textContent = 'Play a friend online needs the game\'s relay, and this site has none.';
    return;
  }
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

// The watch link stays beside the game for as long as it lasts: anyone may come to watch at any
// time, and sees the match from its first copy.
function showWatchLink(link) {
  room.watchLink = link;
  $('room-watch-link').value = link;
  $('room-watch').hidden = !link;
  showRoomBox();
}

function showWatchers() {
  $('room-watchers').textContent = room.watchers === 1 ? '1 watching' : `${room.watchers} watching`;
}

async function copyWatchLink() {
  try {
    await navigator.clipboard.writeText($('room-watch-link').value);
  } catch {
    $('room-watch-link').select();
  }
}

// The module's hooks for what a room does as it goes.
export const roomNews = {
  zrvRoomMade: (link) => {
    room.link = link;
    $('room-link').value = link;
    shareLink(true);
    showWatchLink(link.replace('?room=', '?watch='));
    showRoom('Waiting for your friend to open the link…');
  },
  zrvRoomWaiting: () => {
    room.waiting = true;
    roomHooks.waiting?.();
  },
  zrvRoomPaired: (player) => {
    room.player = player;
    room.waiting = false;
    roomHooks.waitEnded?.();
    shareLink(false);  // the room is full: the link has done its work
    if (joinedWatchLink) showWatchLink(joinedWatchLink);
    showRoom(`${Other()} is here: you play player ${player}.`);
    focusCanvas();
  },
  zrvRoomRoundTrip: (ms) => {
    room.roundTrip = ms;
    const delay = Number($('room-delay').value);
    const better = suggestedDelay(ms / 2);
    showRoom(`${Other()} is here: you play player 1. Round trip through the relay: ${ms.toFixed(1)} ms` +
      (better > delay ? `; a delay of ${better} would suit this link better next time.` : '.'));
  },
  zrvRoomWatching: (watchers) => {
    room.watchers = watchers;
    showWatchers();
  },
  zrvRoomLive: (copies) => {
    room.liveFrom = copies;
    showRoom(`Watching the match live (caught up at copy ${copies}). Esc ends watching.`);
  },
  zrvRoomCopy: (copies, hash) => {
    room.copies.push(copies);
    room.hashes.push(hash);
  },
};

// The game through the relay: `link` names the room to join, or none to make one, or with
// `anyone` none for the relay to pair this page with a stranger. On a touch screen the controls
// are one seat's: each machine plays its own. Resolves when the game or the wait has ended.
export async function launchRoom(link, delay, anyone = false) {
  if (!session.machine || session.running) return;
  await beginRuns();
  const watching = link.includes('?watch=');
  Object.assign(state, { program: 'zorvane', copies: 0, ended: false, status: null });
  Object.assign(room, { link: '', player: 0, roundTrip: null, copies: [], hashes: [], anyone, waiting: false,
    watchLink: '', watchers: 0, watching, liveFrom: null });
  showWatchLink('');
  showWatchers();
  joinedWatchLink = link.includes('?room=') ? link.replace('?room=', '?watch=') : '';
  stoppingWait = false;
  startRun({ program: 'zorvane', online: true, against: { seat: 2 } });
  const record = new URLSearchParams(location.search).has('record') ? '/room.keys' : '';
  let status;
  try {
    const ended = session.machine.ccall('zrv_room', 'number', ['string', 'number', 'string', 'number'],
      [link, delay, record, anyone ? 1 : 0], { async: true });
    showLabels();
    status = await ended;
  } catch (error) {
    stopped(`The machine stopped: ${error?.message ?? error}.`);
    return;
  }
  // The canvas keeps the game's last screen: how the match ended, or why the game with the
  // friend stopped.
  endRuns();
  room.waiting = false;
  roomHooks.waitEnded?.();
  shareLink(false);
  showWatchLink('');
  if (watching) {
    const why = lastStderr().replace(/\.$/, '');
    showRoom(status === 0 ? 'The match you watched has ended.' :
      why ? `Watching has ended: ${why}.` : 'Watching has ended: see what the program said.', status !== 0);
  } else if (status === 0 && stoppingWait && room.player === 0) {
    showRoom(anyone ? 'You stopped waiting for anyone.' : 'You stopped waiting: the room is closed, and its link joins no one.');
  } else if (status === 0) {
    showRoom(`The game with ${other()} has ended.`);
  } else {
    // Why, as the game says it: the relay gone quiet, the connection closed, the room refused,
    // nobody came.
    const why = lastStderr().replace(/\.$/, '');
    const what = anyone && room.player === 0 ? 'The wait for anyone has ended' : `The game with ${other()} has ended`;
    showRoom(why ? `${what}: ${why}.` : `${what}: see what the program said.`, true);
  }
  Object.assign(state, { status, ended: true });
  $(anyone ? 'anyone' : 'online').focus({ preventScroll: true });
  return status;
}

// ?room=NAME: the room a friend made, joined at once; ?watch=NAME: its match, watched.
export async function joinRequestedRoom() {
  const watched = new URLSearchParams(location.search).get('watch');
  if (watched !== null) {
    showRoom('Watching the match: catching up from its first copy…');
    await launchRoom(`${location.origin}/?watch=${encodeURIComponent(watched)}`, -1);
    return true;
  }
  const name = new URLSearchParams(location.search).get('room');
  if (name === null) return false;
  showRoom('Joining your friend\'s room…');
  await launchRoom(`${location.origin}/?room=${encodeURIComponent(name)}`, -1);
  return true;
}

$('online').addEventListener('click', () => launchRoom(`${location.origin}/`, Number($('room-delay').value)));
$('room-copy').addEventListener('click', copyRoomLink);
$('room-watch-copy').addEventListener('click', copyWatchLink);
// Waiting can take a while, or be a mistake: Stop waiting closes the room as closing the
// window does on the desktop. False when there is no wait to stop.
export function stopWaiting() {
  if (!session.machine || !session.running || room.player !== 0) return false;
  stoppingWait = true;
  session.machine._zrv_close_wait();
  showRoom(room.anyone ? 'Stopping the wait…' : 'Closing the room…');
  return true;
}
$('room-stop').addEventListener('click', stopWaiting);
