// Playing anyone online: pages and the headless desktop game paired as strangers by a relay run
// as a program on 127.0.0.1, serving the site itself; the page's count of who waits, its wait,
// Stop waiting, and the computer offered to one who waited a minute.
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { waitForState } from './browser.mjs';
import { atTitle, openPage, playByHand, room, startDesktop, startRelay, tap, until } from './rooms.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const launcherReady = () => window.zorvane.ended && !document.getElementById('anyone').disabled &&
  window.zorvane.room.waitingForAnyone !== null;

// What the page shows of the wait: its line, its buttons, the launcher's count.
const shown = (page) => page.evaluate(() => {
  const visible = (id) => document.getElementById(id).getClientRects().length > 0;
  return {
    status: document.getElementById('room-status').textContent,
    count: document.getElementById('anyone-count').textContent,
    stop: visible('anyone-stop'),
    computer: visible('anyone-computer'),
    link: visible('room-share'),
    button: visible('anyone'),
  };
});

async function startWaiting(page) {
  await waitForState(page, 'the launcher with the count', launcherReady, 30000);
  await page.click('#anyone');
  await waitForState(page, 'the wait for anyone', () => window.zorvane.room.waiting, 10000);
  const s = await shown(page);
  check(s.status.startsWith('Waiting for anyone to play'), `the page says "${s.status}" while it waits`);
  check(s.stop && !s.link, `Stop waiting shown ${s.stop}, a link shown ${s.link}`);
  check(!s.computer, 'the computer is offered at once');
}

export const cases = [
  {
    name: 'anyone: the second page sees one waiting, both press Play anyone online and play a match, every copy alike',
    timeout: 90000,
    async run(env) {
      const relay = await startRelay(env);
      const first = await openPage(env, relay.url);
      await waitForState(first, 'the launcher with the count', launcherReady, 30000);
      check((await shown(first)).count === 'nobody waits now', `the count says "${(await shown(first)).count}"`);
      await startWaiting(first);
      const second = await openPage(env, relay.url);
      await waitForState(second, 'the launcher with the count', launcherReady, 30000);
      await waitForState(second, 'one waiting', () => window.zorvane.room.waitingForAnyone === 1, 15000);
      check((await shown(second)).count === 'one player waits now', `the count says "${(await shown(second)).count}"`);
      await second.click('#anyone');
      await waitForState(first, 'the stranger at the title', atTitle, 20000);
      await waitForState(second, 'the game at the title', atTitle, 20000);
      const paired = await shown(first);
      check(paired.status.startsWith('The other player is here: you play player 1'), `the first page says "${paired.status}"`);
      check(!paired.stop, 'Stop waiting is still shown once paired');
      await playByHand(first, second);
      for (const page of [first, second]) await waitForState(page, 'the end of the game', () => window.zorvane.ended, 20000);
      const [a, b] = [await room(first), await room(second)];
      check(a.status === 0 && b.status === 0, `statuses ${a.status} and ${b.status}: ${a.stderr} / ${b.stderr}`);
      check(a.player === 1 && b.player === 2, `players ${a.player} and ${b.player}`);
      check(a.anyone && b.anyone && a.link === '' && b.link === '', 'a stranger\'s game had a room link');
      check(a.hashes.length > 100, `only ${a.hashes.length} copies`);
      const differ = a.hashes.findIndex((h, i) => h !== b.hashes[i]);
      check(differ < 0 && a.hashes.length === b.hashes.length, `the screens differ at copy ${a.copies[differ]}`);
      check((await shown(first)).status === 'The game with the other player has ended.', `the end: "${(await shown(first)).status}"`);
    },
  },
  {
    name: 'anyone: the headless desktop game waits with --anyone and a key script, a page pressing Play anyone online plays it',
    timeout: 90000,
    async run(env) {
      const relay = await startRelay(env);
      const desktop = startDesktop(env, 'stranger', ['--room', relay.url, '--anyone', '--input', 'keys.txt']);
      writeFileSync(path.join(desktop.dir, 'keys.txt'), '@6 down Space\n@7 up Space\n#20 down S\n#21 up S\n' +
        '#150 down LShift\n#151 up LShift\n');
      await until('the desktop\'s wait', () => desktop.stderr.includes('waiting for anyone'), 10000);
      const page = await openPage(env, relay.url);
      await waitForState(page, 'one waiting', () => window.zorvane.room.waitingForAnyone === 1, 30000);
      await waitForState(page, 'the launcher', launcherReady, 30000);
      await page.click('#anyone');
      await waitForState(page, 'the match', () => window.zorvane.copies >= 5, 20000);
      await page.keyboard.down('ArrowLeft');
      await page.waitForTimeout(500);
      await page.keyboard.up('ArrowLeft');
      await tap(page, 'ArrowUp');
      await waitForState(page, 'more of the match', () => window.zorvane.copies > 250, 30000);
      const r = await room(page);
      check(r.player === 2 && r.anyone, `the page played ${r.player}`);
      check(desktop.stderr.includes('this machine plays player 1'), `the desktop: ${desktop.stderr}`);
      // Every round compared the two screens: a desktop still playing is one whose copies were
      // the page's. The page leaves, and the desktop is told why.
      check(desktop.status === null, `the desktop ended early: ${desktop.stderr}`);
      await page.close();
      await Promise.race([desktop.ended, sleep(10000)]);
      check(desktop.status === 2 && desktop.stderr.includes('the other player left'), `the desktop: ${desktop.stderr}`);
    },
  },
  {
    name: 'anyone: Stop waiting ends the wait; one who waits a minute alone is offered the computer, which plays',
    timeout: 120000,
    async run(env) {
      const relay = await startRelay(env);
      const page = await openPage(env, relay.url);
      await startWaiting(page);
      await page.click('#anyone-stop');
      await waitForState(page, 'the launcher again', () => window.zorvane.ended, 10000);
      check((await shown(page)).status === 'You stopped waiting for anyone.', `after Stop waiting: "${(await shown(page)).status}"`);
      await waitForState(page, 'nobody waiting', () => window.zorvane.room.waitingForAnyone === 0, 15000);

      await startWaiting(page);
      await waitForState(page, 'the computer offered', () => window.zorvane.room.computerOffered, 75000);
      const offered = await shown(page);
      check(offered.computer && /\(1 min \d+ s\)$/.test(offered.status), `after a minute: "${offered.status}", the button ${offered.computer}`);
      await page.click('#anyone-computer');
      await waitForState(page, 'the intro against the computer', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 5, 20000);
      await tap(page, 'Enter');
      await waitForState(page, 'the game\'s title', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1, 20000);
      // Space starts a match, which the computer plays.
      await page.waitForTimeout(500);
      await tap(page, 'Space');
      await waitForState(page, 'the match against the computer', () => window.zorvane.copies >= 30, 20000);
      const s = await shown(page);
      check(!s.stop && !s.computer && s.status === '', `the wait still shown: ${JSON.stringify(s)}`);
      check((await room(page)).player === 0, 'the computer game went through a room');
    },
  },
  {
    name: 'anyone: a wait nobody answers ends when the relay says so, and the page says why in its words',
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env, ['--waiting', '2']);
      const page = await openPage(env, relay.url);
      await startWaiting(page);
      await waitForState(page, 'the wait\'s end', () => window.zorvane.ended, 15000);
      const s = await shown(page);
      check(s.status === 'The wait for anyone has ended: the relay ended the room: nobody came to play.', `the page says "${s.status}"`);
      check(!s.stop && !s.computer && s.button, `after the wait: ${JSON.stringify(s)}`);
    },
  },
];
