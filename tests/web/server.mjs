// A small static file server for the built site, on 127.0.0.1 only. The tests start one on a
// free port; scripts/serve-web.sh runs it from the command line:
//   node tests/web/server.mjs DIR [PORT]
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// `mounts` maps URL prefixes ('/', '/scripts/') to folders. Resolves to { url, close() }.
// `cors`: every site may read what it serves (as some hosts allow), for the tests of pages that
// must refuse another site's files all the same. `headers`: more headers on every file.
export function serve(mounts, port = 0, { cors = false, headers = {} } = {}) {
  const roots = Object.entries(mounts)
    .map(([prefix, dir]) => [prefix, path.resolve(dir)])
    .sort((a, b) => b[0].length - a[0].length);  // the longest prefix wins

  // The file a URL path names, or null when it names none inside a mounted folder.
  function fileOf(urlPath) {
    let decoded;
    try {
      decoded = decodeURIComponent(urlPath);
    } catch {
      return null;
    }
    if (decoded.includes('\0')) return null;
    for (const [prefix, root] of roots) {
      if (!decoded.startsWith(prefix)) continue;
      let rest = decoded.slice(prefix.length);
      if (rest === '' || rest.endsWith('/')) rest += 'index.html';
      const file = path.resolve(root, `.${path.sep}${rest}`);
      return file.startsWith(root + path.sep) ? file : null;
    }
    return null;
  }

  const server = createServer(async (request, response) => {
    const fail = (code, text) => {
      response.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`${text}\n`);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405, 'only GET and HEAD');
    const file = fileOf(new URL(request.url, 'http://host').pathname);
    let info;
    try {
      info = file && await stat(file);
    } catch {
      info = null;
    }
    if (!info?.isFile()) return fail(404, 'not found');
    response.writeHead(200, {
      'Content-Type': types[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': info.size,
      // A rebuilt site is seen at the next reload.
      'Cache-Control': 'no-cache',
      ...(cors ? { 'Access-Control-Allow-Origin': '*' } : {}),
      ...headers,
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).on('error', () => response.destroy()).pipe(response);
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        http: server,  // for a case that takes upgrades on it too
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port)) {
    console.error('usage: node tests/web/server.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    const { url } = await serve({ '/': dir }, Number(port));
    console.log(`Serving ${path.resolve(dir)} on ${url} (Ctrl+C stops it)`);
  } catch (error) {
    console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  }
}
