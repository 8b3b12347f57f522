// Play a friend online only where the site has a relay: the page asks the site's GET /healthz,
// which a relay answers "ok"; a static host answers no such thing (not there, or a page of its
// own). Served here by the tests' own file server, with /healthz as each case has it.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { waitForState } from './browser.mjs';
import { serve } from './server.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

export const cases = [
  { what: 'no /healthz, as a static host', healthz: null, relay: false },
  { what: 'a /healthz that is a page of the host\'s, as one that answers every address', healthz: '<!doctype html><p>ok</p>', relay: false },
  { what: 'a /healthz that says "ok", as a relay', healthz: 'ok', relay: true },
].map(({ what, healthz, relay }) => ({
  name: `a site with ${what}: Play a friend online is ${relay ? 'offered with the round trip to the site' : 'not there, and the page says it needs the relay'}`,
  timeout: 60000,
  async run(env) {
    const mounts = { '/': env.site };
    if (healthz !== null) {
      const dir = path.join(env.workDir, `healthz-${relay}-${healthz.length}`);
      mkdirSync(dir, { recursive: true });
      writeFileSync(path.join(dir, 'index.html'), healthz);
      mounts['/healthz'] = dir;
    }
    const site = await serve(mounts);
    env.cleanup(() => site.close());
    const page = await env.newPage();
    await page.goto(new URL('index.html', site.url).href);
    await waitForState(page, 'the launcher', () => window.zorvane.ended && !document.getElementById('play').disabled, 30000);
    await waitForState(page, 'the relay looked for', () => window.zorvane.room.relay !== null, 10000);
    const seen = await page.evaluate(() => ({
      relay: window.zorvane.room.relay,
      button: document.getElementById('online').getClientRects().length > 0,
      anyone: document.getElementById('anyone').getClientRects().length > 0,
      note: document.getElementById('room-relay-trip').textContent,
    }));
    check(seen.relay === relay && seen.button === relay, `the page found a relay ${seen.relay} and shows the button ${seen.button}`);
    check(seen.anyone === relay, `Play anyone online shown ${seen.anyone} where the relay is ${relay}`);
    if (relay) {
      await waitForState(page, 'the round trip', () => window.zorvane.room.relayRoundTrip > 0, 20000);
      const note = await page.textContent('#room-relay-trip');
      check(/^\(round trip to this site: [\d.]+ ms\)$/.test(note), `with a relay the page says "${note}"`);
    } else {
      check(seen.note.includes('needs the game\'s relay'), `without a relay the page says "${seen.note}"`);
    }
  },
}));

// A relay sends the page this Content-Security-Policy: the page's own files only, no inline
// script and no eval, connections to its own origin.
const policy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
  + "connect-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

cases.push({
  name: 'the page under a relay\'s Content-Security-Policy: its modules load, the machine runs, and nothing is refused',
  timeout: 60000,
  async run(env) {
    const site = await serve({ '/': env.site }, 0, { headers: { 'Content-Security-Policy': policy } });
    env.cleanup(() => site.close());
    const page = await env.newPage(() => {
      window.refused = [];
      document.addEventListener('securitypolicyviolation', (e) => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await page.goto(new URL('index.html', site.url).href);
    await waitForState(page, 'the launcher', () => window.zorvane.ended && !document.getElementById('play').disabled, 30000);
    await waitForState(page, 'the relay looked for', () => window.zorvane.room.relay !== null, 10000);
    await page.click('#intro');
    await waitForState(page, 'the intro under way', () => window.zorvane.program === 'zrvintro' && window.zorvane.copies >= 5);
    const refused = await page.evaluate(() => window.refused);
    check(refused.length === 0, `the policy refused ${refused.join(', ')}`);
  },
});
