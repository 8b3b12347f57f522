// The launcher beside the picture: its choices, the level and the labels remembered for the next
// visit, and what each button launches.
import { resetKeys } from './keys.js';
import { launch } from './runs.js';
import { $, remembered, session } from './session.js';

export function enableLauncher(enabled) {
  for (const control of $('launcher').querySelectorAll('button, select, input')) control.disabled = !enabled;
}

const level = $('level');
level.value = remembered.get('level', 'normal');
if (level.selectedIndex < 0) level.value = 'normal';
level.addEventListener('change', () => remembered.set('level', level.value));

const labels = $('labels');
labels.checked = remembered.get('labels', 'on') === 'on';
labels.addEventListener('change', () => remembered.set('labels', labels.checked ? 'on' : 'off'));

// Alt+L turned the labels of the game running on or off: the choice follows.
export function flipLabelsChoice() {
  labels.checked = !labels.checked;
  remembered.set('labels', labels.checked ? 'on' : 'off');
}

// The names over the picture (the players, the bars, who won), as the launcher's choice has it.
export function showLabels() {
  if (session.machine && session.running) session.machine._zrv_labels(labels.checked ? 1 : 0);
}

// What the game is asked for when it plays against the computer: the seat the computer takes
// and how well it plays, as the window's options say it.
const gameWords = (against) => against ? [`--computer=${against.seat}:${against.level}`] : [];

function play(against) {
  const intro = { program: 'zrvintro', words: ['--any-key-ends'], skippable: true };
  launch([intro, { program: 'zorvane', words: gameWords(against), against }]);
}
$('play').addEventListener('click', () => play({ seat: 2, level: level.value }));
$('play-two').addEventListener('click', () => play(null));
$('keys').addEventListener('click', () => launch([{ program: 'zrvsetup' }], { after: 'keys' }));
$('intro').addEventListener('click', () => launch([{ program: 'zrvintro' }]));
$('reset').addEventListener('click', resetKeys);
