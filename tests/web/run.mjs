// The browser tests: the built page in headless Chromium, against the native programs.
//   node tests/web/run.mjs --site build/web/site --native build/ci/run [--only TEXT]
// Serves the site on a free port of 127.0.0.1, runs each case in a fresh browser context (its
// own storage), and exits 0 when every case passed. Each case has a time bound.
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser } from './browser.mjs';
import { checkNativeFolder } from './native.mjs';
import { cases as anyone } from './anyone.mjs';
import { cases as computer } from './computer.mjs';
import { cases as crafted } from './crafted_links.mjs';
import { cases as hostile } from './hostile_relays.mjs';
import { cases as launcherCases } from './launcher.mjs';
import { cases as levels } from './levels.mjs';
import { cases as realKeys } from './real_keys.mjs';
import { cases as relayOffer } from './relay_offer.mjs';
import { cases as replays } from './replays.mjs';
import { cases as rooms } from './rooms.mjs';
import { cases as watch } from './watch.mjs';
import { cases as sameFrames } from './same_frames.mjs';
import { serve } from './server.mjs';
import { cases as touchCases } from './touch.mjs';

function usage(message) {
  console.error(`${message}\nusage: node tests/web/run.mjs --site DIR --native DIR [--only TEXT] [--keep]`);
  process.exit(2);
}

let options;
try {
  ({ values: options } = parseArgs({
    options: { site: { type: 'string' }, native: { type: 'string' }, only: { type: 'string' }, keep: { type: 'boolean' } },
  }));
} catch (error) {
  usage(error.message);
}
if (!options.site || !options.native) usage('both --site and --native are needed');
const site = path.resolve(options.site), nativeDir = path.resolve(options.native);
for (const name of ['index.html', 'page.js', 'page.css', 'zorvane.js', 'zorvane.wasm', 'zorvane.data']) {
  if (!existsSync(path.join(site, name))) usage(`the site ${site} has no ${name}`);
}
try {
  checkNativeFolder(nativeDir);
} catch (error) {
  usage(error.message);
}

const chosen = [...sameFrames, ...realKeys, ...launcherCases, ...levels, ...touchCases, ...crafted, ...computer, ...relayOffer, ...rooms, ...watch, ...anyone, ...hostile, ...replays].filter((c) => !options.only || c.name.includes(options.only));
if (chosen.length === 0) usage(`no case matches "${options.only}"`);

const workDir = mkdtempSync(path.join(os.tmpdir(), 'zorvane-web-'));
const inputDir = path.join(workDir, 'input');
mkdirSync(inputDir);
const server = await serve({ '/': site, '/input/': inputDir });
// Another site, which lets every page read its key scripts.
const otherSite = await serve({ '/input/': inputDir }, 0, { cors: true });
const browser = await launchBrowser();

function bounded(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Whatever hangs, the run ends by itself.
const allowed = chosen.reduce((sum, c) => sum + c.timeout, 60000);
setTimeout(() => {
  console.log(`not ok - the tests did not end within ${allowed / 1000} s`);
  process.exit(1);
}, allowed).unref();

let failed = 0;
const started = Date.now();
for (const [n, testCase] of chosen.entries()) {
  // A case may be seen on another device (a phone's viewport, touch).
  const context = await browser.newContext(testCase.device ?? { viewport: { width: 1024, height: 768 } });
  const env = {
    context,
    nativeDir,
    workDir,
    url: (relative) => new URL(relative, server.url).href,
    otherUrl: (relative) => new URL(relative, otherSite.url).href,
    // A key script the page can fetch; its URL relative to the site.
    input(name, text) {
      writeFileSync(path.join(inputDir, name), text);
      return `input/${name}`;
    },
    // A page of this case's context; `init` runs in it before any of the page's scripts.
    async newPage(init) {
      if (init) await context.addInitScript(init);
      const page = await context.newPage();
      page.on('pageerror', (error) => console.log(`    page error: ${error.message}`));
      return page;
    },
  };
  // A case with pages of several players opens contexts of its own, and may start programs.
  const extraContexts = [], cleanups = [];
  env.site = site;
  env.newContextPage = async () => {
    const own = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    extraContexts.push(own);
    const page = await own.newPage();
    page.on('pageerror', (error) => console.log(`    page error: ${error.message}`));
    return page;
  };
  env.cleanup = (what) => cleanups.push(what);
  const t0 = Date.now();
  try {
    await bounded(testCase.run(env), testCase.timeout, 'the case');
    console.log(`ok ${n + 1} - ${testCase.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (error) {
    ++failed;
    console.log(`not ok ${n + 1} - ${testCase.name}\n    ${String(error.stack ?? error).split('\n').join('\n    ')}`);
  } finally {
    await context.close().catch(() => {});
    for (const own of extraContexts) await own.close().catch(() => {});
    for (const what of cleanups) what();
  }
}

await browser.close();
await server.close();
await otherSite.close();
if (!options.keep && failed === 0) rmSync(workDir, { recursive: true, force: true });
console.log(`${chosen.length - failed} of ${chosen.length} cases passed in ${((Date.now() - started) / 1000).toFixed(1)} s` +
  (failed ? `; files kept in ${workDir}` : ''));
process.exit(failed ? 1 : 0);
