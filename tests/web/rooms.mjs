// Playing a friend online: pages (each in a browser context of its own) and the headless desktop
// game meeting in the rooms of a relay run as a program on 127.0.0.1, played by real key events.
// The relay serves the site itself, as it does for players, so the page's WebSocket is its own.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { differences, readCanvas, waitForState } from './browser.mjs';
import { startRelay as startRelayAt } from './relay.mjs';
import { runNative } from './native.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The relay, stopped when the case ends, whatever happened.
export async function startRelay(env, more = []) {
  const relay = await startRelayAt(path.join(env.nativeDir, 'zorvane-relay'), env.site, more);
  env.cleanup(() => relay.process.kill('SIGKILL'));
  return relay;
}

// A desktop game, headless, in its own data folder; its standard error as it comes.
export function startDesktop(env, name, args) {
  const dir = mkdtempSync(path.join(env.workDir, `${name}-`));
  for (const file of ['title.raw', 'cube.raw', 'zorvane.kbd']) copyFileSync(path.join(env.nativeDir, file), path.join(dir, file));
  const game = spawn(path.join(env.nativeDir, 'zorvane'), ['--headless', '--data-dir', '.', ...args],
    { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: dir } });
  env.cleanup(() => game.kill('SIGKILL'));
  const run = { process: game, dir, stderr: '', status: null };
  game.stderr.on('data', (d) => { run.stderr += d; });
  run.ended = new Promise((done) => game.on('close', (code, signal) => done(run.status = code ?? signal)));
  return run;
}

export async function until(what, test, ms) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) throw new Error(`no ${what} within ${ms / 1000} s`);
    await sleep(20);
  }
}

// A page of a context of its own, on the relay's site.
export async function openPage(env, url) {
  const page = await env.newContextPage();
  await page.goto(url);
  return page;
}

// The first player's page: the room made, its link.
async function makeRoom(page) {
  await waitForState(page, 'the launcher', () => !document.getElementById('online').disabled, 30000);
  await page.click('#online');
  await waitForState(page, 'the room\'s link', () => window.zorvane.room.link !== '', 10000);
  const shown = await page.evaluate(() => ({
    link: document.getElementById('room-link').value,
    status: document.getElementById('room-status').textContent,
  }));
  check(/^http:\/\/127\.0\.0\.1:\d+\/\?room=[a-z0-9-]+$/.test(shown.link), `the link shown is "${shown.link}"`);
  check(shown.status.includes('Waiting for your friend'), `the page says "${shown.status}" while it waits`);
  return shown.link;
}

export const atTitle = () => window.zorvane.room.player !== 0 && window.zorvane.copies >= 1;

export async function tap(page, code, hold = 100) {
  await page.keyboard.down(code);
  await page.waitForTimeout(hold);
  await page.keyboard.up(code);
}

export const room = (page) => page.evaluate(() => ({ ...window.zorvane.room, copies: window.zorvane.copies,
  ended: window.zorvane.ended, status: window.zorvane.status, stderr: document.getElementById('stderr').textContent }));

// A match played by hands on two keyboards: player 1 starts it, charges and fires; player 2
// steers with its own keys (player 1's, taken as its seat's); player 1 ends the match and quits.
export async function playByHand(first, second) {
  await tap(first, 'Space');
  await first.waitForTimeout(300);
  await tap(first, 'KeyS');
  await second.keyboard.down('KeyA');
  await second.waitForTimeout(400);
  await second.keyboard.up('KeyA');
  await tap(second, 'KeyW');
  await first.waitForTimeout(600);
  await tap(first, 'ShiftLeft');
  await tap(second, 'KeyD', 300);
  await first.waitForTimeout(500);
  await tap(first, 'Escape');
  await first.waitForTimeout(500);
  await tap(first, 'KeyX');
}

// Two text screens alike but for the cursor, which blinks in real time on the page: what
// differs may only be the two lines at the bottom of one character cell (8 by 16).
function textDifferences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return differences(a, b);
  const cells = new Set();
  for (let i = 0; i < a.width * a.height; ++i) {
    if ([0, 1, 2, 3].every((k) => a.rgba[i * 4 + k] === b.rgba[i * 4 + k])) continue;
    const x = i % a.width, y = Math.floor(i / a.width);
    if (y % 16 < 14) return differences(a, b);
    cells.add(`${Math.floor(x / 8)},${Math.floor(y / 16)}`);
  }
  return cells.size <= 1 ? '' : differences(a, b);
}

const recorded = (page) => page.evaluate(() => window.Module.FS.readFile('/room.keys', { encoding: 'utf8' }));

export const cases = [
  {
    name: 'rooms: two pages meet through the relay and play a match by real keys, every copy alike',
    timeout: 90000,
    async run(env) {
      const relay = await startRelay(env);
      const first = await openPage(env, `${relay.url}?record`);
      const link = await makeRoom(first);
      const second = await openPage(env, `${link}&record`);
      await waitForState(first, 'the friend at the title', atTitle, 20000);
      await waitForState(second, 'the room at the title', atTitle, 20000);
      await playByHand(first, second);
      for (const page of [first, second]) await waitForState(page, 'the end of the game', () => window.zorvane.ended, 20000);
      const [a, b] = [await room(first), await room(second)];
      check(a.status === 0 && b.status === 0, `statuses ${a.status} and ${b.status}: ${a.stderr} / ${b.stderr}`);
      check(a.player === 1 && b.player === 2, `players ${a.player} and ${b.player}`);
      check(a.hashes.length > 100, `only ${a.hashes.length} copies`);
      check(JSON.stringify(a.copies) === JSON.stringify(b.copies), 'the pages saw different copies');
      const differ = a.hashes.findIndex((h, i) => h !== b.hashes[i]);
      check(differ < 0 && a.hashes.length === b.hashes.length, `the screens differ at copy ${a.copies[differ]}`);
      check(a.roundTrip > 0, 'the first page measured no round trip');
      // Both recorded the same keys at the same bus points; one headless run of them ends on the
      // pages' screen, after as many copies.
      const script = await recorded(first);
      check(script === await recorded(second), 'the pages recorded different keys');
      const alone = runNative(env.nativeDir, env.workDir, 'zorvane', script, '');
      check(alone.status === 0, `the headless run: ${alone.stderr}`);
      for (const page of [first, second]) {
        const d = textDifferences(await readCanvas(page), alone.screen);
        check(d === '', `a page's last screen against the headless run's: ${d}`);
      }
    },
  },
  {
    name: 'rooms: a page and the headless desktop game share a room, every copy alike',
    timeout: 90000,
    async run(env) {
      const relay = await startRelay(env);
      // The desktop's keys come from a script in its machine time: it starts the match when the
      // page is there, charges and fires; it records every key both machines delivered.
      const desktop = startDesktop(env, 'desktop', ['--room', relay.url, '--shots', 'shots', '--input', 'keys.txt',
        '--record', 'merged.txt']);
      writeFileSync(path.join(desktop.dir, 'keys.txt'), '@6 down Space\n@7 up Space\n#20 down S\n#21 up S\n#150 down LShift\n' +
        '#151 up LShift\n');
      await until('the desktop\'s link', () => /room=[a-z0-9-]+/.test(desktop.stderr), 10000);
      const link = /http:\/\/\S+room=[a-z0-9-]+/.exec(desktop.stderr)[0];
      const page = await openPage(env, link);
      await waitForState(page, 'the match', () => window.zorvane.copies >= 5, 20000);
      await page.keyboard.down('ArrowLeft');
      await page.waitForTimeout(500);
      await page.keyboard.up('ArrowLeft');
      await tap(page, 'ArrowUp');
      await tap(page, 'ArrowDown');
      await waitForState(page, 'more of the match', () => window.zorvane.copies > 250, 30000);
      const r = await room(page);
      check(r.player === 2, `the page played ${r.player}`);
      // The page leaves mid-match; the desktop is told, and what it played up to then is every
      // copy of one headless run of what it recorded.
      await page.close();
      await Promise.race([desktop.ended, sleep(10000)]);
      check(desktop.status === 2 && desktop.stderr.includes('the other player left'), `the desktop: ${desktop.stderr}`);
      const names = readdirSync(path.join(desktop.dir, 'shots')).sort();
      check(names.length > 250, `only ${names.length} copies`);
      const dir = mkdtempSync(path.join(env.workDir, 'alone-'));
      for (const file of ['title.raw', 'cube.raw', 'zorvane.kbd']) copyFileSync(path.join(env.nativeDir, file), path.join(dir, file));
      copyFileSync(path.join(desktop.dir, 'merged.txt'), path.join(dir, 'keys.txt'));
      const alone = spawnSync(path.join(env.nativeDir, 'zorvane'),
        ['--headless', '--data-dir', '.', '--input', 'keys.txt', '--shots', 'shots', '--until', `#${names.length}`],
        { cwd: dir, encoding: 'utf8', timeout: 60000 });
      check(alone.status === 0, `the headless run: ${alone.stderr}`);
      check(JSON.stringify(readdirSync(path.join(dir, 'shots')).sort()) === JSON.stringify(names), 'the headless run made other copies');
      for (const name of names) {
        check(readFileSync(path.join(dir, 'shots', name)).equals(readFileSync(path.join(desktop.dir, 'shots', name))),
          `the desktop's ${name} is not the headless run's`);
      }
      // The page's copies were the desktop's: the lockstep compared their screens every round.
      check(r.hashes.length >= 250 && r.hashes.length <= names.length, `the page saw ${r.hashes.length} copies, the desktop ${names.length}`);
    },
  },
  ...[
    { what: 'the page closed mid-match', gone: 'page', desktopLine: 'the relay ended the room: the other player left' },
    { what: 'the desktop player killed', gone: 'desktop', pageLine: 'the relay ended the room: the other player left' },
    { what: 'the relay killed', gone: 'relay', pageLine: 'the connection to the relay was lost', desktopLine: 'the connection to the relay was lost' },
  ].map((fault) => ({
    name: `rooms: ${fault.what}, who is left is told in time`,
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env);
      const desktop = startDesktop(env, 'desktop', ['--room', relay.url, '--input', 'keys.txt']);
      writeFileSync(path.join(desktop.dir, 'keys.txt'), '@6 down Space\n@7 up Space\n');
      await until('the desktop\'s link', () => /room=[a-z0-9-]+/.test(desktop.stderr), 10000);
      const link = /http:\/\/\S+room=[a-z0-9-]+/.exec(desktop.stderr)[0];
      const page = await openPage(env, link);
      await waitForState(page, 'the match', () => window.zorvane.copies >= 20, 20000);
      const start = Date.now();
      if (fault.gone === 'page') await page.close();
      if (fault.gone === 'desktop') desktop.process.kill('SIGKILL');
      if (fault.gone === 'relay') relay.process.kill('SIGKILL');
      if (fault.pageLine) {
        await waitForState(page, 'the end on the page', () => window.zorvane.ended, 15000);
        const r = await room(page);
        check(r.status === 2 && r.stderr.includes(fault.pageLine), `the page said "${r.stderr}" (status ${r.status})`);
        const canvas = await readCanvas(page);
        check(canvas.width === 640 || canvas.width === 720 || canvas.width > 320, `the page's screen is ${canvas.width} wide: no text notice`);
      }
      if (fault.desktopLine) {
        await Promise.race([desktop.ended, sleep(15000)]);
        check(desktop.status === 2 && desktop.stderr.includes(fault.desktopLine), `the desktop said "${desktop.stderr}" (status ${desktop.status})`);
      }
      // Within the 5 s the programs promise, with room for a busy machine.
      check(Date.now() - start < 15000, `told after ${(Date.now() - start) / 1000} s`);
    },
  })),
  {
    name: 'rooms: a third page is refused with the relay\'s reason',
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env);
      const first = await openPage(env, relay.url);
      const link = await makeRoom(first);
      const second = await openPage(env, link);
      await waitForState(second, 'the room at the title', atTitle, 20000);
      const third = await openPage(env, link);
      await waitForState(third, 'the refusal', () => window.zorvane.ended, 10000);
      const r = await room(third);
      check(r.stderr.includes('zorvane: cannot join the room: the room is full'), `the third page said "${r.stderr}"`);
      const status = await third.evaluate(() => document.getElementById('room-status').textContent);
      check(status.includes('ended'), `the third page's room line: "${status}"`);
      check(!(await room(first)).ended && !(await room(second)).ended, 'the two in the room were ended');
    },
  },
  {
    name: 'rooms: Stop waiting closes the room, the launcher comes back, and the link then joins no one',
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env);
      const first = await openPage(env, relay.url);
      const link = await makeRoom(first);
      check(await first.isVisible('#room-stop'), 'no Stop waiting while the room waits');
      await first.click('#room-stop');
      await waitForState(first, 'the end of the wait', () => window.zorvane.ended, 10000);
      const r = await room(first);
      check(r.status === 0, `the stopped wait ended with ${r.status}: ${r.stderr}`);
      check(await first.isVisible('#launcher') && !await first.isDisabled('#online'), 'the launcher did not come back');
      check(!await first.isVisible('#room-link'), 'the closed room\'s link is still offered');
      const status = await first.evaluate(() => document.getElementById('room-status').textContent);
      check(status.includes('stopped waiting'), `after Stop waiting the room's line says "${status}"`);
      const late = await openPage(env, link);
      await waitForState(late, 'the refusal', () => window.zorvane.ended, 10000);
      const refused = await room(late);
      check(refused.status !== 0 && refused.stderr.includes('zorvane: cannot join the room'), `the friend coming late was told "${refused.stderr}"`);
    },
  },
  ...[
    { what: 'killed', signal: 'SIGKILL' },
    { what: 'stopped', signal: 'SIGTERM' },
  ].map(({ what, signal }) => ({
    name: `rooms: the relay ${what} while the room waits, the page's room line says why in the game's words`,
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env);
      const page = await openPage(env, relay.url);
      await makeRoom(page);
      relay.process.kill(signal);
      await waitForState(page, 'the end of the wait', () => window.zorvane.ended, 15000);
      const r = await room(page);
      const said = r.stderr.trim().split('\n').at(-1).replace(/^zorvane: /, '').replace(/\.$/, '');
      const line = await page.evaluate(() => document.getElementById('room-status').textContent);
      check(r.status !== 0 && said !== '', `the wait ended with ${r.status}, the game saying "${r.stderr}"`);
      check(line === `The game with your friend has ended: ${said}.`, `the room's line says "${line}", the game "${said}"`);
      check(await page.isVisible('#launcher') && !await page.isVisible('#room-link'), 'the launcher did not come back in place of the link');
    },
  })),
];
