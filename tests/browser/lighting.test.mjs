// The lit scene in the browser: the page's engine draws areas 4 (the tile map's lit layers), 5
// (point lights and shadows), 6 (the raptor with its normal map and the two lights on its head)
// and 7 (two lights whose layer masks reach one gecko each) as the native engine does. The game
// camera is moved there by editing the stored scene on its way to the page, since the view changes
// only through the on-screen controls, which are left out (UI2D inactive) as in the native images,
// and the moving obstacles and lights are held still; the raptor is held at the start of "walk"
// (its time scale 0), as the native image shows it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, holdStill, openPage, useServerAndBrowser, waitForState } from './harness.mjs';
import { golden, greenPixels, meanColour, meanDifferenceIn, readImage } from './screenshots.mjs';

const HOME = [600, 450];  // the game camera's stored position looks at the origin of GameObjects


// Below the titles and notes, whose glyphs the page's text rasteriser draws its own way.
const BELOW_TEXT = { y0: 280, y1: 900 };


const cases = [
  {
    name: 'area 4 lights its tile map as the native engine does: both layers under the area\'s lights',
    centre: [1426.063, 3048.394],
    check(shot) {
      const difference = meanDifferenceIn(shot, golden('area4'), BELOW_TEXT);
      assert.ok(difference < 2, `mean difference from the native frame: ${difference.toFixed(2)}`);
      // Beside the orange point light (its centre at 396, 454) the floor and the barrier tiles take
      // its colour; far from both lights (the bottom left) only the ambient term lights them.
      const lit = meanColour(shot, { x0: 330, x1: 460, y0: 390, y1: 520 });
      const dark = meanColour(shot, { x0: 150, x1: 300, y0: 800, y1: 880 });
      assert.ok(lit[0] > lit[1] && lit[1] > lit[2], `orange under the light: ${lit.map((v) => v.toFixed(0))}`);
      assert.ok(lit[0] > 2 * dark[0], `lit ${lit[0].toFixed(0)} against ${dark[0].toFixed(0)} far away`);
    },
  },
  {
    name: 'area 5 shows the shadows of its obstacles as the native engine draws them',
    centre: [1420.857, 2034.392],
    check(shot) {
      const lit = golden('area5'), unshadowed = golden('area5_no_shadows');
      const difference = meanDifferenceIn(shot, lit, BELOW_TEXT);
      assert.ok(difference < 2, `mean difference from the native frame: ${difference.toFixed(2)}`);
      // Behind the middle box, seen from the white light: shadowed as natively, not lit.
      const behind = { x0: 650, x1: 750, y0: 400, y1: 550 };
      const toLit = meanDifferenceIn(shot, lit, behind), toUnshadowed = meanDifferenceIn(shot, unshadowed, behind);
      assert.ok(toLit < 3 && toUnshadowed > 10, `behind the box: ${toLit.toFixed(2)} from the shadowed frame, ` +
        `${toUnshadowed.toFixed(2)} from the one without shadows`);
    },
  },
  {
    name: 'area 6 shows the raptor lit with its relief and its head lights as the native engine draws them',
    centre: [1452.447, 1012.805],
    edit(scene) {
      const objects = scene.nodes.find((n) => n.name === 'Canvas').children.find((n) => n.name === 'GameObjects');
      const skeleton = objects.children.find((n) => n.name === 'spine角色').components.find((c) => c.__type__ === 'sp.Skeleton');
      skeleton._timeScale = 0;
    },
    check(shot) {
      const native = golden('area6_0ms');
      const difference = meanDifferenceIn(shot, native, BELOW_TEXT);
      assert.ok(difference < 2, `mean difference from the native frame: ${difference.toFixed(2)}`);
      // The raptor's body and legs, left of the red marker on its head bone, drawn as natively.
      const raptor = { x0: 0, x1: 330, y0: 300, y1: 820 };
      const onRaptor = meanDifferenceIn(shot, native, raptor);
      assert.ok(onRaptor < 3, `on the raptor: ${onRaptor.toFixed(2)} from the native frame`);
      let red = 0;
      for (let y = 340; y < 430; y++) {
        for (let x = 180; x < 280; x++) {
          const [r, g, b] = shot.at(x, y);
          if (r > 200 && g < 40 && b < 40) red++;
        }
      }
      assert.ok(red > 800, `the marker on the head bone: ${red} red pixels`);
    },
  },
  {
    name: 'area 7 is lit as the native engine lights it: each light reaches the ground and its own gecko',
    centre: [1462.434, -4.121],
    check(shot) {
      const difference = meanDifferenceIn(shot, golden('area7'), BELOW_TEXT);
      assert.ok(difference < 2, `mean difference from the native frame: ${difference.toFixed(2)}`);
      // The left light is green, the right one white: above the geckos, the ground under the left
      // light shows green patches (the stones' sides that face it), that under the right one none.
      const left = greenPixels(shot, { x0: 150, x1: 390, y0: 300, y1: 420 });
      const right = greenPixels(shot, { x0: 840, x1: 1080, y0: 300, y1: 420 });
      assert.ok(left > 1500 && right < 50, `green pixels under the left light ${left}, under the right one ${right}`);
    },
  },
];

const shared = useServerAndBrowser();

for (const c of cases) {
  test(c.name, async () => {
    const { page, errors, pageErrors } = await openPage(shared.browser.context, shared.server.base + 'index.html', {
      route: (p) =>
        p.route('**/assets/main/import/**', async (r) => {
          const pack = await (await r.fetch()).json();
          const scene = pack.assets.find((a) => a.type === 'cc.SceneAsset');
          const camera = scene.data.nodes.find((n) => n.name === 'CameraGame');
          camera.position = [HOME[0] + c.centre[0], HOME[1] + c.centre[1], camera.position[2]];
          const canvas = scene.data.nodes.find((n) => n.name === 'Canvas');
          canvas.children.find((n) => n.name === 'UI2D').active = false;
          holdStill(scene.data);
          c.edit?.(scene.data);
          await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
        }),
    });
    try {
      await holdEngineModule(page);
      const state = await waitForState(page, ['running']);
      await page.waitForFunction((n) => window.__orvantaCc.game.totalFrames >= n, state.frames + 3, { polling: 'raf' });
      const png = await page.screenshot();
      writeFileSync(join(buildDir, `${c.name.split(' ').slice(0, 2).join('')}-browser.png`), png);
      const shot = readImage(png);
      assert.equal(shot.width, 1200);
      assert.equal(shot.height, 900);
      c.check(shot);
      assert.deepEqual(errors, []);
      assert.deepEqual(pageErrors, []);
    } finally {
      await page.close();
    }
  });
}
