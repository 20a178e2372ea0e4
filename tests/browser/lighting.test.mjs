// The lit scene in the browser: the page's engine draws area 7 (two lights whose layer masks
// reach one gecko each) as the native engine does. The game camera is moved there by editing the
// stored scene on its way to the page, since the view changes only through the on-screen controls.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, launchBrowser, openPage, startServer, waitForState } from './harness.mjs';
import { readImage } from './screenshots.mjs';

const GOLDEN = new URL('../../tools/frame/testdata/area7_1200x900.png', import.meta.url);
const AREA7 = [1462.434, -4.121];  // the area's centre in the coordinates of GameObjects
const HOME = [600, 450];           // the game camera's stored position looks at their origin

// The mean absolute difference per channel over the rows [y0, y1) of two images of one size.
function meanDifferenceOfRows(a, b, y0, y1) {
  let sum = 0;
  for (let i = y0 * a.width * 4; i < y1 * a.width * 4; i += 4) {
    for (let c = 0; c < 3; c++) sum += Math.abs(a.rgba[i + c] - b.rgba[i + c]);
  }
  return sum / ((y1 - y0) * a.width * 3);
}

let server;
let browser;
before(async () => {
  mkdirSync(buildDir, { recursive: true });
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

test('area 7 is lit as the native engine lights it: each light reaches the ground and its own gecko', async () => {
  const { page, errors, pageErrors } = await openPage(browser.context, server.base + 'index.html', {
    route: (p) =>
      p.route('**/assets/main/import/**', async (r) => {
        const pack = await (await r.fetch()).json();
        const scene = pack.assets.find((a) => a.type === 'cc.SceneAsset');
        const camera = scene.data.nodes.find((n) => n.name === 'CameraGame');
        camera.position = [HOME[0] + AREA7[0], HOME[1] + AREA7[1], camera.position[2]];
        await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
      }),
  });
  try {
    await holdEngineModule(page);
    const state = await waitForState(page, ['running']);
    await page.waitForFunction((n) => window.__orvantaCc.game.totalFrames >= n, state.frames + 3, { polling: 'raf' });
    const png = await page.screenshot();
    writeFileSync(join(buildDir, 'area7-browser.png'), png);
    const shot = readImage(png);
    const golden = readImage(readFileSync(GOLDEN));
    assert.equal(shot.width, golden.width);
    assert.equal(shot.height, golden.height);
    // Below the title and the note, whose glyphs the page's text rasteriser draws its own way.
    const difference = meanDifferenceOfRows(shot, golden, 280, shot.height);
    assert.ok(difference < 2, `mean difference from the native frame: ${difference.toFixed(2)}`);
    // The left light is green, the right one white: above the geckos, the ground under the left
    // light shows green patches (the stones' sides that face it), that under the right one none.
    const green = (x0, x1) => {
      let n = 0;
      for (let y = 300; y < 420; y++) {
        for (let x = x0; x < x1; x++) {
          const [r, g, b] = shot.at(x, y);
          if (g > r + 40 && g > b + 40) n++;
        }
      }
      return n;
    };
    const left = green(150, 390), right = green(840, 1080);
    assert.ok(left > 1500 && right < 50, `green pixels under the left light ${left}, under the right one ${right}`);
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});
