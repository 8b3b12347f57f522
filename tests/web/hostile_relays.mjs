// The page against relays that misbehave: one of the tests' own, serving the site and taking the
// room's WebSocket to send what no relay sends; and the real relay frozen (SIGSTOP) while the
// page waits in its room. What the page says is what the module reported.
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';

import { waitForState } from './browser.mjs';
import { startRelay } from './relay.mjs';
import { serve } from './server.mjs';
import path from 'node:path';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A server's frame: final, unmasked.
function frame(opcode, payload) {
  const n = payload.length;
  const head = n < 126 ? Buffer.from([0x80 | opcode, n])
    : n < 65536 ? Buffer.from([0x80 | opcode, 126, n >> 8, n & 0xff])
      : Buffer.concat([Buffer.from([0x80 | opcode, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(n)); return b; })()]);
  return Buffer.concat([head, payload]);
}

// A copy of the site that answers GET /healthz as a relay does, so that the page offers its
// rooms; made once a run.
let answering = null;
function siteThatAnswers(site) {
  if (!answering) {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'zorvane-site-'));
    process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
    answering = path.join(dir, 'site');
    cpSync(site, answering, { recursive: true });
    writeFileSync(path.join(answering, 'healthz'), 'ok');
  }
  return answering;
}

// The site, and at /relay a WebSocket that gets `said` once upgraded and then nothing but silence
// (or the connection's end, with `end`); what the page sends is dropped. Closed when the case ends.
async function hostileRelay(env, said, { end = false } = {}) {
  const site = await serve({ '/': siteThatAnswers(env.site) });
  const sockets = [];
  site.http.on('upgrade', (request, socket) => {
    sockets.push(socket);
    socket.on('error', () => {});
    const key = request.headers['sec-websocket-key'] ?? '';
    const accept = createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.write(said);
    if (end) socket.end();
    socket.on('data', () => {});
  });
  env.cleanup(() => { for (const s of sockets) s.destroy(); site.close(); });
  return site.url;
}

const close = (code, reason) => frame(8, Buffer.concat([Buffer.from([code >> 8, code & 0xff]), Buffer.from(reason, 'binary')]));

const ending = (page) => page.evaluate(() => ({ status: window.zorvane.status,
  stderr: document.getElementById('stderr').textContent, room: document.getElementById('room-status').textContent }));

async function waitInARoom(env, url, errors) {
  const page = await env.newContextPage();
  page.on('console', (m) => { if (/Aborted|OOM/.test(m.text())) errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await waitForState(page, 'the launcher', () => !document.getElementById('online').disabled, 30000);
  await page.click('#online');
  await waitForState(page, 'the room\'s link', () => window.zorvane.room.link !== '', 10000);
  return page;
}

export const cases = [
  {
    name: 'hostile relays: a message of 30 MiB ends the page\'s wait with one line, and the module lives',
    timeout: 60000,
    async run(env) {
      const errors = [];
      const said = Buffer.concat([frame(1, Buffer.from('room abcdefghijkm')), frame(2, Buffer.alloc(30 << 20, 0x5a))]);
      const page = await waitInARoom(env, await hostileRelay(env, said), errors);
      await waitForState(page, 'the end of the wait', () => window.zorvane.ended, 15000);
      const r = await ending(page);
      check(r.status === 2, `status ${r.status}: ${r.stderr}`);
      check(r.stderr.includes('zorvane: the relay sent a message of 31457280 bytes, more than a relay ever sends'), `the page said "${r.stderr}"`);
      check(errors.length === 0, `the module: ${errors.join(' / ')}`);
    },
  },
  {
    name: 'hostile relays: all of a close\'s reason is shown, escaped, past a NUL too',
    timeout: 60000,
    async run(env) {
      const url = await hostileRelay(env, close(4001, 'no\0such\x1b[31m room'), { end: true });
      const page = await env.newContextPage();
      await page.goto(`${url}?room=abcdefghijkm`);
      await waitForState(page, 'the refusal', () => window.zorvane.ended, 30000);
      const r = await ending(page);
      check(r.stderr.includes('zorvane: cannot join the room: no\\x00such\\x1b[31m room\n'), `the page said "${r.stderr}"`);
    },
  },
  {
    name: 'hostile relays: the relay frozen while the page waits in its room ends the wait within seconds',
    timeout: 60000,
    async run(env) {
      const relay = await startRelay(path.join(env.nativeDir, 'zorvane-relay'), env.site);
      env.cleanup(() => { relay.process.kill('SIGCONT'); relay.process.kill('SIGKILL'); });
      const errors = [];
      const page = await waitInARoom(env, relay.url, errors);
      // Longer than the silence a waiting client takes: the relay was heard all along.
      await sleep(7000);
      check(!(await page.evaluate(() => window.zorvane.ended)), `the wait ended with the relay there: ${(await ending(page)).stderr}`);
      relay.process.kill('SIGSTOP');
      await waitForState(page, 'the end of the wait', () => window.zorvane.ended, 15000);
      const r = await ending(page);
      check(r.status === 2, `status ${r.status}: ${r.stderr}`);
      check(r.stderr.includes('zorvane: the relay stopped answering'), `the page said "${r.stderr}"`);
      check(!r.room.includes('Waiting for your friend'), `the room's line still says "${r.room}"`);
    },
  },
];
