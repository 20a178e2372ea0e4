// The light-budget view in the browser, used as a person uses it: the key B (the canvas focused)
// draws every receiver in the colours of how many lights it evaluates, as the native engine draws
// the view, and shows the sixth switch and the legend on the panel; B again brings back the lit
// picture with neither.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, openHeldStill, useServerAndBrowser, waitForState } from './harness.mjs';
import { budgetBoxes } from './demo_layout.mjs';
import { nativeFrames } from './native_frames.mjs';
import { meanDifferenceIn, readImage } from './screenshots.mjs';

const W = 1200, H = 900;
// Between the switch column and the area buttons, away from the titles' text.
const WORLD = { x0: 220, x1: 1200, y0: 300, y1: 810 };
const PANELS = budgetBoxes(W, H);

const shared = useServerAndBrowser();

async function shotAfter(page, n, name) {
  const frames = await page.evaluate(() => window.__orvantaCc.game.totalFrames);
  await page.waitForFunction((k) => window.__orvantaCc.game.totalFrames >= k, frames + n, { polling: 'raf' });
  const png = await page.screenshot();
  writeFileSync(join(buildDir, `budget-${name}.png`), png);
  return readImage(png);
}

test('the B key shows the light-budget view as the native engine draws it, and B again the lit scene', async () => {
  const [native] = await nativeFrames([{ width: W, height: H, budget: true }], buildDir);
  const { page, errors, pageErrors } = await openHeldStill(shared.browser.context, shared.server.base + 'index.html');
  try {
    await holdEngineModule(page);
    assert.equal((await waitForState(page, ['running'])).state, 'running');
    await page.focus('#GameCanvas');
    const lit = await shotAfter(page, 3, 'lit');

    await page.keyboard.press('b');
    const view = await shotAfter(page, 3, 'on');
    const fromLit = meanDifferenceIn(view, lit, WORLD);
    const fromNative = meanDifferenceIn(view, native, WORLD);
    assert.ok(fromLit > 20 && fromNative < 2, `the view: a mean difference of ${fromLit.toFixed(2)} from the lit ` +
              `scene, ${fromNative.toFixed(2)} from the native view`);
    for (const [name, box] of Object.entries(PANELS)) {
      // Over the view's own colours there (the native image has no panels).
      const shown = meanDifferenceIn(view, native, box);
      assert.ok(shown > 10, `the ${name} shows: a mean difference of ${shown.toFixed(2)} from the view without panels`);
    }

    await page.keyboard.press('b');
    const back = await shotAfter(page, 3, 'off');
    for (const [name, box] of Object.entries({ world: WORLD, ...PANELS })) {
      const left = meanDifferenceIn(back, lit, box);
      assert.ok(left < 0.5, `the ${name} as at start: a mean difference of ${left.toFixed(2)}`);
    }
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});
