// ?bench-lights=N in the page's address: area 0 shows N lights, the added ones on an ellipse round
// its centre; a value that cannot be used is refused on the console and on the page, and the
// scene runs as stored.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { holdEngineModule, launchBrowser, openPage, startServer, waitForState } from './harness.mjs';
import { meanBrightness, readImage } from './screenshots.mjs';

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

async function runningPage(query) {
  const opened = await openPage(browser.context, server.base + 'index.html' + query);
  await holdEngineModule(opened.page);
  assert.equal((await waitForState(opened.page, ['running'], 30000)).state, 'running');
  return opened;
}

const notice = (page) => page.evaluate(() => document.getElementById('OrvantaNotice')?.textContent ?? null);

// The mean [r, g, b] over a box [x0, x1) × [y0, y1).
function meanColour(image, { x0, x1, y0, y1 }) {
  const sum = [0, 0, 0];
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) image.at(x, y).slice(0, 3).forEach((v, c) => { sum[c] += v; });
  return sum.map((v) => v / ((x1 - x0) * (y1 - y0)));
}

test('?bench-lights=20 lights area 0 on the ellipse, out where the stored lights do not reach', async () => {
  const { page, errors } = await runningPage('?bench-lights=20');
  try {
    await page.waitForTimeout(500);
    const image = readImage(await page.screenshot());
    // The 1200 x 900 page shows the design as it is. Area 0's centre is at x 603.5; one of the 17
    // added lights sits 440 to its left (hue 4/17: yellow-green); the bottom-left corner is out
    // of every light's reach. The stored scene shows both in the grey of the ambient term alone.
    const onEllipse = { x0: 140, x1: 190, y0: 405, y1: 455 };
    const corner = { x0: 4, x1: 24, y0: 870, y1: 890 };
    const lit = meanColour(image, onEllipse);
    assert.ok(meanBrightness(image, onEllipse) > 1.5 * meanBrightness(image, corner),
              `lit ${meanBrightness(image, onEllipse)}, corner ${meanBrightness(image, corner)}`);
    assert.ok(lit[1] > 2 * lit[2], `the light's colour: ${lit}`);
    assert.deepEqual([errors, await notice(page)], [[], null]);
  } finally {
    await page.close();
  }
});

test('a ?bench-lights value that cannot be used is refused; the scene runs as stored', async () => {
  const { page, errors } = await runningPage('?bench-lights=21');
  try {
    const message = 'orvanta: bench-lights: "21" is not a number of lights from 1 to 20';
    assert.deepEqual(errors, [message]);
    assert.equal(await notice(page), message);
  } finally {
    await page.close();
  }
});
