// The peer pages' own loopback server for the side-by-side benchmark and its smoke test: GET and
// HEAD on 127.0.0.1 at a free port, files only from three roots, nothing listed:
//   /peer/...          this folder (area0.html, area0.js, empty.html)
//   /phaser/...        the pinned Phaser package's dist/ (node_modules/phaser)
//   /web-mobile/...    the built front end, for its images and font
// A path that leaves its root, or names no file, is 404. What it does not do: serve our own page
// (orvanta-serve does, from the catalogue compiled into it).
import { createReadStream, statSync } from 'node:fs';
import http from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.png': 'image/png',
  '.ttf': 'font/ttf', '.json': 'application/json', '.css': 'text/css' };

// The file that `urlPath` names under one of `roots` ({prefix: folder}), or null.
export function resolveFile(roots, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  for (const [prefix, folder] of Object.entries(roots)) {
    if (!path.startsWith(prefix)) continue;
    const file = normalize(join(folder, path.slice(prefix.length)));
    if (file !== folder && !file.startsWith(folder.endsWith(sep) ? folder : folder + sep)) return null;
    try {
      return statSync(file).isFile() ? file : null;
    } catch {
      return null;
    }
  }
  return null;
}

// Starts the server over the repository at `repoRoot`; resolves to {base, stop()}.
export function startPeerServer(repoRoot) {
  const roots = {
    '/peer/': join(repoRoot, 'bench', 'peer'),
    '/phaser/': join(repoRoot, 'node_modules', 'phaser', 'dist'),
    '/web-mobile/': join(repoRoot, 'web-mobile'),
  };
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { allow: 'GET, HEAD' }).end();
      return;
    }
    const file = resolveFile(roots, new URL(req.url, 'http://127.0.0.1').pathname);
    if (!file) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ base: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((done) => server.close(done)) });
    });
  });
}
