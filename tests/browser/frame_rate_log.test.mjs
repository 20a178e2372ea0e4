// The frame-rate log in the browser: with ?log-fps in the page's address the page writes the
// frame-rate line to its console once a second while the scene runs (and nothing else in that
// form); without it, never.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { holdEngineModule, launchBrowser, openPage, startServer, waitForState } from './harness.mjs';
import { readFrameRateLine } from './frame_rate_line.mjs';

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// The texts of the page's console 'log' messages until `ms` milliseconds after the scene started.
async function consoleOfRunningPage(query, ms) {
  const { page, errors, pageErrors } = await openPage(browser.context, server.base + 'index.html' + query);
  try {
    const logs = [];
    page.on('console', (m) => {
      if (m.type() === 'log') logs.push(m.text());
    });
    await holdEngineModule(page);
    assert.equal((await waitForState(page, ['running'])).state, 'running');
    await page.waitForTimeout(ms);
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
    return logs;
  } finally {
    await page.close();
  }
}

test('with ?log-fps the console gets the frame-rate line once a second', async () => {
  const logs = await consoleOfRunningPage('?log-fps', 3500);
  const lines = logs.filter(readFrameRateLine);
  assert.ok(lines.length >= 2 && lines.length <= 4, `frame-rate lines in 3.5 s: ${JSON.stringify(logs)}`);
  for (const text of lines) {
    const { fps, frameMs } = readFrameRateLine(text);
    assert.ok(fps > 0 && fps < 1000 && frameMs > 0 && frameMs < 1000, text);
  }
  // Nothing else the page logs looks like a frame-rate line but is not one.
  assert.deepEqual(logs.filter((l) => /^fps\b/.test(l) && !readFrameRateLine(l)), []);
});

test('without ?log-fps the console gets no frame-rate line', async () => {
  const logs = await consoleOfRunningPage('', 2500);
  assert.deepEqual(logs.filter((l) => /^fps\b/.test(l)), []);
});
