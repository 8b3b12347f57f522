// The page played with real keys (Playwright's keyboard), in real time: the title and a match,
// steering, the launcher, a lost focus, and the player's own keys kept by the browser or not.
import { pageState, readCanvas, region, waitForCanvas, waitForState } from './browser.mjs';
import { runNative } from './native.mjs';

// The panel right of the arena shows each player's ship turned to its heading, player 1's in
// the top half, and the bars of strength, fuel and charge, which stay put while nobody flies
// or charges. The page's labels name the bars above and left of them, where the game draws
// nothing: the panel is compared without those places.
export const icon = (image, player) => region(image, 220, player === 1 ? 20 : 120, 280, player === 1 ? 75 : 175);
export const panel = (image) => region(image, 230, 20, 320, 100) + '/' + region(image, 230, 120, 320, 200);
export const whole = (image) => region(image, 0, 0, image.width, image.height);

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The native first frame of a match: what the panel shows before anyone steers.
let startPanel = null;
export function matchStartPanel(env) {
  startPanel ??= panel(runNative(env.nativeDir, env.workDir, 'zorvane', '0 down Space\n10 up Space\n', '#2').screen);
  return startPanel;
}

// The native title as the game shows it first: the picture the launcher stands on.
let titlePicture = null;
export function nativeTitle(env) {
  titlePicture ??= whole(runNative(env.nativeDir, env.workDir, 'zorvane', '', '#1').screen);
  return titlePicture;
}

export async function waitForTitle(page) {
  await waitForState(page, 'the title', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1, 30000);
  // The wins are printed over the picture after it is shown: the title is the screen once it
  // holds still.
  let last = null;
  return waitForCanvas(page, 'a still title', (image) => {
    const now = whole(image);
    const still = now === last;
    last = now;
    return image.width === 320 && still;
  });
}

// From the title: Space starts a match, whose panel is the native one at its start.
export async function startMatch(env, page) {
  const title = await waitForTitle(page);
  await tap(page, 'Space');
  await waitForCanvas(page, 'the start of a match', (image) => image.width === 320 && panel(image) === matchStartPanel(env));
  return title;
}

// A press as a hand makes it: the game looks at its keys once a frame, so a key let go before
// the next frame was never down for it.
export async function tap(page, code) {
  await page.keyboard.down(code);
  await page.waitForTimeout(100);
  await page.keyboard.up(code);
}

// Holds a key for a while: whether each player's ship turned meanwhile.
async function holdAndSee(page, code, ms = 400) {
  const before = await readCanvas(page);
  await page.keyboard.down(code);
  await page.waitForTimeout(ms);
  const during = await readCanvas(page);
  await page.keyboard.up(code);
  await page.waitForTimeout(100);  // the release reaches the game
  return { 1: icon(before, 1) !== icon(during, 1), 2: icon(before, 2) !== icon(during, 2) };
}

async function expectSteers(page, code, player) {
  const turned = await holdAndSee(page, code);
  check(turned[player] && !turned[3 - player], `${code} held: player 1 turned ${turned[1]}, player 2 ${turned[2]}; only player ${player} should`);
}

async function expectNoSteer(page, code) {
  const turned = await holdAndSee(page, code);
  check(!turned[1] && !turned[2], `${code} held turned a ship (player 1 ${turned[1]}, player 2 ${turned[2]})`);
}

// Whether a ship turns over `ms`, held keys left as they are.
export async function turning(page, player, ms = 400) {
  const before = await readCanvas(page);
  await page.waitForTimeout(ms);
  return icon(before, player) !== icon(await readCanvas(page), player);
}

// The keydown events the page saw, and whether it kept each from the browser; this listener
// comes after the page's own.
async function watchKeys(page) {
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.code, e.defaultPrevented]), true);
  });
}
async function prevented(page, code) {
  const seen = await page.evaluate((c) => window.keysSeen.filter(([k]) => k === c).map(([, p]) => p), code);
  check(seen.length > 0, `the page saw no ${code}`);
  return seen.at(-1);
}

// Player 1 on T F H G Q, player 2 on I J L K P, pressed one a second as the setup asks; and
// the bindings file they make.
export const ownKeys = ['KeyT', 'KeyF', 'KeyH', 'KeyG', 'KeyQ', 'KeyI', 'KeyJ', 'KeyL', 'KeyK', 'KeyP'];
export const ownFile = [0x14, 0x21, 0x23, 0x22, 0x10, 0x17, 0x24, 0x26, 0x25, 0x19];

export async function pressOwnKeys(page) {
  await waitForCanvas(page, 'the setup', (image) => image.width === 640, 20000);
  await page.waitForTimeout(1000);  // the first prompt waits half a second before it listens
  for (const code of ownKeys) {
    await tap(page, code);
    await page.waitForTimeout(900);
  }
  await waitForState(page, 'the end of the setup', () => window.zorvane.ended, 15000);
  const state = await pageState(page);
  check(state.status === 0, `the setup ended with ${state.status}: ${state.stderr}`);
  const file = await page.evaluate(() => Array.from(window.Module.FS.readFile('/keys/zorvane.kbd')));
  check(JSON.stringify(file) === JSON.stringify(ownFile), `zorvane.kbd holds ${file}, not ${ownFile}`);
}

export async function keysNote(page) {
  return page.evaluate(() => {
    const note = document.getElementById('keys-note');
    return { text: note.textContent, failed: note.classList.contains('failed') };
  });
}

export async function launcherReady(page) {
  await waitForState(page, 'the launcher', () => !document.getElementById('play').disabled
    && !document.getElementById('launcher').hidden, 20000);
}

// The launcher's two players: the intro, then the game, whose match steers with the player's own keys.
async function playWithOwnKeys(env, page) {
  await launcherReady(page);
  await page.click('#play-two');
  await startMatch(env, page);
  await expectNoSteer(page, 'KeyD');
  await expectSteers(page, 'KeyH', 1);
  await expectSteers(page, 'KeyL', 2);
}

// A gamepad of the standard mapping, stood in for navigator.getGamepads: the test presses its
// buttons (by the mapping's index) and plugs it out through window.pad.
function standInGamepad() {
  const pad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  let plugged = true;
  window.pad = {
    press(i, down) { pad.buttons[i] = { pressed: down, value: down ? 1 : 0 }; },
    unplug() { plugged = false; },
  };
  navigator.getGamepads = () => [plugged ? pad : null, null, null, null];
}
const dpadRight = 15, start = 9;

// Counts the animation frames the page asks for, in window.framesAsked.
function countFramesAsked() {
  window.framesAsked = 0;
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    ++window.framesAsked;
    return ask(callback);
  };
}

async function framesAskedOver(page, ms) {
  const before = await page.evaluate(() => window.framesAsked);
  await page.waitForTimeout(ms);
  return (await page.evaluate(() => window.framesAsked)) - before;
}

export const cases = [
  {
    name: 'real keys: Space starts a match, held keys steer, Esc ends it, X ends the program',
    timeout: 60000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html?program=zorvane'));
      await watchKeys(page);
      const title = await startMatch(env, page);
      check(await prevented(page, 'Space'), 'Space during a run was left to the browser (it scrolls)');

      await expectSteers(page, 'KeyD', 1);
      await expectSteers(page, 'ArrowLeft', 2);
      check(!await turning(page, 1) && !await turning(page, 2), 'a ship kept turning with no key held');
      for (const code of ['ArrowLeft', 'Tab', 'F1']) {
        await tap(page, code);
        check(await prevented(page, code), `${code} during a run was left to the browser`);
      }

      const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
      for (const expected of ['stage', null]) {
        await page.keyboard.down('Alt');
        await tap(page, 'Enter');
        await page.keyboard.up('Alt');
        await page.waitForFunction((e) => (document.fullscreenElement?.id ?? null) === e, expected, { timeout: 5000 })
          .catch(async () => check(false, `Alt+Enter: full screen is ${await fullscreen()}, not ${expected}`));
      }

      await tap(page, 'Escape');
      await waitForCanvas(page, 'the title again', (image) => image.width === 320 && whole(image) === whole(title));

      await tap(page, 'KeyX');
      await waitForState(page, 'the end of the game', () => window.zorvane.ended);
      const state = await pageState(page);
      check(state.status === 0, `the game ended with ${state.status}`);
      check(await page.isVisible('#launcher') && !await page.isDisabled('#play'), 'the launcher did not come back');
      await waitForCanvas(page, 'the title picture under the launcher, not the text screen the game left',
        (image) => whole(image) === nativeTitle(env), 5000);
      await tap(page, 'ArrowDown');
      check(!await prevented(page, 'ArrowDown'), 'with no program running, the page still kept keys from the browser');
    },
  },
  {
    name: 'a lost focus or a hidden page lets go of every held key',
    timeout: 60000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html?program=zorvane'));
      await startMatch(env, page);
      const losses = {
        blur: () => window.dispatchEvent(new Event('blur')),
        hidden: () => {
          Object.defineProperty(document, 'hidden', { value: true, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
          delete document.hidden;
        },
      };
      for (const [how, lose] of Object.entries(losses)) {
        await page.keyboard.down('KeyD');
        check(await turning(page, 1), `${how}: holding D did not turn player 1`);
        await page.evaluate(lose);
        await page.waitForTimeout(100);
        check(!await turning(page, 1, 500), `${how}: player 1 kept turning after the page lost the keyboard`);
        await page.keyboard.up('KeyD');
      }
    },
  },
  {
    name: 'Keys: ten presses make zorvane.kbd, kept across a reload for Play; Reset keys brings the defaults back',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html?program=zrvsetup'));
      await pressOwnKeys(page);
      const kept = await keysNote(page);
      check(!kept.failed && /keeps them/.test(kept.text), `after the setup the page says: "${kept.text}"`);

      await page.goto(env.url('index.html'));
      await launcherReady(page);
      check(/your own keys/.test((await keysNote(page)).text), 'after a reload the page does not tell of the own keys');
      await playWithOwnKeys(env, page);

      await tap(page, 'Escape');
      await waitForTitle(page);
      await tap(page, 'KeyX');
      await launcherReady(page);
      await page.click('#reset');
      await page.waitForFunction(() => /default keys are back/.test(document.getElementById('keys-note').textContent), null, { timeout: 5000 });
      await page.goto(env.url('index.html?program=zorvane'));
      await startMatch(env, page);
      await expectSteers(page, 'KeyD', 1);
    },
  },
  {
    name: 'refused storage: the page says the keys cannot be kept, and they work for the visit',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage(() => {
        IDBFactory.prototype.open = () => {
          throw new DOMException('storage refused', 'SecurityError');
        };
      });
      await page.goto(env.url('index.html?program=zrvsetup'));
      await pressOwnKeys(page);
      const note = await keysNote(page);
      check(note.failed && /this visit only/.test(note.text), `with storage refused the page says: "${note.text}"`);
      await playWithOwnKeys(env, page);
    },
  },
  {
    name: 'a gamepad: Start begins a match, the D-pad steers its player, an unplug lets go',
    timeout: 60000,
    async run(env) {
      const page = await env.newPage(standInGamepad);
      await page.goto(env.url('index.html?program=zorvane'));
      await waitForTitle(page);
      const press = (i, down) => page.evaluate(([b, d]) => window.pad.press(b, d), [i, down]);
      await press(start, true);
      await page.waitForTimeout(150);
      await press(start, false);
      await waitForCanvas(page, 'the start of a match', (image) => image.width === 320 && panel(image) === matchStartPanel(env));
      await press(dpadRight, true);
      check(await turning(page, 1) && !await turning(page, 2), 'the D-pad held did not turn player 1 alone');
      await page.evaluate(() => window.pad.unplug());
      await page.waitForTimeout(150);
      check(!await turning(page, 1, 500), 'player 1 kept turning after the gamepad went away');
    },
  },
  {
    name: 'no gamepad: the page asks the browser for no animation frames, at the launcher or at the game\'s title',
    timeout: 60000,
    async run(env) {
      const page = await env.newPage(countFramesAsked);
      await page.goto(env.url('index.html'));
      await launcherReady(page);
      await waitForState(page, 'the launcher with its picture', () => window.zorvane.ended);
      const atLauncher = await framesAskedOver(page, 1000);
      check(atLauncher === 0, `at the launcher the page asked for ${atLauncher} frames in a second`);
      await page.click('#play-two');
      await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 5);
      await tap(page, 'KeyK');
      await waitForTitle(page);
      const atTitle = await framesAskedOver(page, 1000);
      check(atTitle === 0, `at the game's title the page asked for ${atTitle} frames in a second`);
    },
  },
];
