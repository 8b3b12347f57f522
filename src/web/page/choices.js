// What the runs carry out of the launcher's choices, apart from the launcher itself so that the
// runs, the keys and the rooms need nothing of what launches them: the launcher's controls taken
// away while a program runs, and the labels over the picture as the player chose them.
import { $, remembered, session } from './session.js';

export function enableLauncher(enabled) {
  for (const control of $('launcher').querySelectorAll('button, select, input')) control.disabled = !enabled;
}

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
