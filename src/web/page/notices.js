// What the page says in words: its status lines, the hint under the picture for the program
// running, and the lines the programs write to standard error, which are for the player as on
// a terminal.
import { $, touchDevice } from './session.js';

export function say(element, text, failed = false) {
  element.textContent = text;
  element.classList.toggle('failed', failed);
}

const hints = {
  zorvane: touchDevice ? '' : 'Space starts a match, Esc ends it, X on the title quits.',
  zrvsetup: `${touchDevice ? 'Keys needs a keyboard. ' : ''}Press each key it asks for: player 1’s five, then player 2’s.`,
  zrvintro: touchDevice ? 'A tap skips the intro.' : 'Any key skips the intro.',
};

// The hint for a run (null: none runs). A scripted run needs none, nor the whole intro.
export function showHint(run) {
  const hint = $('hint');
  const program = run?.program ?? '';
  hint.hidden = !hints[program] || run?.scripted || (program === 'zrvintro' && !run.skippable);
  hint.textContent = hints[program] ?? '';
}

// What a match's end means for the player, for a screen reader (an ARIA live region). The region
// is emptied first and filled a moment later, so that a second loss in a row is said again.
let announcing = null;
export function announce(text) {
  const region = $('match-news');
  clearTimeout(announcing);
  region.textContent = '';
  if (text) announcing = setTimeout(() => { region.textContent = text; }, 100);
}

let lastLine = '';  // the last line the programs wrote since the box was cleared

// What the program said last, without its name in front ("zorvane: ..."), or "".
export const lastStderr = () => lastLine.replace(/^[a-z]+: /, '');

export function clearStderr() {
  $('stderr').textContent = '';
  $('stderr-box').hidden = true;
  lastLine = '';
}

export function addStderr(line) {
  if (line.trim() !== '') lastLine = line;
  const text = $('stderr');
  text.textContent += `${line}\n`;
  $('stderr-box').hidden = false;
  text.scrollTop = text.scrollHeight;
}
