// Pictures of the page as visitors see it, to look at: the launcher and a match on a phone held
// upright and sideways, on a tablet, and on a desktop.
//   node tests/web/screenshots.mjs --site build/web/site --out DIR
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser, waitForState } from './browser.mjs';
import { serve } from './server.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' }, out: { type: 'string' } } });
if (!options.site || !options.out) {
  console.error('usage: node tests/web/screenshots.mjs --site DIR --out DIR');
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

const server = await serve({ '/': path.resolve(options.site) });
const browser = await launchBrowser();
try {
  for (const [name, device] of Object.entries(devices)) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(new URL('index.html', server.url).href);
    await waitForState(page, 'the launcher', () => window.zorvane.ended && !document.getElementById('play').disabled, 30000);
    await page.screenshot({ path: path.join(options.out, `${name}-launcher.png`) });
    if (device.hasTouch) {
      await page.tap('#play-two');
      await waitForState(page, 'the intro', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies > 5);
      await page.tap('#stage');
      await waitForState(page, 'the title', () => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1);
      await page.waitForTimeout(1300);
      await page.tap('.pad[data-code="57"]');
      await page.waitForTimeout(800);
      await page.screenshot({ path: path.join(options.out, `${name}-match.png`) });
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
