// Gamepads of the standard layout for the run going on.
//
// The Gamepad API tells nothing by itself: every animation frame of a run hands each gamepad's
// state to the machine, which acts only on what changed. A gamepad without the standard
// mapping has no places to go by and is left alone; one that goes away lets go of its keys.
// In an intro that any key ends, any button does. The frames are asked for only while a run
// has a gamepad to read (from its start, or from the browser's gamepadconnected on): a page
// that asks for every frame keeps the browser drawing them, a few percent of a core for
// nothing, and a phone's battery.
import { session } from './session.js';
import { touch } from './touch.js';

const padsSeen = new Set();
let padButtonsBefore = 0;
let polling = false;

export function pollPadsSoon() {
  if (polling) return;
  polling = true;
  requestAnimationFrame(pollPads);
}
window.addEventListener('gamepadconnected', pollPadsSoon);

function pollPads() {
  polling = false;
  const { machine, running, current } = session;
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
