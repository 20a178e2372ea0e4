// The engine module's Downloader (engine/js/downloader.js), in node with a fetch whose answers
// the test releases by hand: never more than the limit in flight, waiting requests start in
// order as places free up, a failure frees its place too, and nothing is retried.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { repoRoot } from './harness.mjs';

// Runs the SystemJS module's declaration and returns its exports.
function loadDownloader() {
  const exports = {};
  const System = {
    register(deps, declare) {
      const module = declare((name, value) => { exports[name] = value; }, { meta: { url: 'file:///' } });
      module.execute();
    },
  };
  new Function('System', readFileSync(join(repoRoot, 'engine/js/downloader.js'), 'utf8'))(System);
  return exports.Downloader;
}

// A fetch that records each request and answers only when told to.
function manualFetch() {
  const pending = [];
  const started = [];
  let inFlight = 0;
  let peak = 0;
  const fetchImpl = (url) => {
    started.push(url);
    inFlight++;
    peak = Math.max(peak, inFlight);
    return new Promise((resolve) => pending.push({ url, resolve }));
  };
  const answer = (status = 200) => {
    const job = pending.shift();
    inFlight--;
    job.resolve(new Response(`body of ${job.url}`, { status }));
  };
  return { fetchImpl, answer, started, pending, peak: () => peak };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

test('no more requests in flight than the limit; the rest start in order', async () => {
  const Downloader = loadDownloader();
  const f = manualFetch();
  const d = new Downloader(15, f.fetchImpl);
  const urls = Array.from({ length: 40 }, (_, i) => `/file-${i}`);
  const results = urls.map((u) => d.fetch(u, 'text'));
  await settle();
  assert.equal(f.started.length, 15);
  while (f.pending.length) {
    f.answer();
    await settle();
  }
  assert.deepEqual(await Promise.all(results), urls.map((u) => `body of ${u}`));
  assert.deepEqual(f.started, urls, 'started in the order asked');
  assert.equal(f.peak(), 15);
});

test('a failed request rejects once, frees its place and is not retried', async () => {
  const Downloader = loadDownloader();
  const f = manualFetch();
  const d = new Downloader(1, f.fetchImpl);
  const missing = d.fetch('/missing.json', 'text');
  const next = d.fetch('/next.json', 'text');
  await settle();
  f.answer(404);
  await assert.rejects(missing, { message: 'cannot load /missing.json: HTTP 404' });
  await settle();
  assert.deepEqual(f.started, ['/missing.json', '/next.json']);
  f.answer();
  assert.equal(await next, 'body of /next.json');
});

test('a whole response holds its place until its body has arrived', async () => {
  const Downloader = loadDownloader();
  const f = manualFetch();
  const d = new Downloader(1, f.fetchImpl);
  const script = d.response('/assets/main/index.js');
  const other = d.fetch('/other', 'arraybuffer');
  await settle();
  assert.deepEqual(f.started, ['/assets/main/index.js']);
  f.answer();
  const res = await script;
  assert.equal(await res.text(), 'body of /assets/main/index.js');
  await settle();
  f.answer();
  assert.equal(Buffer.from(await other).toString(), 'body of /other');
});
