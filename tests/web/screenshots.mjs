// Pictures of the page as visitors see it, to look at: on a phone held upright and sideways, on
// a tablet and on a desktop, the launcher, a match against the computer and one of two players;
// with --relay (the zorvane-relay program, which then serves the site) also the room of Play a
// friend online while it waits with its link, and once the friend is there.
//   node tests/web/screenshots.mjs --site build/web/site --out DIR [--relay build/ci/run/zorvane-relay]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser, waitForState } from './browser.mjs';
import { startRelay } from './relay.mjs';
import { serve } from './server.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' }, out: { type: 'string' }, relay: { type: 'string' } } });
if (!options.site || !options.out) {
  console.error('usage: node tests/web/screenshots.mjs --site DIR --out DIR [--relay PROGRAM]');
  process.exit(2);
}
mkdirSync(options.out, { recursive: true });

const devices = {
  'phone-portrait': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  'phone-landscape': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  'tablet-portrait': { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
  'tablet-landscape': { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
  desktop: { viewport: { width: 1280, height: 800 } },
};


const launcherUp = () => window.zorvane.ended && !document.getElementById('play').disabled;

// From the launcher to a match: the intro skipped (a tap, or a key), then Start.
async function toMatch(page, device, button) {
  if (device.hasTouch) await page.tap(button); else await page.click(button);
  await waitForState(page, 'the intro', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies > 5);
  if (device.hasTouch) await page.tap('#stage'); else await page.keyboard.press('Enter');
  await waitForState(page, 'the title', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1);
  await page.waitForTimeout(1300);
  if (device.hasTouch) await page.tap('.pad[data-code="57"]'); else await page.keyboard.press('Space');
  await page.waitForTimeout(800);
}

const server = await serve({ '/': path.resolve(options.site) });
const relay = options.relay ? await startRelay(path.resolve(options.relay), path.resolve(options.site)) : null;
const browser = await launchBrowser();
try {
  for (const [name, device] of Object.entries(devices)) {
    const shot = (page, what) => page.screenshot({ path: path.join(options.out, `${name}-${what}.png`) });
    for (const [what, button] of [['computer', '#play'], ['two', '#play-two']]) {
      if (what === 'two' && !device.hasTouch) continue;  // the same page as against the computer
      const context = await browser.newContext(device);
      const page = await context.newPage();
      await page.goto(new URL('index.html', server.url).href);
      await waitForState(page, 'the launcher', launcherUp, 30000);
      if (what === 'computer') await shot(page, 'launcher');
      await toMatch(page, device, button);
      await shot(page, what);
      await context.close();
    }
    if (relay) {
      const context = await browser.newContext(device);
      const page = await context.newPage();
      await page.goto(relay.url);
      await waitForState(page, 'the launcher', launcherUp, 30000);
      if (device.hasTouch) await page.tap('#online'); else await page.click('#online');
      await waitForState(page, 'the room\'s link', () => window.zorvane.room.link !== '', 10000);
      await page.waitForTimeout(300);
      await shot(page, 'online-waiting');
      const link = await page.evaluate(() => window.zorvane.room.link);
      const friend = await browser.newContext(device);
      const other = await friend.newPage();
      await other.goto(link);
      await waitForState(page, 'the friend', () => window.zorvane.room.player !== 0 && window.zorvane.copies >= 1, 20000);
      await page.waitForTimeout(800);
      await shot(page, 'online-paired');
      await friend.close();
      await context.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
  relay?.process.kill('SIGKILL');
}
