// The round trip through a relay on loopback as the page measures it: the first player's greeting
// and the answer through the relay (the figure the page shows once paired), and the page's own
// requests to the relay (what it suggests a delay from). A measuring command, not a test:
//   node tests/web/room_figures.mjs --site build/web/site --native build/ci/run [--rooms 5]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser } from './browser.mjs';

const { values: o } = parseArgs({ options: { site: { type: 'string' }, native: { type: 'string' }, rooms: { type: 'string' } } });
const relay = spawn(path.join(o.native, 'zorvane-relay'), ['--site', o.site, '--bind', '127.0.0.1', '--port', '0']);
const port = await new Promise((ok) => relay.stdout.on('data', (d) => { const m = /:(\d+)\//.exec(String(d)); if (m) ok(m[1]); }));
const browser = await launchBrowser();
const through = [], toRelay = [];
try {
  for (let i = 0; i < Number(o.rooms ?? 5); ++i) {
    const [a, b] = [await browser.newContext(), await browser.newContext()];
    const first = await a.newPage();
    await first.goto(`http://127.0.0.1:${port}/`);
    await first.waitForFunction(() => !document.getElementById('online').disabled && window.zorvane.room.relayRoundTrip !== null, null, { timeout: 30000 });
    await first.click('#online');
    await first.waitForFunction(() => window.zorvane.room.link !== '', null, { timeout: 10000 });
    const second = await b.newPage();
    await second.goto(await first.evaluate(() => window.zorvane.room.link));
    await first.waitForFunction(() => window.zorvane.room.roundTrip !== null, null, { timeout: 20000 });
    const r = await first.evaluate(() => window.zorvane.room);
    through.push(r.roundTrip);
    toRelay.push(r.relayRoundTrip);
    await a.close();
    await b.close();
  }
} finally {
  await browser.close();
  relay.kill();
}
const median = (xs) => [...xs].sort((p, q) => p - q)[Math.floor(xs.length / 2)];
console.log(`rooms: ${through.length}`);
console.log(`round trip through the relay (greeting and answer), median ${median(through).toFixed(1)} ms; all: ${through.map((x) => x.toFixed(1)).join(' ')}`);
console.log(`round trip of the page's requests to the relay, median ${median(toRelay).toFixed(1)} ms; all: ${toRelay.map((x) => x.toFixed(1)).join(' ')}`);
