// The launcher on a desktop: the title picture before anything runs, Play's intro ended by a key,
// and the keys listed by name after Keys, with the focus on no button a game key would press.
import { pageState, readCanvas, waitForCanvas, waitForState } from './browser.mjs';
import {
  check, launcherReady, nativeTitle, ownKeys, pressOwnKeys, startMatch, tap, waitForTitle, whole,
} from './real_keys.mjs';

// The launcher once the title picture is on the canvas under it.
async function openLauncher(env) {
  const page = await env.newPage();
  await page.goto(env.url('index.html'));
  await launcherReady(page);
  await waitForState(page, 'the launcher with its picture', () => window.zorvane.ended);
  return page;
}

// The names the launcher lists for each player, in the key file's order: turbo, turn left, turn
// right, charge, fire.
async function listedKeys(page) {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('#key-list tbody tr')];
    return [1, 2].map((player) => rows.map((row) => row.cells[player].textContent));
  });
}

async function focusedButton(page) {
  return page.evaluate(() => {
    const at = document.activeElement;
    return at && (at.tagName === 'BUTTON' || at.tagName === 'SELECT' || at.tagName === 'INPUT') ? at.id || at.textContent : null;
  });
}

export const cases = [
  {
    name: 'the launcher: the title picture on the canvas, the default keys by name, the level kept, a key ends Play\'s intro there and then',
    timeout: 60000,
    async run(env) {
      let page = await openLauncher(env);
      await page.selectOption('#level', 'hard');
      await page.close();
      page = await openLauncher(env);
      const level = await page.inputValue('#level');
      check(level === 'hard', `the next visit's level is ${level}, not the one chosen`);
      check(whole(await readCanvas(page)) === nativeTitle(env), 'the canvas under the launcher is not the title picture');
      const listed = await listedKeys(page);
      check(JSON.stringify(listed) === JSON.stringify([
        ['W', 'A', 'D', 'S', 'Left Shift'], ['Up arrow', 'Left arrow', 'Right arrow', 'Down arrow', 'Right Shift']]),
      `the launcher lists the keys as ${JSON.stringify(listed)}`);

      await page.click('#play-two');
      await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 20);
      const pressed = Date.now();
      await tap(page, 'KeyK');
      await waitForState(page, 'the title after the key', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1, 5000);
      const took = Date.now() - pressed;
      // Long before the six seconds and more the intro has left.
      check(took < 3000, `the title came ${took} ms after the key`);

      // The key that ended the intro starts no match, and X brings the launcher back over the picture.
      await waitForTitle(page);
      await tap(page, 'KeyX');
      await waitForState(page, 'the end of the game', () => window.zorvane.ended);
      check(await page.isVisible('#launcher'), 'the launcher did not come back');
      await waitForCanvas(page, 'the title picture again', (image) => whole(image) === nativeTitle(env), 5000);
      check(await focusedButton(page) === 'play', `after a game the focus is on ${await focusedButton(page)}, not the default choice`);
    },
  },
  {
    name: 'the launcher\'s Intro shows the intro whole: a key does not end it',
    timeout: 60000,
    async run(env) {
      const page = await openLauncher(env);
      await page.click('#intro');
      await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 20);
      await tap(page, 'KeyK');
      await page.waitForTimeout(500);
      const state = await pageState(page);
      check(!state.ended && state.program === 'zrvintro', `a key ended the whole intro: ${JSON.stringify(state)}`);
    },
  },
  {
    name: 'after Keys: "Keys saved", the new keys listed by name, no button has the focus',
    timeout: 120000,
    async run(env) {
      const page = await openLauncher(env);
      await page.click('#keys');
      await pressOwnKeys(page);
      await waitForCanvas(page, 'the title picture again', (image) => whole(image) === nativeTitle(env), 5000);
      const note = await page.textContent('#keys-note');
      check(/^Keys saved/.test(note), `after Keys the page says "${note}"`);
      const names = ownKeys.map((code) => code.slice(3));  // KeyT -> T
      const listed = await listedKeys(page);
      check(JSON.stringify(listed) === JSON.stringify([names.slice(0, 5), names.slice(5)]),
        `after Keys the launcher lists ${JSON.stringify(listed)}, not ${names}`);
      const focused = await focusedButton(page);
      check(focused === null, `after Keys the focus is on the button ${focused}`);
      // A game key now presses nothing on the page.
      await tap(page, 'Space');
      await tap(page, 'Enter');
      await page.waitForTimeout(300);
      const state = await pageState(page);
      check(state.ended && state.program === 'zrvsetup', `a key after Keys started ${state.program}`);
    },
  },
  {
    name: 'Key help: called up in a game, it lists each player\'s keys by name from the key file beside the picture, and the keys stay the game\'s',
    timeout: 120000,
    async run(env) {
      const page = await openLauncher(env);
      check(!await page.isVisible('#key-help-button'), 'Key help is offered beside the launcher, which lists the keys');
      await page.click('#keys');
      await pressOwnKeys(page);
      await page.click('#play-two');
      await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 5);
      await tap(page, 'Enter');
      await waitForTitle(page);
      await page.click('#key-help-button');
      await page.waitForFunction(() => document.getElementById('key-help').getBoundingClientRect().left
        >= document.getElementById('screen').getBoundingClientRect().right - 1, null, { timeout: 5000 }).catch(() => {});
      const help = await page.evaluate(() => {
        const box = document.getElementById('key-help');
        const rows = [...box.querySelectorAll('tbody tr')];
        const shown = box.getBoundingClientRect(), picture = document.getElementById('screen').getBoundingClientRect();
        return {
          visible: box.getClientRects().length > 0,
          beside: shown.left >= picture.right - 1 || shown.top >= picture.bottom - 1,
          expanded: document.getElementById('key-help-button').getAttribute('aria-expanded'),
          keys: [1, 2].map((player) => rows.map((row) => row.cells[player].textContent)),
          focus: document.activeElement?.id,
        };
      });
      const names = ownKeys.map((code) => code.slice(3));  // KeyT -> T
      check(help.visible && help.beside && help.expanded === 'true', `the key help: ${JSON.stringify(help)}`);
      check(JSON.stringify(help.keys) === JSON.stringify([names.slice(0, 5), names.slice(5)]),
        `the key help lists ${JSON.stringify(help.keys)}, not ${names}`);
      check(help.focus === 'screen', `after Key help the focus is on ${help.focus}, not the game`);
      // Space is the game's: it starts a match and presses no button.
      await startMatch(env, page);
      await page.click('#key-help-button');
      check(!await page.isVisible('#key-help'), 'Key help stays after its button is pressed again');
    },
  },
];
