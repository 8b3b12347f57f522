// Replays on the page: a game played there is shared as a link, which plays it in another page to
// the same screen, and saved as a file, which the native game's --replay plays to it too; a bad
// link is refused with its one line, and a replay leaves the launcher's remembered level alone.
import path from 'node:path';

import { differences, readCanvas, waitForState } from './browser.mjs';
import { replayNative } from './native.mjs';

// A match with turns, a flight and shots, cut short in its middle.
const script = `0 down Space
10 up Space
#2 down S
#2 down D
#3 up S
#5 down Up
#40 up Up
#60 up D
#82 down LShift
#83 up LShift
#120 down Left
#150 up Left
#163 down RShift
#164 up RShift
`;
const until = '#300';

export const cases = [
  {
    name: 'replays: a game shared as a link plays in another page, and saved as a file natively, to its screen',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage();
      const query = new URLSearchParams({ program: 'zorvane', input: env.input('replayed.txt', script), until });
      await page.goto(env.url(`index.html?${query}`));
      await waitForState(page, 'end of the game', () => window.zorvane.ended, 60000);
      const played = await readCanvas(page);
      const playedCopies = await page.evaluate(() => window.zorvane.copies);

      await page.locator('#replay-share').click();
      await waitForState(page, 'a replay link', () => window.zorvane.replay.link !== '');
      const link = await page.evaluate(() => window.zorvane.replay.link);
      if (!link.startsWith(env.url('index.html#replay='))) throw new Error(`the link is ${link.slice(0, 80)}`);
      const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#replay-save').click()]);
      const file = path.join(env.workDir, 'page.zrv');
      await download.saveAs(file);

      const other = await env.newPage(() => localStorage.setItem('zorvane.level', 'hard'));
      await other.goto(link);
      await waitForState(other, 'the replay playing', () => window.zorvane.replay.playing, 60000);
      await other.locator('#replay-full').click();
      await waitForState(other, 'the replay at its end', () => window.zorvane.replay.over, 60000);
      const replayed = await readCanvas(other);
      const differ = differences(replayed, played);
      if (differ) throw new Error(`the replay's canvas is not the game's: ${differ}`);
      const copies = await other.evaluate(() => window.zorvane.copies);
      if (copies !== playedCopies) throw new Error(`the replay ended at copy ${copies}, the game at ${playedCopies}`);

      // Restart plays it from the first copy again, to the same end.
      await other.locator('#replay-restart').click();
      await waitForState(other, 'the replay at its end again', () => window.zorvane.replay.overs === 2, 60000);
      const again = differences(await readCanvas(other), played);
      if (again) throw new Error(`the restarted replay's canvas is not the game's: ${again}`);
      await other.locator('#replay-close').click();
      await waitForState(other, 'the launcher back', () => window.zorvane.ended && !window.zorvane.replay.playing);
      const level = await other.evaluate(() => [localStorage.getItem('zorvane.level'), document.getElementById('level').value]);
      if (level[0] !== 'hard' || level[1] !== 'hard') throw new Error(`the remembered level became ${level}`);

      // The saved file, opened on the page, plays to the same screen.
      await other.evaluate(() => { window.zorvane.replay.over = false; });
      await other.locator('#replay-file').setInputFiles(file);
      await waitForState(other, 'the end of the file\'s replay', () => window.zorvane.replay.over, 60000);
      const fromFile = differences(await readCanvas(other), played);
      if (fromFile) throw new Error(`the file's replay's canvas is not the game's: ${fromFile}`);

      const native = replayNative(env.nativeDir, env.workDir, file);
      if (native.status !== 0) throw new Error(`the native --replay ended with ${native.status}: ${native.stderr}`);
      const nativeDiffer = differences(played, native.screen);
      if (nativeDiffer) throw new Error(`the native replay's screen is not the page's: ${nativeDiffer} (in ${native.dir})`);
    },
  },
  {
    name: 'replays: a game of the computer against itself plays back without the computer',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      await waitForState(page, 'the launcher', () => window.zorvane.ended, 60000);
      const status = await page.evaluate(() => window.Module.ccall('zrv_run', 'number', ['string', 'string', 'string', 'string'],
        ['zorvane', '0 down Space\n100 up Space\n', '#500', '--computer=1:hard --computer=2:normal'], { async: true }));
      if (status !== 0) throw new Error(`the computer's game ended with ${status}`);
      const played = await readCanvas(page);
      const replay = await page.evaluate(() => window.Module.ccall('zrv_last_replay', 'string', [], []));
      if (!/\n#\d+ down [A-Z]/.test(replay)) throw new Error(`the replay holds none of the computer's presses: ${replay.slice(0, 300)}`);
      // Played by a link of the same page, on the module's own machine with no computer.
      await page.evaluate(async (text) => {
        const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
        const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        location.hash = `#replay=${btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}`;
      }, replay);
      await waitForState(page, 'the replay playing', () => window.zorvane.replay.playing, 20000);
      await page.locator('#replay-full').click();
      await waitForState(page, 'the replay at its end', () => window.zorvane.replay.over, 60000);
      const differ = differences(await readCanvas(page), played);
      if (differ) throw new Error(`the replay's canvas is not the computer's game: ${differ}`);
    },
  },
  {
    name: 'replays: a bad link is refused with one line saying why',
    timeout: 90000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      await waitForState(page, 'the launcher', () => window.zorvane.ended, 60000);
      const deflated = (text) => page.evaluate(async (t) => {
        const stream = new Blob([t]).stream().pipeThrough(new CompressionStream('deflate-raw'));
        const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
        return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
      }, text);
      const links = [
        { fragment: 'not*base64', said: 'characters no replay link has' },
        { fragment: '____', said: 'damaged' },
        { fragment: 'A'.repeat(70000), said: 'longer than' },
        { fragment: await deflated('100 down Space\n'), said: 'not a replay' },
        { fragment: await deflated('zorvane-replay 1\nprogram zorvane\nversion 0.0.1\nkeys\n'), said: 'made by zorvane "0.0.1"' },
      ];
      for (const { fragment, said } of links) {
        await page.evaluate((f) => {
          window.zorvane.replay.refused = '';
          location.hash = `#replay=${f}`;
        }, fragment);
        await waitForState(page, `the refusal of ${fragment.slice(0, 20)}`, () => window.zorvane.replay.refused !== '');
        const line = await page.evaluate(() => document.getElementById('replay-note').textContent);
        if (!line.includes(said) || line.includes('\n')) throw new Error(`for ${fragment.slice(0, 20)} the page said "${line}"`);
        await page.evaluate(() => { location.hash = ''; });
      }
    },
  },
];
