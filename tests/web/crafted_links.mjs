// Links made to abuse the test address (?program=zrvsetup&input=URL): a key script runs on a key
// file of its own for that page load and never reaches the visitor's stored keys; scripts from
// another site, from a data: URL, or too large are refused with a line on the page.
import { pageState, waitForState } from './browser.mjs';
import { check, launcherReady, ownFile } from './real_keys.mjs';

// The setup's prompts, one tap a second: player 1 on Z X C V B, player 2 on N M , . /
const setupScript = ['Z', 'X', 'C', 'V', 'B', 'N', 'M', 'Comma', 'Period', 'Slash']
  .map((key, i) => `${1000 + 1000 * i} down ${key}\n${1100 + 1000 * i} up ${key}\n`).join('');
const setupFile = [0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35];

// What the browser keeps for the player: the stored key file's bytes, or null.
async function storedKeys(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('zorvane', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('files').objectStore('files').get('zorvane.kbd');
      get.onsuccess = () => {
        open.result.close();
        resolve(get.result ? Array.from(get.result) : null);
      };
      get.onerror = () => reject(get.error);
    };
  }));
}

// The player's own keys, as Keys would have stored them.
async function storeKeys(page, bytes) {
  await page.evaluate((file) => new Promise((resolve, reject) => {
    const open = indexedDB.open('zorvane', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction('files', 'readwrite');
      transaction.objectStore('files').put(new Uint8Array(file), 'zorvane.kbd');
      transaction.oncomplete = () => {
        open.result.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  }), bytes);
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export const cases = [
  {
    name: 'a crafted link: a scripted key setup runs on its own copy of the keys; the stored keys stay the player\'s',
    timeout: 90000,
    async run(env) {
      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      await launcherReady(page);
      await storeKeys(page, ownFile);

      await page.goto(env.url(`index.html?${new URLSearchParams({ program: 'zrvsetup', input: env.input('setup.txt', setupScript) })}`));
      await waitForState(page, 'the end of the scripted setup', () => window.zorvane.ended, 60000);
      const state = await pageState(page);
      check(state.status === 0, `the scripted setup ended with ${state.status}: ${state.stderr}`);
      const written = await page.evaluate(() => Array.from(window.Module.FS.readFile('/keys/zorvane.kbd')));
      check(same(written, setupFile), `the scripted setup wrote ${written}, not ${setupFile}`);
      const kept = await storedKeys(page);
      check(same(kept, ownFile), `after the scripted setup the browser keeps ${kept}, not the player's ${ownFile}`);

      await page.goto(env.url('index.html'));
      await launcherReady(page);
      const player1 = await page.evaluate(() => [...document.querySelectorAll('#key-list tbody tr')].map((row) => row.cells[1].textContent));
      check(same(player1, ['T', 'F', 'H', 'G', 'Q']), `on the next visit player 1's keys are ${player1}`);
    },
  },
  {
    name: 'a crafted link: a key script from another site, a data: URL or one too large is refused with a line on the page',
    timeout: 90000,
    async run(env) {
      const script = env.input('other.txt', setupScript);
      const links = {
        'another site': env.otherUrl(script),
        'a data: URL': `data:text/plain,${encodeURIComponent(setupScript)}`,
        'a script too large': env.input('large.txt', `# ${'x'.repeat(1 << 20)}\n${setupScript}`),
      };
      const page = await env.newPage();
      for (const [what, input] of Object.entries(links)) {
        await page.goto(env.url(`index.html?${new URLSearchParams({ program: 'zrvsetup', input })}`));
        await waitForState(page, `the end with ${what}`, () => window.zorvane.ended, 30000);
        const state = await pageState(page);
        check(state.status === 2 && state.copies === 0, `${what}: the page ran it (status ${state.status}, ${state.copies} copies)`);
        check(/key script .* is refused/.test(state.stderr), `${what}: the page says "${state.stderr.trim()}"`);
        check(await page.isVisible('#stderr'), `${what}: the refusal is not shown`);
        check(await storedKeys(page) === null, `${what}: keys were stored`);
      }
    },
  },
];
