// The on-screen controls in the browser, used as a person uses them: each lighting switch changes
// the lit scene as its label says — the lighting switch takes the lights' colours off the stones
// (receivers in their own colours) and a second click brings them back, the ambient switch leaves
// black what no light reaches, the normal-map switch makes the lighting flat, the shadow switch
// takes area 5's shadows away — and each state looks as the native engine draws it; the area
// buttons and the keys (with the canvas focused) move the view between areas, which then look as
// the native engine draws them; the D key shows the shadow map in the page's own shader form,
// WebGL 2 and WebGL 1.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, launchBrowser, openHeldStill, useServerAndBrowser, waitForState } from './harness.mjs';
import { buttonCentre, switchCentre, viewBox } from './demo_layout.mjs';
import { nativeFrames } from './native_frames.mjs';
import { colouredPixels, golden, lightRoughness, meanBrightness, meanDifferenceIn, readImage, shadowMapPixels, showsShadowMap } from './screenshots.mjs';


const W = 1200, H = 900;
// Between the switch column and the area buttons, away from the titles' text.
const WORLD = { x0: 220, x1: 1200, y0: 300, y1: 810 };
const LIGHTS = viewBox('lights', W, H);
const LIGHTING_SWITCH = switchCentre('lighting', W, H);
const NEXT = buttonCentre('next', W, H);

const shared = useServerAndBrowser();

async function runningPage(inBrowser = shared.browser) {
  // Held still, so that the areas can be compared with the native images of the stored scene.
  const opened = await openHeldStill(inBrowser.context, shared.server.base + 'index.html');
  await holdEngineModule(opened.page);
  const state = await waitForState(opened.page, ['running']);
  assert.equal(state.state, 'running');
  return opened;
}

// The window after `n` more frames; kept as build/browser-tests/controls-NAME.png when named.
async function shotAfter(page, n, name) {
  const frames = await page.evaluate(() => window.__orvantaCc.game.totalFrames);
  await page.waitForFunction((k) => window.__orvantaCc.game.totalFrames >= k, frames + n, { polling: 'raf' });
  const png = await page.screenshot();
  if (name) writeFileSync(join(buildDir, `controls-${name}.png`), png);
  return readImage(png);
}

// The native engine's images of the states that the switches make, rendered for this run.
let native;
before(async () => {
  const [lit, noLighting, noAmbient, noNormals, area5, area5NoShadows] = await nativeFrames([
    { width: W, height: H }, { width: W, height: H, off: ['lighting'] }, { width: W, height: H, off: ['ambient'] },
    { width: W, height: H, off: ['normals'] }, { width: W, height: H, area: 5 },
    { width: W, height: H, area: 5, off: ['shadows'] }], buildDir);
  native = { lit, noLighting, noAmbient, noNormals, area5, area5NoShadows };
});

// The view matches the native image of the same state (both draw with software GL, which may
// round differently: a mean under 2 of 255 per channel over the world; wrong states differ by 20
// and more).
function assertLooksLike(shot, image, what) {
  const difference = meanDifferenceIn(shot, image, WORLD);
  assert.ok(difference < 2, `${what}: mean difference from the native image: ${difference.toFixed(2)}`);
}

test('each lighting switch changes the lit scene as its label says, and a second click undoes it', async () => {
  const { page, errors, pageErrors } = await runningPage();
  try {
    const click = async (name) => page.mouse.click(switchCentre(name, W, H).x, switchCentre(name, W, H).y);
    const lit = await shotAfter(page, 3, 'lit');
    assertLooksLike(lit, native.lit, 'at start');

    // Lighting off: the receivers in their own colours, the lights' colours gone.
    await click('lighting');
    const own = await shotAfter(page, 3, 'lighting-off');
    await click('lighting');
    const litAgain = await shotAfter(page, 3);
    const coloured = [lit, own, litAgain].map((shot) => colouredPixels(shot, LIGHTS));
    assert.ok(coloured[0] > 5000 && coloured[1] < 50 && coloured[2] > 5000,
              `coloured pixels: ${coloured[0]} lit, ${coloured[1]} switched off, ${coloured[2]} on again`);
    assertLooksLike(own, native.noLighting, 'lighting off');
    assertLooksLike(litAgain, native.lit, 'lighting on again');

    // Ambient off: black where no light reaches; the lights still light what they reach.
    await click('ambient');
    const noAmbient = await shotAfter(page, 3, 'ambient-off');
    await click('ambient');
    const away = viewBox('outOfReach', W, H);
    const [before, after] = [lit, noAmbient].map((shot) => meanBrightness(shot, away));
    assert.ok(before > 20 && after < 1, `brightness out of the lights' reach: ${before.toFixed(1)} with ambient light, ` +
              `${after.toFixed(1)} without`);
    assert.ok(colouredPixels(noAmbient, LIGHTS) > 5000, 'the lights still shine');
    assertLooksLike(noAmbient, native.noAmbient, 'ambient light off');

    // Normal maps off: flat lighting, no relief in the light; the ambient-lit ground unchanged.
    await click('normals');
    const flat = await shotAfter(page, 3, 'normals-off');
    await click('normals');
    const under = viewBox('underTheLights', W, H);
    const [relief, smooth] = [lit, flat].map((shot) => lightRoughness(shot, own, under));
    assert.ok(smooth < relief * 0.4, `light roughness under the lights: ${relief.toFixed(4)} with normal maps, ` +
              `${smooth.toFixed(4)} without`);
    assert.ok(meanDifferenceIn(flat, lit, away) < 0.5, 'normal maps change nothing out of the lights\' reach');
    assertLooksLike(flat, native.noNormals, 'normal maps off');

    // Shadows off, in area 5: the ground behind the middle box is lit as if no box stood there.
    await page.focus('#GameCanvas');
    await page.keyboard.press('6');
    await page.waitForTimeout(600);  // the glide takes 0.4 s
    const shadowed = await shotAfter(page, 2, 'area5');
    await click('shadows');
    const unshadowed = await shotAfter(page, 3, 'area5-shadows-off');
    await click('shadows');
    const shadowedAgain = await shotAfter(page, 3);
    const behind = viewBox('area5BehindTheBox', W, H);
    const fromShadowed = meanDifferenceIn(unshadowed, native.area5, behind);
    const fromUnshadowed = meanDifferenceIn(unshadowed, native.area5NoShadows, behind);
    assert.ok(fromUnshadowed < 3 && fromShadowed > 10, `behind the box with shadows off: ${fromUnshadowed.toFixed(2)} ` +
              `from the native image without shadows, ${fromShadowed.toFixed(2)} from the one with them`);
    assertLooksLike(shadowed, native.area5, 'area 5');
    assertLooksLike(unshadowed, native.area5NoShadows, 'area 5 with shadows off');
    assertLooksLike(shadowedAgain, native.area5, 'area 5 with shadows on again');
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

// The D key shows the shadow map through the debug view's own material, in the shader form of the
// page's context: WebGL 2, and WebGL 1 (GLSL ES 1.00) in a browser without WebGL 2; both alike.
test('the D key shows the shadow map, the shadows in their lights\' colours on near black, in WebGL 2 and 1 alike',
     async () => {
  const webgl1 = await launchBrowser(['--disable-webgl2']);
  const box = viewBox('debugView', W, H);
  const shots = {};
  try {
    for (const [version, inBrowser] of [[2, shared.browser], [1, webgl1]]) {
      const { page, errors, pageErrors } = await runningPage(inBrowser);
      try {
        const context = await page.evaluate(() => {
          const canvas = document.getElementById('GameCanvas');
          return canvas.getContext('webgl2') ? 2 : canvas.getContext('webgl') ? 1 : 0;
        });
        assert.equal(context, version, 'the page draws with the WebGL version under test');
        await page.focus('#GameCanvas');
        assert.ok(!showsShadowMap(await shotAfter(page, 1), box), `WebGL ${version}: no shadow map before the key`);
        await page.keyboard.press('d');
        const shot = await shotAfter(page, 3, `debug-view-webgl${version}`);
        assert.ok(showsShadowMap(shot, box), `WebGL ${version}, in the debug view: ${JSON.stringify(shadowMapPixels(shot, box))}`);
        assert.deepEqual(errors, []);
        assert.deepEqual(pageErrors, []);
        shots[version] = shot;
      } finally {
        await page.close();
      }
    }
  } finally {
    await webgl1.close();
  }
  const apart = meanDifferenceIn(shots[1], shots[2], box);
  assert.ok(apart < 1, `the two forms' debug views differ by a mean of ${apart.toFixed(2)}`);
});
