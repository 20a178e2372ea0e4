// The on-screen controls in the browser, used as a person uses them: a click on the lighting
// switch takes the lights' colours off the stones and a second click brings them back; the area
// buttons and the keys (with the canvas focused) move the view between areas, which then look as
// the native engine draws them; the D key shows the shadow map in the page's own shader form.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';

import { buildDir, holdEngineModule, holdStill, launchBrowser, openPage, startServer, waitForState } from './harness.mjs';
import { colouredPixels, meanDifferenceIn, readImage } from './screenshots.mjs';

const golden = (name) => readImage(readFileSync(new URL(`../../tools/frame/testdata/${name}_1200x900.png`, import.meta.url)));

// Where area 0's coloured lights fall, clear of the panels and the note at the bottom right.
const LIGHTS = { x0: 300, x1: 800, y0: 300, y1: 810 };
// Between the switch column and the area buttons, away from the titles' text.
const WORLD = { x0: 220, x1: 1200, y0: 300, y1: 810 };
const LIGHTING_SWITCH = { x: 25.213 + 182.271 / 2, y: 70.893 + 20 };
const NEXT = { x: 600 + 156.941, y: 900 - 23.204 - 30 };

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

async function runningPage() {
  // Held still, so that the areas can be compared with the native images of the stored scene.
  const opened = await openPage(browser.context, server.base + 'index.html', {
    route: (p) =>
      p.route('**/assets/main/import/**', async (r) => {
        const pack = await (await r.fetch()).json();
        holdStill(pack.assets.find((a) => a.type === 'cc.SceneAsset').data);
        await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
      }),
  });
  await holdEngineModule(opened.page);
  const state = await waitForState(opened.page, ['running']);
  assert.equal(state.state, 'running');
  return opened;
}

// The window after `n` more frames.
async function shotAfter(page, n) {
  const frames = await page.evaluate(() => window.__orvantaCc.game.totalFrames);
  await page.waitForFunction((k) => window.__orvantaCc.game.totalFrames >= k, frames + n, { polling: 'raf' });
  return readImage(await page.screenshot());
}

test('the lighting switch turns the lights off and on again', async () => {
  const { page, errors, pageErrors } = await runningPage();
  try {
    const lit = colouredPixels(await shotAfter(page, 3), LIGHTS);
    await page.mouse.click(LIGHTING_SWITCH.x, LIGHTING_SWITCH.y);
    const off = colouredPixels(await shotAfter(page, 3), LIGHTS);
    await page.mouse.click(LIGHTING_SWITCH.x, LIGHTING_SWITCH.y);
    const on = colouredPixels(await shotAfter(page, 3), LIGHTS);
    assert.ok(lit > 5000 && off < 50 && on > 5000, `coloured pixels: ${lit} lit, ${off} switched off, ${on} on again`);
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});

test('the keys and the area buttons move the view between areas', async () => {
  const { page, errors, pageErrors } = await runningPage();
  try {
    const looksLike = async (name, step) => {
      await page.waitForTimeout(600);  // the glide takes 0.4 s
      const difference = meanDifferenceIn(await shotAfter(page, 2), golden(name), WORLD);
      assert.ok(difference < 3, `${step}: mean difference from the native ${name}: ${difference.toFixed(2)}`);
    };
    await page.focus('#GameCanvas');
    await page.keyboard.press('6');
    await looksLike('area5', 'key 6');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await looksLike('area7', 'two right arrows from area 5');
    await page.mouse.click(NEXT.x, NEXT.y);
    await looksLike('area0', 'next from the last area');
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});

test('the D key shows the shadow map: the shadows in their lights\' colours on near black', async () => {
  const { page, errors, pageErrors } = await runningPage();
  try {
    await page.focus('#GameCanvas');
    await page.keyboard.press('d');
    const shot = await shotAfter(page, 3);
    // Within the debug view, clear of the panels, where area 0's boxes cast their shadows.
    const box = { x0: 900, x1: 1200, y0: 520, y1: 800 };
    let white = 0, dark = 0;
    for (let y = box.y0; y < box.y1; y++) {
      for (let x = box.x0; x < box.x1; x++) {
        const [r, g, b] = shot.at(x, y);
        if (Math.min(r, g, b) > 240) white++;
        if (Math.max(r, g, b) < 30) dark++;
      }
    }
    const coloured = colouredPixels(shot, box);
    assert.ok(white === 0 && dark > 0 && coloured > 400, `${white} white, ${dark} dark, ${coloured} coloured pixels`);
    assert.deepEqual(errors, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await page.close();
  }
});
