// The launcher beside the picture: its level remembered for the next visit (the labels' choice is
// in choices.js), and what each button launches.
import { resetKeys } from './keys.js';
import { announce } from './notices.js';
import { launch } from './runs.js';
import { $, remembered, session } from './session.js';

// How well the computer plays, weakest first, as the module's --computer=SEAT:LEVEL names them.
// A first game is played at the first.
const levels = ['beginner', 'easy', 'normal', 'hard'];

const level = $('level');
level.replaceChildren(...levels.map((name) => new Option(name, name)));
level.value = remembered.get('level', levels[0]);
if (level.selectedIndex < 0) level.value = levels[0];

function chooseLevel(name) {
  level.value = name;
  remembered.set('level', name);
  $('level-offer').hidden = true;
}
level.addEventListener('change', () => chooseLevel(level.value));

// Who won the last match against the computer, and at which level: { won, level }.
let lastMatch = null;

// The module's hook: a match ended, `player` won it.
export function matchWon(player) {
  const against = session.current?.against;
  if (!against || session.current.online) return;
  const won = player !== against.seat;
  lastMatch = { won, level: against.level };
  announce(won ? 'You win' : 'The computer wins');
}

// After a game against the computer: a level up after a win, down after a loss, where there is one.
function offerLevel() {
  const offer = $('level-offer');
  const at = levels.indexOf(lastMatch?.level);
  const next = at < 0 ? null : levels[at + (lastMatch.won ? 1 : -1)];
  offer.hidden = !next;
  if (!next) return;
  $('level-offer-text').textContent = lastMatch.won ? `You beat the computer at ${lastMatch.level}.`
    : `The computer beat you at ${lastMatch.level}.`;
  const change = $('level-change');
  change.textContent = lastMatch.won ? `Up to ${next}` : `Down to ${next}`;
  change.onclick = () => {
    chooseLevel(next);
    $('play').focus({ preventScroll: true });
  };
}

// What the game is asked for when it plays against the computer: the seat the computer takes
// and how well it plays, as the window's options say it.
const gameWords = (against) => against ? [`--computer=${against.seat}:${against.level}`] : [];

async function play(against) {
  if (!session.machine || session.running) return;
  const intro = { program: 'zrvintro', words: ['--any-key-ends'], skippable: true };
  lastMatch = null;
  announce('');
  $('level-offer').hidden = true;
  await launch([intro, { program: 'zorvane', words: gameWords(against), against }]);
  if (against) offerLevel();
}
// Play against the computer, as its button does (and a stranger's wait that gave up on one).
export const playComputer = () => play({ seat: 2, level: level.value });
$('play').addEventListener('click', playComputer);
$('play-two').addEventListener('click', () => play(null));
$('keys').addEventListener('click', () => launch([{ program: 'zrvsetup' }], { after: 'keys' }));
$('intro').addEventListener('click', () => launch([{ program: 'zrvintro' }]));
$('reset').addEventListener('click', resetKeys);
