// The light inspector in the browser, used as a person uses it: the key I opens it, its keys
// change a light's colour, radius and source radius (its shadows soften) and the picture follows;
// its "save scene" row downloads the scene and keeps a copy in the page's storage, and the page
// opened with ?scene=saved shows the edited picture again; a damaged saved scene is refused with a
// message naming it and where it broke, and the built-in scene is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, openHeldStill, useServerAndBrowser, waitForState } from './harness.mjs';
import { meanDifferenceIn, readImage } from './screenshots.mjs';

const W = 1200, H = 900;
// The world between the switch column and the inspector's panel, above the area buttons.
const WORLD = { x0: 220, x1: 800, y0: 300, y1: 810 };
// Where the inspector draws: the top-right corner.
const PANEL = { x0: 820, x1: 1180, y0: 20, y1: 200 };
// The "save scene" row of a point light's panel: below the two heading rows and 15 field rows.
const SAVE_ROW = { x: 1000, y: 12 + 8 + 17 * 16 + 8 };

const shared = useServerAndBrowser();

async function runningPage(query = '') {
  const opened = await openHeldStill(shared.browser.context, shared.server.base + 'index.html' + query);
  await holdEngineModule(opened.page);
  const state = await waitForState(opened.page, ['running']);
  assert.equal(state.state, 'running');
  await opened.page.focus('#GameCanvas');
  return opened;
}

async function shotAfter(page, n, name) {
  const frames = await page.evaluate(() => window.__orvantaCc.game.totalFrames);
  await page.waitForFunction((k) => window.__orvantaCc.game.totalFrames >= k, frames + n, { polling: 'raf' });
  const png = await page.screenshot();
  if (name) writeFileSync(join(buildDir, `inspector-${name}.png`), png);
  return readImage(png);
}

async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
}

test('the inspector edits a light live, saves the scene, and the saved scene reads back to the same picture', async () => {
  const { page, errors, pageErrors } = await runningPage();
  const before = await shotAfter(page, 3, 'before');

  await press(page, 'i');
  await page.mouse.move(600, 620);  // over the ground: the panel lists its lights and why
  const open = await shotAfter(page, 15, 'open');
  assert.ok(meanDifferenceIn(open, before, PANEL) > 10, 'the panel shows at the top right');
  assert.ok(meanDifferenceIn(open, before, WORLD) < 0.5, 'opening changes nothing of the lit scene');

  await press(page, 'ArrowDown', 3);  // kind → blue
  await press(page, '-', 17);
  await press(page, 'ArrowDown', 6);  // → outer radius
  await press(page, '+', 10);
  const hard = await shotAfter(page, 3, 'hard');
  // The next light (green; the first one is dark now), at the same row: its source radius. Its
  // shadows soften.
  await press(page, ']');
  await press(page, 'ArrowDown', 5);
  await press(page, '+', 6);
  const soft = await shotAfter(page, 3, 'soft');
  assert.ok(meanDifferenceIn(soft, hard, WORLD) > 0.05, 'a source radius softens the shadows');
  const download = page.waitForEvent('download');
  await page.mouse.click(SAVE_ROW.x, SAVE_ROW.y);
  const file = await download;
  assert.equal(file.suggestedFilename(), 'Scene_Orvanta.saved.scene');
  await press(page, 'i');
  const edited = await shotAfter(page, 3, 'edited');
  assert.ok(meanDifferenceIn(edited, before, WORLD) > 2, 'the edited light changes the picture');

  const kept = await page.evaluate(() => localStorage.getItem('orvanta.savedScene'));
  assert.ok(kept && kept.includes('"format": "orvanta.scene"'), 'a copy is kept in the page');
  const { readFile } = await import('node:fs/promises');
  assert.equal(await readFile(await file.path(), 'utf8'), kept, 'the download is that copy');
  assert.ok(!kept.includes('LightInspector'), 'the panel is no part of the saved scene');
  assert.deepEqual(pageErrors, []);
  assert.deepEqual(errors, []);
  await page.close();

  const again = await runningPage('?scene=saved');
  const reloaded = await shotAfter(again.page, 3, 'reloaded');
  const difference = meanDifferenceIn(reloaded, edited, WORLD);
  assert.ok(difference < 1, `the saved scene looks as edited: mean difference ${difference.toFixed(2)}`);
  assert.deepEqual(again.errors, []);
  await again.page.close();
});

test('a damaged saved scene is refused, named with where it broke, and the built-in scene is shown', async () => {
  const first = await runningPage();
  const builtIn = await shotAfter(first.page, 3);
  await first.page.evaluate(() => localStorage.setItem('orvanta.savedScene', '{"format": "orvanta.scene", "version": 1,'));
  await first.page.close();

  const { page, errors, pageErrors } = await runningPage('?scene=saved');
  const shown = await shotAfter(page, 3, 'damaged');
  assert.ok(meanDifferenceIn(shown, builtIn, WORLD) < 1, 'the built-in scene is shown');
  const refusal = errors.find((e) => e.includes('saved scene (this browser): scene: '));
  assert.ok(refusal, `the refusal names the saved scene: ${errors.join(' | ')}`);
  assert.match(refusal, /line \d+/);
  assert.match(refusal, /the built-in scene is shown/);
  assert.deepEqual(pageErrors, []);
  await page.close();
});
