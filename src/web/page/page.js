// The page around the machine: the launcher, the screen on the canvas, the keys, the touch
// controls, the player's key file kept in the browser, and the state a test reads, each a
// module of its own. The machine itself is zorvane.js (with zorvane.wasm and zorvane.data),
// loaded here once the hooks it calls are in place.
import './keyboard.js';
import { takeStoredKeys } from './keys.js';
import { enableLauncher } from './choices.js';
import { matchWon } from './launcher.js';
import { addStderr, say } from './notices.js';
import { programRequested, startRequested } from './requested.js';
import { joinRequestedRoom, offerOnline, roomNews } from './rooms.js';
import './anyone.js';
import { layOut, stopped } from './runs.js';
import { draw, showTitlePicture, takeTitlePicture, takingTitle } from './screen.js';
import { $, learnFacts, session, state } from './session.js';

async function ready() {
  const machine = window.Module;
  session.machine = machine;
  try {
    machine.FS.mkdir('/keys');
  } catch {
    // the module made it already
  }
  learnFacts(machine);
  await takeStoredKeys();
  say($('status'), '');
  if (programRequested()) {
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

window.Module = {
  noInitialRun: true,
  print: (line) => console.log(line),
  // What the programs say on their stderr is for the player, as on a terminal.
  printErr: (line) => {
    console.warn(line);
    addStderr(line);
  },
  zrvDraw: draw,
  zrvCopied: (copies) => { if (!takingTitle()) state.copies = copies; },
  zrvStderr: addStderr,
  zrvMatchWon: matchWon,
  ...roomNews,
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
