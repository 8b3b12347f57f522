// zorvane-relay on 127.0.0.1, on a port the system chose, serving the site: for the browser
// cases and the measuring scripts alike.
import { spawn } from 'node:child_process';

// `program`: the relay's path; `site`: the folder it serves; `more`: options of the case's own.
// Gives the process and the site's address once the relay says where it listens (within 10 s,
// or the promise fails).
export function startRelay(program, site, more = []) {
  const relay = spawn(program, ['--site', site, '--bind', '127.0.0.1', '--port', '0', ...more],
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
