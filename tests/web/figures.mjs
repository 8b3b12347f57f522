// Figures of the page in headless Chromium: the time from opening the page to the title on
// screen, and the CPU the browser's processes use while the game is paced at the title and in
// a match, with the copies a second it reaches. Then the same on a phone's viewport (390x844,
// touch) with the CPU slowed down four times: the time to the launcher's title picture and to
// the test address's title, and the copies a second of matches, five against the computer and
// five of two players, with the share of the page's main thread they keep busy.
//   node tests/web/figures.mjs --site build/web/site
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser } from './browser.mjs';
import { serve } from './server.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' }, seconds: { type: 'string' } } });
if (!options.site) {
  console.error('usage: node tests/web/figures.mjs --site DIR [--seconds N]');
  process.exit(2);
}
const seconds = Number(options.seconds ?? 10);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// Every process below `root` (not itself), by the kind Chromium gives it (--type=renderer, gpu-process ...).
function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const visit = (pid, depth) => {
    let kind = 'browser';
    try {
      // Chromium rewrites its command line as one string.
      const type = /--type=(\S+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (type) kind = type[1];
    } catch {
      return;
    }
    if (depth > 0) found.push({ pid, kind });
    for (const child of children.get(pid) ?? []) visit(child, depth + 1);
  };
  visit(root, 0);
  return found;
}

// CPU seconds used so far, by process kind.
function cpuByKind(root) {
  const used = {};
  for (const { pid, kind } of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      used[kind] = (used[kind] ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch {
      // gone meanwhile
    }
  }
  return used;
}

// The copies a second over `forSeconds`, and the CPU share of one core by process kind.
async function measure(browserPid, page, forSeconds = seconds) {
  const copies = () => page.evaluate(() => window.zorvane.copies);
  const before = cpuByKind(browserPid), firstCopies = await copies(), start = performance.now();
  await page.waitForTimeout(forSeconds * 1000);
  const after = cpuByKind(browserPid), lastCopies = await copies(), took = (performance.now() - start) / 1000;
  const cpu = {};
  for (const kind of Object.keys(after)) cpu[kind] = (100 * (after[kind] - (before[kind] ?? 0))) / took;
  return { rate: (lastCopies - firstCopies) / took, cpu };
}

function report(what, { rate, cpu }) {
  const shares = Object.entries(cpu).map(([kind, share]) => `${kind} ${share.toFixed(1)}%`).join(', ');
  console.log(`${what}: ${rate.toFixed(1)} copies/s; CPU of one core: ${shares}`);
}

const middle = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const throttling = 4;

// A phone's page, its CPU slowed down from before the page opens.
async function slowPhonePage() {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttling });
  return { context, page, cdp };
}

async function median(what, open, ready) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const { context, page } = await slowPhonePage();
    await page.goto(new URL(open, server.url).href, { waitUntil: 'commit' });
    await page.waitForFunction(ready, null, { timeout: 60000, polling: 'raf' });
    times.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`phone, CPU ${throttling}x slower: ${what}: median ${times[2].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`);
}

async function phoneFigures() {
  await median('opening the page to the launcher on the title picture', 'index.html',
    () => window.zorvane?.ended && !document.getElementById('play').disabled);
  await median('opening the test address to the title on screen', 'index.html?program=zorvane', () => window.zorvane?.copies >= 1);

  // Matches as a phone plays them, five of each kind: the medians, and every count. The
  // renderer's CPU is no figure here: Chromium slows its main thread down by keeping a core busy
  // beside it (an idle page's renderer takes a whole core). What tells the room left is how much
  // of the main thread's time, slowed down, goes to work: its profile's samples outside idle.
  for (const kind of ['computer', 'two']) {
    const runs = [];
    let against = '';
    for (let i = 0; i < 5; ++i) {
      const run = await phoneMatch(kind);
      against = run.against;
      runs.push(run);
    }
    const share = (what) => middle(runs.map((run) => run[what])).toFixed(0);
    console.log(`phone, CPU ${throttling}x slower: match, ${against} (its first 2 s, 5 matches): median ` +
      `${middle(runs.map((run) => run.rate)).toFixed(1)} copies/s (${runs.map((run) => run.rate.toFixed(1)).join(', ')}); ` +
      `the main thread busy ${share('busy')}% of the time (${runs.map((run) => run.busy.toFixed(0)).join(', ')}), ` +
      `of which WebAssembly ${share('wasm')}% and the browser's own work ${share('program')}% (medians)`);
  }
}

// The shares of a CPU profile's time (percent): not idle, in WebAssembly, in the browser's own
// work outside any script (drawing, compositing, the event loop).
function profileShares(profile) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node.callFrame]));
  let total = 0, idle = 0, wasm = 0, program = 0;
  profile.samples.forEach((id, i) => {
    const took = profile.timeDeltas[i] ?? 0, frame = nodes.get(id);
    total += took;
    if (frame.functionName === '(idle)') idle += took;
    else if (frame.functionName === '(program)') program += took;
    else if (frame.url.endsWith('.wasm') || frame.functionName.startsWith('wasm-')) wasm += took;
  });
  const percent = (part) => (total > 0 ? (100 * part) / total : 0);
  return { busy: percent(total - idle), wasm: percent(wasm), program: percent(program) };
}

// A match from the launcher, as a phone plays it: the intro skipped by a tap, the on-screen
// Start. The computer, even on its easy level, ends a match with a player who does not steer
// within a few seconds: the copies are counted over the first two, while both ships fly.
async function phoneMatch(kind) {
  const { context, page, cdp } = await slowPhonePage();
  try {
    await page.goto(new URL('index.html', server.url).href);
    await page.waitForFunction(() => window.zorvane?.ended && !document.getElementById('play').disabled, null, { timeout: 60000 });
    await page.selectOption('#level', 'easy');
    await page.tap(kind === 'computer' ? '#play' : '#play-two');
    await page.waitForFunction(() => window.zorvane.program === 'zrvintro' && window.zorvane.copies > 5, null, { timeout: 30000 });
    await page.tap('#stage');
    await page.waitForFunction(() => window.zorvane.program === 'zorvane' && window.zorvane.copies >= 1, null, { timeout: 30000 });
    await page.waitForTimeout(1500);
    await page.tap('.pad[title^="Space"]');
    await page.waitForTimeout(300);
    const against = kind === 'two' ? 'two players, nobody steering' : 'against the computer';
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.start');
    const { rate } = await measure(browserPid, page, 2);
    const { profile } = await cdp.send('Profiler.stop');
    return { against, rate, ...profileShares(profile) };
  } finally {
    await context.close();
  }
}

const server = await serve({ '/': path.resolve(options.site) });
const browser = await launchBrowser();
// Playwright starts Chromium as a child of this process.
const browserPid = process.pid;
try {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    await page.goto(new URL('index.html?program=zorvane', server.url).href, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.zorvane?.copies >= 1, null, { timeout: 30000, polling: 'raf' });
    times.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`opening the page to the title on screen (fresh cache, served from 127.0.0.1): median ${times[2].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`);

  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(new URL('index.html?program=zorvane', server.url).href);
  await page.waitForFunction(() => window.zorvane?.copies >= 1, null, { timeout: 30000 });
  await page.waitForTimeout(1500);
  report('title', await measure(browserPid, page));
  await page.keyboard.down('Space');
  await page.waitForTimeout(100);
  await page.keyboard.up('Space');
  await page.waitForTimeout(500);
  report('match, nobody steering', await measure(browserPid, page));
  await context.close();

  await phoneFigures();
} finally {
  await browser.close();
  await server.close();
}
