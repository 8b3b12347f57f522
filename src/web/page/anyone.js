// Playing anyone online: the relay pairs this page with the next player who asks. The launcher
// says how many wait; the wait shows how long it has lasted, with Stop waiting, and after a
// minute offers the computer instead. Once paired the game is a room's, played as rooms.js plays it.
import { playComputer } from './launcher.js';
import { launchRoom, room, roomHooks, showRoom, showRoomBox, stopWaiting } from './rooms.js';
import { $, session } from './session.js';

// A wait this long is offered the computer: a player who came to play should not sit alone.
const offerComputerAfterMs = 60000;
const countEveryMs = 5000;

let waitStarted = 0, waitTimer = 0, thenComputer = false;

// How many wait for a stranger now, as the relay says at GET /relay?any; null when it cannot say.
async function waitingNow() {
  try {
    const response = await fetch(`${location.origin}/relay?any`, { cache: 'no-store', signal: AbortSignal.timeout(3000) });
    if (!response.ok) return null;
    const n = Number((await response.text()).trim());
    return Number.isInteger(n) && n >= 0 ? n : null;
  } catch {
    return null;
  }
}

// The count beside the button, while the launcher is there to read it.
async function showCount() {
  if (document.hidden || session.running) return;
  const n = await waitingNow();
  room.waitingForAnyone = n;
  $('anyone-count').textContent = n === null ? '' : n === 0 ? 'nobody waits now'
    : n === 1 ? 'one player waits now' : `${n} players wait now`;
}

function showWait() {
  const seconds = Math.floor((Date.now() - waitStarted) / 1000);
  const minutes = Math.floor(seconds / 60);
  const waited = minutes > 0 ? `${minutes} min ${seconds % 60} s` : `${seconds} s`;
  showRoom(`Waiting for anyone to play… (${waited})`);
  if (Date.now() - waitStarted >= offerComputerAfterMs && $('anyone-computer').hidden) {
    $('anyone-computer').hidden = false;
    room.computerOffered = true;
  }
}

roomHooks.relayHere = () => {
  showCount();
  setInterval(showCount, countEveryMs);
};
roomHooks.waiting = () => {
  waitStarted = Date.now();
  $('anyone-wait').hidden = false;
  showWait();
  waitTimer = setInterval(showWait, 1000);
};
roomHooks.waitEnded = () => {
  clearInterval(waitTimer);
  $('anyone-wait').hidden = true;
  $('anyone-computer').hidden = true;
  showRoomBox();
};

async function playAnyone() {
  thenComputer = false;
  room.computerOffered = false;
  await launchRoom(`${location.origin}/`, Number($('room-delay').value), true);
  if (!thenComputer) return showCount();
  thenComputer = false;
  showRoom('');
  await playComputer();
}

$('anyone').addEventListener('click', playAnyone);
$('anyone-stop').addEventListener('click', stopWaiting);
// The wait ends as Stop waiting ends it, then the computer plays this player.
$('anyone-computer').addEventListener('click', () => {
  if (stopWaiting()) thenComputer = true;
});
