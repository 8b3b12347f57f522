// Runs of the programs, one at a time: what every launch does before its first run, as each run
// starts and after its last, the page laid out for the run, and the launch of the launcher's
// choices (the room's game is rooms.js's, on the same steps).
import { pollPadsSoon } from './gamepads.js';
import { holdOverKeys } from './keyboard.js';
import { keepNewKeys, putKeysInPlace, refreshKeyHelp } from './keys.js';
import { enableLauncher, showLabels } from './choices.js';
import { clearStderr, say, showHint } from './notices.js';
import {
  escapeToProgram, fit, focusCanvas, showTitlePicture, takeTitlePicture, titleTaken,
} from './screen.js';
import { $, session, state, touchDevice } from './session.js';
import { touch } from './touch.js';

// The module is gone: nothing more runs on this page load.
export function stopped(why) {
  session.machine = null;
  session.running = false;
  state.ended = true;
  enableLauncher(false);
  say($('status'), `${why} Reloading the page starts it again.`, true);
}

const smallScreen = () => Math.min(window.innerWidth, window.innerHeight) < 600;

// The seats people play with the touch controls; one on a phone.
function touchSeats(against) {
  if (against) return [3 - against.seat];
  return smallScreen() ? [1] : [1, 2];
}

export function layOut() {
  const body = document.body;
  const { running, current } = session;
  body.classList.toggle('portrait', window.innerHeight > window.innerWidth);
  // A phone has no keyboard to speak of: the keys' table and Keys give way to a word on it.
  body.classList.toggle('phone', touchDevice && smallScreen());
  body.classList.toggle('running', running);
  const pads = running && touchDevice && current?.program === 'zorvane' && !current.scripted;
  body.classList.toggle('pads-on', pads);
}

window.addEventListener('resize', () => {  // a new devicePixelRatio (zoom) resizes nothing
  layOut();
  fit();
});

function showRunning(run) {
  session.current = run;
  $('launcher').hidden = run !== null;
  showHint(run);
  if (run?.program === 'zorvane' && touchDevice && !run.scripted) {
    touch.show(touchSeats(run.against));
  } else {
    touch.hide();
  }
  layOut();
}

// What every launch does before its first run and after its last, and as each run starts:
// keys held from before belong to no run, the controls are the run's, its key file in place.
export async function beginRuns() {
  session.running = true;
  await titleTaken();  // the title picture's own run, if it is still being taken
  escapeToProgram();
  clearStderr();
  say($('status'), '');
}

export function startRun(run) {
  holdOverKeys();
  showRunning(run);
  pollPadsSoon();
  focusCanvas();
  putKeysInPlace(run.scripted);
  refreshKeyHelp();
}

export function endRuns() {
  session.running = false;
  escapeToProgram();
  showRunning(null);
}

// Runs the programs one after the other while each ends well; the launcher comes back after
// the last, over the title picture, or for a scripted run with the canvas keeping its screen.
// Each run is { program, words (the page's options), skippable, against }; `script` "" is the
// player's keys in real time, any other a key script on this page load's own copy of the keys.
export async function launch(runs, { script = '', until = '', after = null } = {}) {
  if (!session.machine || session.running) return;
  await beginRuns();
  Object.assign(state, { copies: 0, ended: false, status: null });
  const scripted = script !== '';
  let status = 0;
  try {
    for (const run of runs) {
      state.program = run.program;
      state.copies = 0;
      startRun({ ...run, scripted });
      const ended = session.machine.ccall('zrv_run', 'number', ['string', 'string', 'string', 'string'],
        [run.program, script, until, (run.words ?? []).join(' ')], { async: true });
      if (run.program === 'zorvane' && !scripted) showLabels();  // the run is under way by now
      status = await ended;
      if (run.program === 'zrvsetup' && status === 0) await keepNewKeys(scripted);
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
  window.dispatchEvent(new Event('zrv-launcher-back'));  // what the runs left behind (a replay) is offered
  // Focus stays off every button a game key would press: after Keys on the note of them,
  // which a screen reader reads; after a game on the default choice.
  if (after === 'keys') {
    $('keys-note').focus({ preventScroll: true });
  } else {
    $('play').focus({ preventScroll: true });
  }
}
