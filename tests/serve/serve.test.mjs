// The loopback server answers with the same bytes and headers as the shell's scheme handler,
// answers only for its own loopback name, refuses what it does not serve with a clear status,
// and stays up and bounded under slow clients, floods and exhausted limits.
// Usage: node --test tests/serve/serve.test.mjs  (ORVANTA_SERVE and ORVANTA_WEB_MOBILE set by ctest)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import net from 'node:net';

const serveBinary = process.env.ORVANTA_SERVE;
const webMobile = process.env.ORVANTA_WEB_MOBILE;
let server;
let base;
let port;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port: free } = s.address();
      s.close(() => resolve(free));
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

// Starts orvanta-serve on a free port, under `prlimit` when `limits` are given, with its
// standard error captured.
async function startServer(env = {}, limits = []) {
  const serverPort = await freePort();
  const [command, args] = limits.length ? ['prlimit', [...limits, '--', serveBinary]] : [serveBinary, []];
  const proc = spawn(command, args, {
    env: { ...process.env, PORT: String(serverPort), ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const state = { stderrBytes: 0, stderrText: '', exit: null };
  proc.stderr.on('data', (d) => {
    state.stderrBytes += d.length;
    if (state.stderrText.length < 4096) state.stderrText += d;
  });
  proc.on('exit', (code, signal) => { state.exit = signal ?? code; });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('orvanta-serve did not start')), 10000);
    proc.stdout.on('data', (d) => {
      if (String(d).includes('serving')) { clearTimeout(timer); resolve(); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`orvanta-serve exited with ${code}`)); });
  });
  return { port: serverPort, base: `http://127.0.0.1:${serverPort}`, proc, state, stop: () => proc.kill() };
}

// A raw connection that records what it receives; `done` settles when the server lets go.
function connect(serverPort) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(serverPort, '127.0.0.1');
    const chunks = [];
    socket.received = () => Buffer.concat(chunks).toString('latin1');
    socket.done = new Promise((done) => socket.on('close', done));
    socket.on('data', (d) => chunks.push(d));
    socket.once('error', reject);
    socket.once('connect', () => {
      socket.off('error', reject);
      socket.on('error', () => {});  // a reset counts as closed
      resolve(socket);
    });
  });
}

// Whether `promise` settles within `ms`.
async function within(ms, promise) {
  let timer;
  const expired = new Promise((resolve) => { timer = setTimeout(() => resolve(false), ms); });
  const settled = await Promise.race([promise.then(() => true), expired]);
  clearTimeout(timer);
  return settled;
}

// Sends `bytes` as the whole of a connection's input and gives the parsed answer.
async function exchange(serverPort, bytes) {
  const socket = await connect(serverPort);
  socket.end(bytes);
  assert.ok(await within(5000, socket.done), 'the server closes the connection');
  return parseResponse(socket.received());
}

function parseResponse(text) {
  const end = text.indexOf('\r\n\r\n');
  const [statusLine, ...fields] = text.slice(0, end).split('\r\n');
  const headers = Object.fromEntries(fields.map((f) => {
    const colon = f.indexOf(':');
    return [f.slice(0, colon).toLowerCase(), f.slice(colon + 1).trim()];
  }));
  return { statusLine, headers, body: text.slice(end + 4) };
}

// A client of its own connection (no pooled keep-alive one that the server may be closing as
// idle just then) gets the file.
async function assertAnswers(serverPort) {
  const { statusLine, body } =
    await exchange(serverPort, `GET /style.css HTTP/1.1\r\nHost: 127.0.0.1:${serverPort}\r\nConnection: close\r\n\r\n`);
  assert.equal(statusLine, 'HTTP/1.1 200 OK');
  assert.deepEqual(Buffer.from(body, 'latin1'), readFileSync(join(webMobile, 'style.css')));
}

// CPU time (user and system) that a process has used so far, in seconds.
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function cpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
}

before(async () => {
  server = await startServer();
  ({ base, port } = server);
});

after(() => server?.stop());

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

test('the server listens on 127.0.0.1 only', async () => {
  // 127.0.0.2 is loopback too: only a server bound to every address would take it.
  await assert.rejects(new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.2', () => { socket.destroy(); resolve(); });
    socket.on('error', reject);
  }), { code: 'ECONNREFUSED' });
});

test('requests addressed to the server by its loopback name and within the limits are answered', async () => {
  const longestLine = (version) => `GET /${'a'.repeat(8192 - `GET / ${version}`.length)} ${version}`;
  const cases = [
    ['localhost, any case', `GET /style.css HTTP/1.1\r\nHost: LocalHost:${port}\r\n\r\n`, 'text/css'],
    ['HTTP/1.0 without Host', 'GET /style.css HTTP/1.0\r\n\r\n', 'text/css'],
    ['absolute target naming us', `GET http://127.0.0.1:${port}/style.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 'text/css'],
    ['empty lines before the request', `\r\n\r\nGET /style.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 'text/css'],
    ['request line of exactly 8 KiB', `${longestLine('HTTP/1.1')}\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 'text/html'],
    ['Content-Length 0', `GET /style.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 0\r\n\r\n`, 'text/css'],
  ];
  for (const [name, request, type] of cases) {
    const { statusLine, headers } = await exchange(port, request);
    assert.equal(statusLine, 'HTTP/1.1 200 OK', name);
    assert.equal(headers['content-type'], type, name);
  }
});

test('what the server does not answer is refused with a clear status, and it answers on', async () => {
  const host = `Host: 127.0.0.1:${port}\r\n`;
  const misdirected = `this server answers only for 127.0.0.1:${port} and localhost:${port}`;
  const cases = [
    ['request line over 8 KiB', `GET /${'a'.repeat(8192)} HTTP/1.1\r\n${host}\r\n`, 414, 'request line too long'],
    ['huge request line', `GET /${'a'.repeat(200_000)} HTTP/1.1\r\n${host}\r\n`, 414, 'request line too long'],
    ['request line that never ends', 'GET /' + 'a'.repeat(100_000), 414, 'request line too long'],
    ['one huge header field', `GET / HTTP/1.1\r\n${host}X-Fill: ${'b'.repeat(20_000)}\r\n\r\n`, 431, 'request header fields too large'],
    ['many header fields', `GET / HTTP/1.1\r\n${host}` +
      Array.from({ length: 300 }, (_, i) => `X-Field-${i}: ${'c'.repeat(60)}\r\n`).join('') + '\r\n',
      431, 'request header fields too large'],
    ['header fields that never end', `GET / HTTP/1.1\r\n${host}` + 'X-Fill: d\r\n'.repeat(5000), 431, 'request header fields too large'],
    ['odd method', `BREW /pot HTTP/1.1\r\n${host}\r\n`, 405, 'only GET and HEAD are served'],
    ['DELETE', `DELETE /index.html HTTP/1.1\r\n${host}\r\n`, 405, 'only GET and HEAD are served'],
    ['OPTIONS *', `OPTIONS * HTTP/1.1\r\n${host}\r\n`, 405, 'only GET and HEAD are served'],
    ['another site', `GET / HTTP/1.1\r\nHost: attacker.example:${port}\r\n\r\n`, 421, misdirected],
    ['a name ending like ours', `GET / HTTP/1.1\r\nHost: localhost.attacker.example:${port}\r\n\r\n`, 421, misdirected],
    ['another port', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port + 1}\r\n\r\n`, 421, misdirected],
    ['no port', 'GET / HTTP/1.1\r\nHost: localhost\r\n\r\n', 421, misdirected],
    ['another site on HTTP/1.0', `GET / HTTP/1.0\r\nHost: attacker.example:${port}\r\n\r\n`, 421, misdirected],
    ['HEAD to another site', `HEAD / HTTP/1.1\r\nHost: attacker.example:${port}\r\n\r\n`, 421, misdirected],
    ['POST to another site', `POST / HTTP/1.1\r\nHost: attacker.example:${port}\r\nContent-Length: 1\r\n\r\nx`, 421, misdirected],
    ['absolute target naming another site', `GET http://attacker.example:${port}/ HTTP/1.1\r\n${host}\r\n`, 421, misdirected],
    ['missing Host', 'GET / HTTP/1.1\r\n\r\n', 400, 'missing Host field'],
    ['two Host fields', `GET / HTTP/1.1\r\n${host}${host}\r\n`, 400, 'more than one Host field'],
    ['no request line', 'GARBAGE\r\n\r\n', 400, 'malformed request line'],
    ['two spaces', `GET  / HTTP/1.1\r\n${host}\r\n`, 400, 'malformed request line'],
    ['space in the target', `GET /a b HTTP/1.1\r\n${host}\r\n`, 400, 'malformed request line'],
    ['not HTTP', `GET / SPDY/3.1\r\n${host}\r\n`, 400, 'malformed request line'],
    ['HTTP/2 in text', `GET / HTTP/2.0\r\n${host}\r\n`, 505, 'only HTTP/1.0 and HTTP/1.1 are served'],
    ['space before the colon', `GET / HTTP/1.1\r\nHost : 127.0.0.1:${port}\r\n\r\n`, 400, 'malformed header field'],
    ['folded field', `GET / HTTP/1.1\r\n${host}X-A: 1\r\n  2\r\n\r\n`, 400, 'malformed header field'],
    ['field without colon', `GET / HTTP/1.1\r\n${host}nonsense\r\n\r\n`, 400, 'malformed header field'],
    ['bad Content-Length', `GET / HTTP/1.1\r\n${host}Content-Length: 1x\r\n\r\n`, 400, 'malformed Content-Length'],
    ['authority target', `GET 127.0.0.1:${port} HTTP/1.1\r\n${host}\r\n`, 400, 'malformed request target'],
    ['GET with a body', `GET / HTTP/1.1\r\n${host}Content-Length: 5\r\n\r\nhello`, 413, 'GET and HEAD requests carry no body'],
    ['chunked GET', `GET / HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n`, 413, 'GET and HEAD requests carry no body'],
  ];
  const reasons = { 400: 'Bad Request', 405: 'Method Not Allowed', 413: 'Content Too Large', 414: 'URI Too Long',
    421: 'Misdirected Request', 431: 'Request Header Fields Too Large', 505: 'HTTP Version Not Supported' };
  for (const [name, request, status, message] of cases) {
    const { statusLine, headers, body } = await exchange(port, request);
    assert.equal(statusLine, `HTTP/1.1 ${status} ${reasons[status]}`, name);
    assert.equal(body, message + '\n', name);
    assert.equal(headers.connection, 'close', name);
    assert.equal(headers.allow, status === 405 ? 'GET, HEAD' : undefined, name);
  }
  await assertAnswers(port);
});

test('slow partial requests are cut off at the timeout while other clients are answered', async () => {
  const slow = await startServer({ ORVANTA_SERVE_TIMEOUT_MS: '800' });
  try {
    const partial = await Promise.all(Array.from({ length: 50 }, () => connect(slow.port)));
    for (const socket of partial) socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${slow.port}\r\n`);
    // One that keeps sending a byte at a time: the timeout bounds the whole head, not each read.
    const trickle = await connect(slow.port);
    const ticker = setInterval(() => trickle.write('x'), 50);
    trickle.done.then(() => clearInterval(ticker));
    trickle.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${slow.port}\r\nX-Slow: `);

    await assertAnswers(slow.port);
    assert.ok(await within(5000, Promise.all([...partial, trickle].map((s) => s.done))), 'slow clients are let go');
    clearInterval(ticker);
    for (const socket of [...partial, trickle]) {
      const { statusLine, body } = parseResponse(socket.received());
      assert.equal(statusLine, 'HTTP/1.1 408 Request Timeout');
      assert.equal(body, 'request not received in time\n');
    }
    await assertAnswers(slow.port);
  } finally {
    slow.stop();
  }
});

test('a flood beyond the connection cap is refused oldest first while a new client is answered', async () => {
  const capped = await startServer({ ORVANTA_SERVE_MAX_CONNECTIONS: '16' });
  const flood = [];
  try {
    for (let i = 0; i < 24; i++) {
      const socket = await connect(capped.port);
      socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${capped.port}\r\n`);
      flood.push(socket);
    }
    // The newest 16 are held; each one past the cap made the oldest waiting one give way.
    assert.ok(await within(5000, Promise.all(flood.slice(0, 8).map((s) => s.done))), 'the oldest 8 are refused');
    for (const socket of flood.slice(0, 8)) {
      const { statusLine, headers, body } = parseResponse(socket.received());
      assert.equal(statusLine, 'HTTP/1.1 503 Service Unavailable');
      assert.equal(headers['retry-after'], '1');
      assert.equal(body, 'server busy: too many connections\n');
    }
    assert.ok(flood.slice(8).every((s) => !s.destroyed && s.received() === ''));

    await assertAnswers(capped.port);
    assert.ok(await within(5000, flood[8].done), 'the new client took the place of the oldest waiting one');
    assert.match(flood[8].received(), /^HTTP\/1\.1 503 /);
    for (const socket of flood) socket.destroy();
    await assertAnswers(capped.port);
  } finally {
    for (const socket of flood) socket.destroy();
    capped.stop();
  }
});

test('out of descriptors or address space, the server neither spins nor aborts', async () => {
  const cases = [
    ['64 descriptors', ['--nofile=64'], 100],
    // Not in the sanitizer run (scripts/run-sanitize-tests sets ORVANTA_SANITIZER_RUN):
    // AddressSanitizer cannot even start within 1 GiB of address space.
    ...(process.env.ORVANTA_SANITIZER_RUN ? [] : [['1 GiB of address space', ['--as=1073741824'], 200]]),
  ];
  for (const [name, limits, count] of cases) {
    const limited = await startServer({}, limits);
    const clients = [];
    try {
      for (let i = 0; i < count; i++) {
        const socket = await connect(limited.port);
        socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${limited.port}\r\n`);
        clients.push(socket);
      }
      await assertAnswers(limited.port);
      const cpuBefore = cpuSeconds(limited.proc.pid);
      await sleep(1000);
      // A server that retries a failing accept without pause burns a whole core here.
      assert.ok(cpuSeconds(limited.proc.pid) - cpuBefore < 0.5, `${name}: idle while clients wait`);
      for (const socket of clients) socket.destroy();
      await sleep(100);
      await assertAnswers(limited.port);
      assert.equal(limited.state.exit, null, name);
      assert.ok(limited.state.stderrBytes < 1024, `${name}: ${limited.state.stderrBytes} bytes on standard error`);
    } finally {
      for (const socket of clients) socket.destroy();
      limited.stop();
    }
  }
});
