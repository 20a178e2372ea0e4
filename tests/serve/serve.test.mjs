// The loopback server answers with the same bytes and headers as the shell's scheme handler.
// Usage: node --test tests/serve/serve.test.mjs  (ORVANTA_SERVE and ORVANTA_WEB_MOBILE set by ctest)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import net from 'node:net';

const serveBinary = process.env.ORVANTA_SERVE;
const webMobile = process.env.ORVANTA_WEB_MOBILE;
let server;
let base;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? filesUnder(p) : [p];
  });
}

before(async () => {
  const port = await freePort();
  server = spawn(serveBinary, [], { env: { ...process.env, PORT: String(port) }, stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('orvanta-serve did not start')), 10000);
    server.stdout.on('data', (d) => {
      if (String(d).includes('serving')) { clearTimeout(timer); resolve(); }
    });
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`orvanta-serve exited with ${code}`)); });
  });
  base = `http://127.0.0.1:${port}`;
});

after(() => server?.kill());

test('every file of the front end is served byte for byte with the handler headers', async () => {
  const files = filesUnder(webMobile);
  assert.ok(files.length > 0);
  for (const file of files) {
    const key = '/' + relative(webMobile, file).split('\\').join('/');
    const res = await fetch(base + key);
    assert.equal(res.status, 200, key);
    assert.deepEqual(Buffer.from(await res.arrayBuffer()), readFileSync(file), key);
    assert.equal(res.headers.get('access-control-allow-origin'), 'orvanta://localhost', key);
    assert.equal(res.headers.get('content-security-policy'), null, key);
    assert.ok(res.headers.get('content-type'), key);
  }
});

test('fallbacks and types are those of the handler', async () => {
  const cases = [
    ['/', 'text/html', 'index.html'],
    ['/src/import-map.json?v=2', 'application/json', 'src/import-map.json'],
    ['/src%2Fimport-map.json', 'application/json', 'src/import-map.json'],
    ['/no/such/file.js', 'text/html', 'index.html'],
    ['/style.css', 'text/css', 'style.css'],
  ];
  for (const [path, type, file] of cases) {
    const res = await fetch(base + path);
    assert.equal(res.status, 200, path);
    assert.equal(res.headers.get('content-type'), type, path);
    const body = Buffer.from(await res.arrayBuffer());
    if (file) assert.deepEqual(body, readFileSync(join(webMobile, file)), path);
  }
});

test('only GET and HEAD are answered', async () => {
  const res = await fetch(base + '/index.html', { method: 'POST', body: 'x' });
  assert.equal(res.status, 405);
  const head = await fetch(base + '/index.html', { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.headers.get('content-length'), String(readFileSync(join(webMobile, 'index.html')).length));
});
