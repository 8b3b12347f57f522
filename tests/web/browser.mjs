// The system's Chromium under Playwright, and what the cases do with the page: open it, wait on
// its state, read its canvas. Every wait has a bound and says what it waited for.
import { accessSync, constants, writeFileSync } from 'node:fs';
import path from 'node:path';

// From npm (package.json); it drives the system's Chromium and fetches no browser of its own.
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  throw new Error('playwright-core is not installed: run "npm ci" in the source folder first');
}

// ZRV_CHROMIUM, or chromium on PATH: Playwright must never fetch a browser of its own.
export function findChromium() {
  if (process.env.ZRV_CHROMIUM) return process.env.ZRV_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir || '.', name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium), and ZRV_CHROMIUM is not set');
}

export function launchBrowser() {
  // Chromium's sandbox cannot start as root.
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: findChromium(), headless: true, args, timeout: 30000 });
}

// The page's state (window.zorvane) and a little more, for messages.
export async function pageState(page) {
  return page.evaluate(() => ({
    ...window.zorvane,
    status_line: document.getElementById('status').textContent,
    stderr: document.getElementById('stderr').textContent,
  }));
}

// Waits until `predicate(window.zorvane)` holds in the page.
export async function waitForState(page, what, predicate, timeout = 20000) {
  try {
    await page.waitForFunction(predicate, null, { timeout, polling: 50 });
  } catch (error) {
    const state = await pageState(page).catch(() => '(page gone)');
    throw new Error(`no ${what} within ${timeout / 1000} s; the page: ${JSON.stringify(state)}\n${error.message.split('\n')[0]}`);
  }
}

// The canvas as { width, height, rgba }.
export async function readCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, rgba: new Uint8Array(Buffer.from(base64, 'base64')) };
}

// The canvas as a PNG file's bytes, to look at when a case fails.
export async function canvasPng(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

// The RGBA bytes of a rectangle (x0..x1-1, y0..y1-1), as a string that compares whole.
export function region(image, x0, y0, x1, y1) {
  const rows = [];
  for (let y = y0; y < y1; ++y) {
    rows.push(Buffer.from(image.rgba.subarray((y * image.width + x0) * 4, (y * image.width + x1) * 4)).toString('base64'));
  }
  return rows.join('|');
}

// Polls the canvas until `test(image)` holds; returns that image.
export async function waitForCanvas(page, what, test, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const image = await readCanvas(page);
    if (test(image)) return image;
    if (Date.now() > end) throw new Error(`the canvas never showed ${what} within ${timeout / 1000} s; the page: ${JSON.stringify(await pageState(page))}`);
    await page.waitForTimeout(50);
  }
}

// Where two pictures of the same size differ: the count and the first few places.
export function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  let count = 0;
  const first = [];
  for (let i = 0; i < a.width * a.height; ++i) {
    const p = a.rgba.subarray(i * 4, i * 4 + 4), q = b.rgba.subarray(i * 4, i * 4 + 4);
    if (p.every((v, k) => v === q[k])) continue;
    if (++count <= 5) first.push(`(${i % a.width},${Math.floor(i / a.width)}) ${[...p]} against ${[...q]}`);
  }
  return count === 0 ? '' : `${count} pixels differ, first ${first.join('; ')}`;
}

// The canvas must show the native run's last screen; when it does not, both pictures stay in the
// native run's folder to look at.
export async function expectNativeScreen(page, native) {
  const differ = differences(await readCanvas(page), native.screen);
  if (!differ) return;
  writeFileSync(path.join(native.dir, 'page.png'), await canvasPng(page));
  throw new Error(`the canvas is not the native screen: ${differ}\n(both in ${native.dir}: screen.png, page.png)`);
}
