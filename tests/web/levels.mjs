// The computer's levels on the page: a first game at the lowest, who won said in a live region
// for screen readers, and the offer of a level up after a win or down after a loss, remembered.
import { waitForState } from './browser.mjs';
import { check, launcherReady, tap, waitForTitle } from './real_keys.mjs';

async function openLauncher(page, url) {
  await page.goto(url);
  await launcherReady(page);
  await waitForState(page, 'the launcher with its picture', () => window.zorvane.ended);
}

// Play against the computer (or two players) from the launcher to the game's title.
async function playToTitle(page, choice = '#play') {
  await page.click(choice);
  await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 5);
  await tap(page, 'Enter');
  await waitForTitle(page);
}

// From the title after a match: X, and the launcher again.
async function quitToLauncher(page) {
  await waitForTitle(page);
  await tap(page, 'KeyX');
  await waitForState(page, 'the launcher again', () => window.zorvane.ended);
}

const news = (page) => page.evaluate(() => {
  const region = document.getElementById('match-news');
  return { text: region.textContent, live: region.getAttribute('aria-live'), role: region.getAttribute('role') };
});

const offer = (page) => page.evaluate(() => {
  const box = document.getElementById('level-offer');
  return box.hidden ? null : document.getElementById('level-change').textContent;
});

export const cases = [
  {
    name: 'levels: a first game is at the lowest; the computer wins, "The computer wins" is said in a live region, and the level down offered is kept for the next visit',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage();
      await openLauncher(page, env.url('index.html'));
      const levels = await page.evaluate(() => [...document.getElementById('level').options].map((o) => o.value));
      check(JSON.stringify(levels) === '["beginner","easy","normal","hard"]', `the levels offered are ${levels}`);
      const first = await page.inputValue('#level');
      check(first === 'beginner', `a first visit plays at ${first}, not beginner`);

      // Hard beats a player who only starts the match.
      await page.selectOption('#level', 'hard');
      await playToTitle(page);
      await tap(page, 'Space');
      await waitForState(page, 'the news of the match\'s end', () => document.getElementById('match-news').textContent !== '', 90000);
      const said = await news(page);
      check(said.text === 'The computer wins' && said.live === 'polite' && said.role === 'status',
        `the page said ${JSON.stringify(said)}`);
      await quitToLauncher(page);
      const offered = await offer(page);
      check(offered === 'Down to normal', `after a loss at hard the page offers ${offered}`);
      await page.click('#level-change');
      check(await page.inputValue('#level') === 'normal' && await offer(page) === null, 'the offer did not set the level');
      await openLauncher(page, env.url('index.html'));
      check(await page.inputValue('#level') === 'normal', `the next visit plays at ${await page.inputValue('#level')}`);
    },
  },
  {
    name: 'levels: who won each way, what the page says, and the level it offers, none beyond the ends',
    timeout: 120000,
    async run(env) {
      const page = await env.newPage();
      await openLauncher(page, env.url('index.html'));
      const levels = await page.evaluate(() => [...document.getElementById('level').options].map((o) => o.value));
      const results = [
        { level: 'normal', winner: 1, said: 'You win', offered: 'Up to hard' },
        { level: 'normal', winner: 2, said: 'The computer wins', offered: 'Down to easy' },
        { level: levels.at(-1), winner: 1, said: 'You win', offered: null },
        { level: levels[0], winner: 2, said: 'The computer wins', offered: null },
      ];
      for (const { level, winner, said, offered } of results) {
        await page.selectOption('#level', level);
        await playToTitle(page);
        // What the module's watch of the screen reports as a match ends, the computer in seat 2;
        // no match is played meanwhile, which could end otherwise.
        await page.evaluate((player) => window.Module.zrvMatchWon(player), winner);
        await waitForState(page, 'the news', () => document.getElementById('match-news').textContent !== '', 5000);
        const heard = await news(page);
        check(heard.text === said, `player ${winner} winning at ${level}: the page said "${heard.text}"`);
        await quitToLauncher(page);
        const seen = await offer(page);
        check(seen === offered, `player ${winner} winning at ${level}: the page offers ${seen}, not ${offered}`);
      }
      // Two players: nobody is "you".
      await playToTitle(page, '#play-two');
      await page.evaluate(() => window.Module.zrvMatchWon(1));
      await page.waitForTimeout(500);
      check((await news(page)).text === '', 'a game of two players was said to be won against the computer');
    },
  },
];
