// The side-by-side benchmark's peer pages (bench/peer/) load and draw: area 0 in Phaser with its
// light limit at the default and raised, a bad address refused, and the empty WebGL page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, repoRoot } from './harness.mjs';
import { startPeerServer } from '../../bench/peer/static_server.mjs';

let server;
let browser;
before(async () => {
  server = await startPeerServer(repoRoot);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// window.peer of the page at `path` once it has drawn two frames (or refused).
async function peerState(path) {
  const page = await browser.context.newPage();
  try {
    await page.goto(server.base + 'peer/' + path);
    await page.waitForFunction(() => window.peer && (window.peer.error || window.peer.frames >= 2), null, { timeout: 30000 });
    return await page.evaluate(() => window.peer);
  } finally {
    await page.close();
  }
}

test('the peer draws area 0 with the lights asked for, as many at once as its limit allows', async () => {
  for (const [path, lights, drawn] of [['area0.html?lights=20', 20, 10], ['area0.html?lights=20&maxLights=20', 20, 20]]) {
    const peer = await peerState(path);
    assert.equal(peer.error, null, path);
    assert.deepEqual([peer.lights, peer.visibleLights], [lights, drawn], path);
  }
  for (const bad of ['lights=0', 'lights=21', 'maxLights=ten']) {
    assert.equal((await peerState(`area0.html?${bad}`)).error,
                 `peer: lights and maxLights must be whole numbers from 1 to 20 (?${bad})`);
  }
  const empty = await peerState('empty.html');
  assert.deepEqual([empty.ready, empty.error], [true, null]);
});
