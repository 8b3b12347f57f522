// The page played by touch, on a phone's viewport and on a tablet's: fingers come as the touch
// screen's own events (the DevTools protocol's), which Chromium turns into Pointer Events, so that
// several touch at once as hands do.
import { pageState, readCanvas, waitForCanvas, waitForState } from './browser.mjs';
import { runNative } from './native.mjs';
import { check, icon, launcherReady, nativeTitle, turning, waitForTitle, whole } from './real_keys.mjs';

// Player 1's icon in the first frame of a match, before anyone steers: the computer may steer its
// own ship from the first frame on.
let startIcon = null;
function matchStartIcon(env) {
  startIcon ??= icon(runNative(env.nativeDir, env.workDir, 'zorvane', '0 down Space\n10 up Space\n', '#2').screen, 1);
  return startIcon;
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const tablet = { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// The fingers on the screen.
async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  let down = [];
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    // More fingers join those down; lifting some alone is not to be had: lift() takes them all.
    async touch(points) {
      down = [...down, ...points.map((p, i) => ({ ...p, id: p.id ?? down.length + i + 1 }))];
      await send('touchStart', down);
    },
    async lift() {
      if (down.length) await send('touchEnd', []);
      down = [];
    },
    async cancel() {
      if (down.length) await send('touchCancel', []);
      down = [];
    },
  };
}

// The middle of a touch control of a side's pad: `which` a CSS selector within it.
async function centre(page, side, which, nth = 0) {
  const box = await page.locator(`#pad-${side} ${which}`).nth(nth).boundingBox();
  check(box, `no control ${which} on the ${side}`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function tapAt(screen, point) {
  await screen.touch([point]);
  await new Promise((done) => setTimeout(done, 120));
  await screen.lift();
}

// No touch control lies over the picture.
async function checkBesideThePicture(page) {
  const overlaps = await page.evaluate(() => {
    const picture = document.getElementById('screen').getBoundingClientRect();
    return [...document.querySelectorAll('.pad')].filter((pad) => {
      const r = pad.getBoundingClientRect();
      return r.width > 0 && r.left < picture.right && r.right > picture.left && r.top < picture.bottom && r.bottom > picture.top;
    }).map((pad) => pad.title);
  });
  check(overlaps.length === 0, `touch controls over the picture: ${overlaps.join(', ')}`);
}

// From the launcher: a tap on a choice, a tap on the picture ending the intro, the on-screen Start.
async function startByTouch(env, page, screen, choice) {
  await launcherReady(page);
  await waitForState(page, 'the launcher with its picture', () => window.zorvane.ended);
  const box = await page.locator(choice).boundingBox();
  await tapAt(screen, { x: box.x + box.width / 2, y: box.y + box.height / 2 });
  await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 20);
  const picture = await page.locator('#stage').boundingBox();
  await tapAt(screen, { x: picture.x + picture.width / 2, y: picture.y + picture.height / 2 });
  await waitForState(page, 'the title after a tap', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1, 3000);
  await waitForTitle(page);
  check(await page.isVisible('.pad'), 'no touch controls in the game');
  await checkBesideThePicture(page);
  const start = await page.locator('.pad[title^="Space"]').boundingBox();
  await tapAt(screen, { x: start.x + start.width / 2, y: start.y + start.height / 2 });
  const title = whole(await readCanvas(page));
  await waitForCanvas(page, 'the start of a match',
    (image) => image.width === 320 && whole(image) !== title && icon(image, 1) === matchStartIcon(env));
}

// Whether each ship's icon turns over `ms` while `points` are touched.
async function turnsWhileTouched(page, screen, points, ms = 400) {
  await screen.touch(points);
  await page.waitForTimeout(100);
  const before = await readCanvas(page);
  await page.waitForTimeout(ms);
  const during = await readCanvas(page);
  return { 1: icon(before, 1) !== icon(during, 1), 2: icon(before, 2) !== icon(during, 2) };
}

export const cases = [
  {
    name: 'a phone by touch: a tap plays against the computer and skips the intro, Start begins, the computer steers, player 1 steers, lift, cancel and a hidden page let go, Esc and Quit',
    timeout: 90000,
    device: phone,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      const screen = await touchScreen(page);
      await page.selectOption('#level', 'easy');  // which leaves player 1 the time to be steered
      await startByTouch(env, page, screen, '#play');
      const seats = await page.locator('.pad.turn').count();
      check(seats === 2, `a phone shows ${seats / 2} seats' steering, not one`);
      const start = await readCanvas(page);
      await waitForCanvas(page, 'the computer\'s ship turning by itself', (image) => icon(image, 2) !== icon(start, 2), 3000);

      const right = await centre(page, 'left', '.pad.turn', 1);
      const endings = {
        lift: () => screen.lift(),
        cancel: () => screen.cancel(),
        'hidden page': () => page.evaluate(() => {
          Object.defineProperty(document, 'hidden', { value: true, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
          delete document.hidden;
        }),
      };
      for (const [how, end] of Object.entries(endings)) {
        const turned = await turnsWhileTouched(page, screen, [right]);
        check(turned[1], 'touching ▶ did not turn player 1');
        await end();
        await page.waitForTimeout(150);
        check(!await turning(page, 1, 500), `after the ${how}, player 1 kept turning`);
        await screen.lift();
      }

      await tapAt(screen, await centre(page, 'left', '.pad[title^="Esc"]'));
      await waitForTitle(page);
      await tapAt(screen, await centre(page, 'left', '.pad[title^="X"]'));
      await waitForState(page, 'the end of the game', () => window.zorvane.ended);
      check(await page.isVisible('#launcher') && !await page.isVisible('.pad'), 'the launcher did not come back in place of the controls');
      await waitForCanvas(page, 'the title picture again', (image) => whole(image) === nativeTitle(env), 5000);
      const state = await pageState(page);
      check(state.status === 0, `the game ended with ${state.status}`);
    },
  },
  {
    name: 'a tablet by touch: two players, each set steering its own ship, two fingers at once',
    timeout: 90000,
    device: tablet,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      const screen = await touchScreen(page);
      await startByTouch(env, page, screen, '#play-two');
      const oneRight = { ...await centre(page, 'left', '.pad.turn', 1), id: 1 };
      const twoLeft = { ...await centre(page, 'right', '.pad.turn', 0), id: 2 };

      const touched = [
        { what: 'player 1\'s ▶', points: [oneRight], turns: { 1: true, 2: false } },
        { what: 'player 2\'s ◀', points: [twoLeft], turns: { 1: false, 2: true } },
        { what: 'both, two fingers at once', points: [oneRight, twoLeft], turns: { 1: true, 2: true } },
      ];
      for (const { what, points, turns } of touched) {
        const turned = await turnsWhileTouched(page, screen, points);
        check(turned[1] === turns[1] && turned[2] === turns[2], `${what}: player 1 turned ${turned[1]}, player 2 ${turned[2]}`);
        await screen.lift();
        await page.waitForTimeout(150);
        check(!await turning(page, 1, 300) && !await turning(page, 2, 300), `${what}: a ship kept turning with the fingers lifted`);
      }
    },
  },
];

// What the launcher shows for the keyboard on a touch screen, and whether it fits beside the
// picture: every control inside the launcher's box, which has nothing hidden below.
async function launcherOnTouch(page) {
  return page.evaluate(() => {
    const launcher = document.getElementById('launcher');
    const box = launcher.getBoundingClientRect();
    const shown = (id) => document.getElementById(id).getClientRects().length > 0;
    const outside = [...launcher.querySelectorAll('button, select, input, p, table')]
      .filter((e) => e.getClientRects().length > 0)
      .filter((e) => { const r = e.getBoundingClientRect(); return r.top < box.top - 1 || r.bottom > box.bottom + 1 || r.bottom > innerHeight + 1; })
      .map((e) => e.id || e.textContent.trim().slice(0, 30));
    return {
      keyTable: shown('key-list'), keys: shown('keys'), note: shown('keyboard-note'),
      hiddenBelow: launcher.scrollHeight - launcher.clientHeight, outside,
      tapFlash: getComputedStyle(document.getElementById('play')).webkitTapHighlightColor,
    };
  });
}

// A page of the site at its launcher, once the launcher's picture is up, and what it shows then.
async function openLauncherOnTouch(env) {
  const page = await env.newPage();
  await page.goto(env.url('index.html'));
  await launcherReady(page);
  await waitForState(page, 'the launcher with its picture', () => window.zorvane.ended);
  return { page, seen: await launcherOnTouch(page) };
}

const transparent = 'rgba(0, 0, 0, 0)';

cases.push(
  {
    name: 'a phone held sideways: the launcher fits beside the picture, says the keys need a keyboard instead of listing them; a tap flashes nothing; the controls are named for what they do',
    timeout: 90000,
    device: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    async run(env) {
      const { page, seen } = await openLauncherOnTouch(env);
      check(!seen.keyTable && !seen.keys && seen.note, `a phone shows the key table ${seen.keyTable}, Keys ${seen.keys}, the keyboard's note ${seen.note}`);
      check(seen.hiddenBelow <= 1 && seen.outside.length === 0,
        `the launcher hides ${seen.hiddenBelow} px below its box; outside it: ${seen.outside.join(', ')}`);
      check(seen.tapFlash === transparent, `a tap on a launcher button flashes ${seen.tapFlash}`);

      const screen = await touchScreen(page);
      await startByTouch(env, page, screen, '#play');
      for (const name of ['turn left', 'turn right', 'fire, or burst the shell', 'charge a shell', 'turbo on / off']) {
        const count = await page.getByRole('button', { name, exact: true }).count();
        check(count === 1, `${count} touch controls are named "${name}"`);
      }
      const flash = await page.evaluate(() => getComputedStyle(document.querySelector('.pad.turn')).webkitTapHighlightColor);
      check(flash === transparent, `a tap on a touch control flashes ${flash}`);
    },
  },
  {
    name: 'a tablet: the launcher lists the keys and offers Keys, for a keyboard beside it; two seats\' controls say whose they are',
    timeout: 90000,
    device: tablet,
    async run(env) {
      const { page, seen } = await openLauncherOnTouch(env);
      check(seen.keyTable && seen.keys && !seen.note, `a tablet shows the key table ${seen.keyTable}, Keys ${seen.keys}, the keyboard's note ${seen.note}`);
      const screen = await touchScreen(page);
      await startByTouch(env, page, screen, '#play-two');
      for (const player of [1, 2]) {
        const count = await page.getByRole('button', { name: `player ${player}: turn left`, exact: true }).count();
        check(count === 1, `${count} touch controls are named "player ${player}: turn left"`);
      }
    },
  },
);
