// Watching a room's match on the page: two headless desktop games play it through a relay, each
// with a key script of its own, and a page opens the room's watch link when they are at copy
// 1,000. It catches up from the relay's keeping, follows live, and ends on the players' screen;
// it compared its screen with both players' at every round as it went, as they compare theirs.
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { differences, readCanvas, waitForState } from './browser.mjs';
import { readPng } from './png.mjs';
import { openPage, room, startDesktop, startRelay, until } from './rooms.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The match of the desktop's spectator test: player 1 destroys its own ship at about copy 1,870.
const firstKeys = '@6 down Space\n@7 up Space\n#1702 down S\n#1703 up S\n#1782 down LShift\n#1783 up LShift\n' +
  '#1783 down S\n#1784 up S\n#1863 down LShift\n#1864 up LShift\n';
const secondKeys = '#100 down Up\n#101 up Up\n#300 down Right\n#330 up Right\n#600 down Up\n#601 up Up\n' +
  '#900 down Right\n#910 up Right\n';

export const cases = [
  {
    name: 'watch: a page that opens the watch link at copy 1,000 catches up and ends on the players\' screen',
    timeout: 120000,
    async run(env) {
      // The players are held still while the page loads (SIGSTOP): the relay gives them time.
      const relay = await startRelay(env, ['--bound', 'silence=60']);
      const first = startDesktop(env, 'first', ['--room', relay.url, '--input', 'keys.txt', '--shots', 'shots',
        '--screen-out', 'end.png']);
      writeFileSync(path.join(first.dir, 'keys.txt'), firstKeys);
      await until('the first player\'s link', () => /room=[a-z0-9-]+/.test(first.stderr), 10000);
      const link = /http:\/\/\S+room=[a-z0-9-]+/.exec(first.stderr)[0];
      const watchLink = /to watch: (http:\/\/\S+watch=[a-z0-9-]+)/.exec(first.stderr)?.[1];
      check(watchLink === link.replace('?room=', '?watch='), `the first player's watch link: ${first.stderr}`);
      const second = startDesktop(env, 'second', ['--room', link, '--input', 'keys.txt', '--shots', 'shots']);
      writeFileSync(path.join(second.dir, 'keys.txt'), secondKeys);
      await until('copy 1,000', () => existsSync(path.join(first.dir, 'shots', 'frame-001000.png')), 30000);
      for (const p of [first, second]) p.process.kill('SIGSTOP');
      const page = await openPage(env, watchLink);
      await waitForState(page, 'the page caught up', () => window.zorvane.room.liveFrom !== null, 60000);
      const caughtUp = await room(page);
      check(caughtUp.watching && caughtUp.liveFrom >= 1000, `the page watched from copy ${caughtUp.liveFrom}`);
      for (const p of [first, second]) p.process.kill('SIGCONT');
      await waitForState(page, 'the end of the match', () => window.zorvane.ended, 60000);
      await Promise.all([first.ended, second.ended]);
      const r = await room(page);
      check(first.status === 0 && second.status === 0, `the players: ${first.stderr} / ${second.stderr}`);
      check(first.stderr.includes('zorvane: 1 watching'), `the first player heard nobody watch: ${first.stderr}`);
      check(r.status === 0, `the page ended with ${r.status}: ${r.stderr}`);
      const names = readdirSync(path.join(first.dir, 'shots')).sort();
      check(names.length > 1500, `only ${names.length} copies`);
      const seen = await page.evaluate(() => window.zorvane.room.copies);
      check(seen.length === names.length && seen.includes(1500) && r.hashes.length === seen.length,
        `the page saw ${seen.length} copies, the players ${names.length}`);
      const d = differences(await readCanvas(page), readPng(path.join(first.dir, 'end.png')));
      check(d === '', `the page's last screen against the first player's: ${d}`);
      const line = await page.evaluate(() => document.getElementById('room-status').textContent);
      check(line === 'The match you watched has ended.', `the page's room line says "${line}"`);
    },
  },
  {
    name: 'watch: the players\' pages show the watch link and how many watch',
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(env);
      const desktop = startDesktop(env, 'desktop', ['--room', relay.url, '--input', 'keys.txt']);
      writeFileSync(path.join(desktop.dir, 'keys.txt'), '@100000000 down Space\n');
      await until('the desktop\'s link', () => /room=[a-z0-9-]+/.test(desktop.stderr), 10000);
      const link = /http:\/\/\S+room=[a-z0-9-]+/.exec(desktop.stderr)[0];
      const player = await openPage(env, link);
      await waitForState(player, 'the room at the title', () => window.zorvane.room.player === 2, 20000);
      const shown = await player.evaluate(() => document.getElementById('room-watch-link').value);
      check(shown === link.replace('?room=', '?watch='), `the player's page shows "${shown}" to watch`);
      const watcher = await openPage(env, shown);
      await waitForState(player, 'one watching', () => document.getElementById('room-watchers').textContent === '1 watching', 30000);
      await watcher.close();
      await waitForState(player, 'none watching', () => document.getElementById('room-watchers').textContent === '0 watching', 30000);
      check(!(await room(player)).ended, 'the player\'s game ended');
    },
  },
];
