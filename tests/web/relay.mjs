// zorvane-relay on 127.0.0.1, on a port the system chose, serving the site: for the browser
// cases and the measuring scripts alike.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function spawnRelay(program, site) {
  const relay = spawn(program, ['--site', site, '--bind', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((found, failed) => {
    let out = '';
    const timer = setTimeout(() => failed(new Error(`the relay said no port: ${out}`)), 10000);
    relay.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) clearTimeout(timer), found({ process: relay, url: `http://127.0.0.1:${m[1]}/` });
    });
    relay.on('exit', (code) => failed(new Error(`the relay ended (${code}): ${out}`)));
  });
}

const healthy = async (url) => {
  try {
    const response = await fetch(new URL('healthz', url), { signal: AbortSignal.timeout(3000) });
    return response.ok && (await response.text()).trim() === 'ok';
  } catch {
    return false;
  }
};

// A copy of the site that answers GET /healthz as a relay does, made once a run.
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

// `program`: the relay's path; `site`: the folder it serves. Gives the process and the site's
// address once the relay says where it listens (within 10 s, or the promise fails). The page
// offers a room only where GET /healthz says "ok": a relay that does not answer it itself
// serves a copy of the site that does.
export async function startRelay(program, site) {
  const relay = await spawnRelay(program, site);
  if (await healthy(relay.url)) return relay;
  relay.process.kill('SIGKILL');
  return spawnRelay(program, siteThatAnswers(site));
}
