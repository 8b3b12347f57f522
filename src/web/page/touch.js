// The touch controls: buttons beside the picture that press a seat's keys, as the keyboard
// would. Each finger holds its button's key until it lifts or the browser takes it away
// (pointercancel), and several fingers press at once. A key held by two buttons goes up when
// the last lets go.
import { actions, keyFile, playerKeys } from './keys.js';
import { $, facts, session } from './session.js';

const held = new Map();     // key code -> fingers on it
const fingers = new Map();  // pointerId -> the button it holds

function send(code, down) {
  if (session.machine && session.running) session.machine._zrv_touch(code, down ? 1 : 0);
}
function press(code) {
  const count = held.get(code) ?? 0;
  held.set(code, count + 1);
  if (count === 0) send(code, true);
}
function lift(code) {
  const count = held.get(code) ?? 0;
  if (count === 0) return;
  if (count === 1) {
    held.delete(code);
    send(code, false);
  } else {
    held.set(code, count - 1);
  }
}

function fingerUp(event) {
  const button = fingers.get(event.pointerId);
  if (!button) return;
  fingers.delete(event.pointerId);
  lift(Number(button.dataset.code));
  if (![...fingers.values()].includes(button)) button.classList.remove('pressed');
}

// `name`: what the button does, for a screen reader, where its label is a sign ("◀").
function button(label, code, kind, title, name = '') {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = `pad ${kind}`;
  element.textContent = label;
  element.title = title;
  if (name) element.setAttribute('aria-label', name);
  element.dataset.code = String(code);
  element.tabIndex = -1;  // a key pressed on the keyboard must never press these
  element.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (fingers.has(event.pointerId)) return;
    element.setPointerCapture?.(event.pointerId);
    fingers.set(event.pointerId, element);
    element.classList.add('pressed');
    press(code);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) element.addEventListener(type, fingerUp);
  // A tapped button takes no focus, where a key could press it.
  element.addEventListener('mousedown', (event) => event.preventDefault());
  element.addEventListener('focus', () => element.blur());
  element.addEventListener('contextmenu', (event) => event.preventDefault());
  return element;
}

function group(kind, ...buttons) {
  const element = document.createElement('div');
  element.className = `pad-group ${kind}`;
  element.append(...buttons);
  return element;
}

// A seat's buttons say what they do; with two seats on the screen, whose they are too.
const seatButton = (action, keys, player, alone, what = action.what) => button(action.touch, keys[action.name],
  action.kind, `player ${player}: ${what}`, alone ? what : `player ${player}: ${what}`);
const steer = (keys, player, alone) => group('steer',
  seatButton(actions[1], keys, player, alone), seatButton(actions[2], keys, player, alone));
const act = (keys, player, alone) => group('act',
  seatButton(actions[4], keys, player, alone, 'fire, or burst the shell'),
  seatButton(actions[3], keys, player, alone), seatButton(actions[0], keys, player, alone));
const game = (...which) => group('game', ...which.map((w) => ({
  start: () => button('Start', facts.gameKeys.start, 'key', 'Space: starts a match on the title'),
  end: () => button('End match', facts.gameKeys.end, 'key', 'Esc: ends the match'),
  quit: () => button('Quit', facts.gameKeys.quit, 'key', 'X: on the title, back to the menu'),
})[w]()));
const label = (text) => {
  const element = document.createElement('p');
  element.className = 'seat';
  element.textContent = text;
  return element;
};

export const touch = {
  // The controls for the seats people play; one seat on a phone, its steering under the left
  // thumb and its shots under the right, or a whole set on either side for two people.
  show(seats) {
    const file = keyFile();
    const left = $('pad-left'), right = $('pad-right');
    if (seats.length === 1) {
      const keys = playerKeys(file, seats[0]);
      left.replaceChildren(game('end', 'quit'), steer(keys, seats[0], true));
      right.replaceChildren(game('start'), act(keys, seats[0], true));
    } else {
      const one = playerKeys(file, 1), two = playerKeys(file, 2);
      left.replaceChildren(label('player 1'), game('start', 'end'), steer(one, 1), act(one, 1));
      right.replaceChildren(label('player 2'), game('quit'), steer(two, 2), act(two, 2));
    }
    left.hidden = right.hidden = false;
  },
  hide() {
    this.releaseAll();
    $('pad-left').hidden = $('pad-right').hidden = true;
  },
  // The machine lets go of its own holders' keys itself: only the buttons' look is left.
  releaseAll() {
    held.clear();
    fingers.clear();
    for (const element of document.querySelectorAll('.pad.pressed')) element.classList.remove('pressed');
  },
  // A tap anywhere: the intro's any key.
  tap() {
    send(facts.gameKeys.start, true);
    setTimeout(() => send(facts.gameKeys.start, false), 50);
  },
};

// A tap on the picture ends the intro as a key does.
$('stage').addEventListener('pointerdown', () => {
  if (session.current?.program === 'zrvintro' && session.current.skippable) touch.tap();
});
