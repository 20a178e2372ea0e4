// One damaged file at a time (the settings, main's config.json, its pack, the scene in it, the
// ground's image, the receiver effect, the titles' font, the tile map, the raptor's skeleton and
// atlas), served through page.route in place of the one the catalogue holds: the console error and
// the page's own notice both name the file. Where the scene can do without the file it runs — a
// damaged image drawn as the white texture, a font replaced by the default face, a receiver effect
// that does not compile or parse leaving its receivers unlit, a tile map left out, a skeleton that
// does not read leaving the character out — else the start stops, with the reason on the page:
// never a blank window without a word.
// Screenshots are kept under build/browser-tests/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, holdEngineModule, openPage, useServerAndBrowser, waitForState } from './harness.mjs';
import { brightnessRange, colouredPixels, near, readImage, standOutBox } from './screenshots.mjs';

const PACK = '**/assets/main/import/0f/0fef9909a.json';
const GROUND = 'native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png';  // the stones under area 0
const FONT = 'native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/smilesans_mini.ttf';  // the titles
const MAP = 'native/01/01aac2c0-9bee-41cf-98e7-fc4dec1be361/map.tmx';  // area 4's tile map
const PAGE_BACKGROUND = [51, 51, 51];
const AMBIENT = 102;  // 0.4 × white: a white receiver where no light reaches
// Where area 0's coloured lights fall on the stones (the yellow note at the bottom right and the
// area buttons, from y 817 down, left out).
const LIGHTS = { x0: 300, x1: 800, y0: 230, y1: 810 };
const CORNER = { x0: 20, x1: 180, y0: 780, y1: 880 };  // far from area 0's lights

// The first half of the file's bytes, as a download cut short leaves it.
function truncated(glob) {
  return (page) =>
    page.route(glob, async (r) => {
      const response = await r.fetch();
      const body = await response.body();
      await r.fulfill({ response, body: body.subarray(0, body.length >> 1) });
    });
}

// The pack with one asset changed by `edit`.
function packWith(edit) {
  return (page) =>
    page.route(PACK, async (r) => {
      const pack = await (await r.fetch()).json();
      edit(pack.assets);
      await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
    });
}


// Drawn with the default sprite material: the stones as their image has them (brighter than the
// ambient term), and no light's colour anywhere.
function assertUnlit(shot) {
  const [lo, hi] = brightnessRange(shot, CORNER);
  assert.ok(hi - lo > 150, `the stones are drawn: brightness ${lo} to ${hi}`);
  assert.ok(hi > 3 * AMBIENT + 100, `unlit, at the image's own brightness: up to ${hi}`);
  const coloured = colouredPixels(shot, LIGHTS);
  assert.ok(coloured < 50, `no light's colour: ${coloured} coloured pixels where the lights fall`);
}

// The rest of the scene as ever: area 0's coloured lights on the stones.
function assertStillLit(shot) {
  const coloured = colouredPixels(shot, LIGHTS);
  assert.ok(coloured > 5000, `area 0 is lit: ${coloured} coloured pixels where its lights fall`);
}

const RECEIVER_EFFECT = '../Orvanta/light-receiver';
const SKELETON = 'b210444c-9516-463d-b2b3-1ca80ac8f8db';  // the raptor's sp.SkeletonData
const NOT_DRAWN = '; the skeleton is not drawn';
const UNLIT = 'LightingSystem: the light-receiver effect cannot be used, so the receivers are drawn unlit: ';
let brokenLine = 0;  // the effect file's line that the GLSL case breaks

const cases = [
  {
    kind: 'settings file',
    route: truncated('**/src/settings.json'),
    runs: false,
    error: '/src/settings.json: not JSON (',
  },
  {
    kind: 'config',
    route: truncated('**/assets/main/config.json'),
    runs: false,
    error: 'bundle main: config.json: not JSON (line ',
  },
  {
    kind: 'pack',
    route: truncated(PACK),
    runs: false,
    error: 'bundle main: import/0f/0fef9909a.json: not JSON (line ',
  },
  {
    kind: 'scene',
    route: packWith((assets) => {
      assets.find((a) => a.type === 'cc.SceneAsset').data.nodes[0].children = 'cut';
    }),
    runs: false,
    error: 'scene "db://assets/Orvanta-samples/Scene_Orvanta.scene": Scene_Orvanta: LightSystemKeep: children: ' +
      'expected a list of nodes, got "cut"',
  },
  {
    kind: 'image',
    route: truncated(`**/assets/main/${GROUND}`),
    runs: true,
    error: `bundle main: ${GROUND}: the image cannot be decoded; it is drawn as the built-in white texture`,
    // The ground is a receiver: white, it shows the ambient term alone where no light reaches,
    // flat, without the stones.
    check(shot) {
      const [lo, hi] = brightnessRange(shot, CORNER);
      assert.ok(hi - lo <= 6, `the corner is flat: brightness ${lo} to ${hi}`);
      const p = shot.at(100, 830);
      assert.ok(near(p, [AMBIENT, AMBIENT, AMBIENT], 3), `white under the ambient light: ${p}`);
    },
  },
  {
    kind: 'effect (GLSL that does not compile)',
    route: packWith((assets) => {
      const effect = assets.find((a) => a.name === RECEIVER_EFFECT);
      const source = effect.data.source;
      brokenLine = source.slice(0, source.indexOf('void main() {')).split('\n').length;
      effect.data.source = source.replace('void main() {', 'void main() { notDeclared = 1;');
    }),
    runs: true,
    get error() { return `${UNLIT}light-receiver.effect:${brokenLine}: shader 'sprite-vs'`; },
    check: assertUnlit,
  },
  {
    kind: 'effect (source cut short)',
    route: packWith((assets) => {
      const effect = assets.find((a) => a.name === RECEIVER_EFFECT);
      effect.data.source = effect.data.source.slice(0, effect.data.source.length >> 1);
    }),
    runs: true,
    error: `${UNLIT}light-receiver.effect:`,
    check: assertUnlit,
  },
  {
    kind: 'skeleton (its JSON export cut short)',
    route: packWith((assets) => {
      const json = assets.find((a) => a.uuid === SKELETON).data.json;
      json.text = json.text.slice(0, 1000);
    }),
    runs: true,
    error: `bundle main: asset "${SKELETON}": raptorhalf.json: invalid JSON at line `,
    check: assertStillLit,
  },
  {
    kind: 'skeleton (a key of "walk" that is not a number)',
    route: packWith((assets) => {
      const json = assets.find((a) => a.uuid === SKELETON).data.json;
      const skeleton = JSON.parse(json.text);
      skeleton.animations.walk.bones.hip.translate[1].time = 'soon';
      json.text = JSON.stringify(skeleton);
    }),
    runs: true,
    error: `bundle main: asset "${SKELETON}": raptorhalf.json: animation 'walk', bone 'hip', translate key 1: time: ` +
      `expected a number, got "soon"${NOT_DRAWN}`,
    check: assertStillLit,
  },
  {
    kind: 'skeleton atlas (a region past its page)',
    route: packWith((assets) => {
      const atlas = assets.find((a) => a.uuid === SKELETON).data.atlas;
      atlas.text = atlas.text.replace('xy: 2, 2', 'xy: 2000, 2');
    }),
    runs: true,
    error: `bundle main: asset "${SKELETON}": raptorhalf.atlas: atlas line `,
    check: assertStillLit,
  },
  {
    kind: 'font',
    route: truncated(`**/assets/main/${FONT}`),
    runs: true,
    error: `bundle main: ${FONT}: the font cannot be loaded: `,
    // The green title "Orvanta" is still drawn, in the default face.
    async check(shot, page) {
      const loaded = await page.evaluate(() => [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'smilesans_mini'));
      assert.equal(loaded, false, 'the page has no face of that family');
      let green = 0;
      for (let y = 0; y < 120; y++) {
        for (let x = 300; x < 900; x++) {
          const [r, g, b] = shot.at(x, y);
          if (g > 150 && g - r > 60 && g - b > 60) green++;
        }
      }
      assert.ok(green > 1000, `the title is drawn: ${green} green pixels`);
    },
  },
  {
    kind: 'tile map',
    route: truncated(`**/assets/main/${MAP}`),
    runs: true,
    error: `bundle main: ${MAP}:`,
    // The reader says where the map breaks off, and what follows; area 0 is drawn as ever.
    check(shot, page, errors) {
      const line = errors.find((e) => e.includes(`bundle main: ${MAP}:`));
      assert.match(line, /map\.tmx:\d+: .+; the tile map is not drawn$/, line);
      assert.ok(colouredPixels(shot, LIGHTS) > 5000, 'the coloured lights of area 0 are drawn');
    },
  },
];

const shared = useServerAndBrowser();

for (const c of cases) {
  test(`a damaged ${c.kind}: ${c.runs ? 'the scene runs without it' : 'the start stops'}, and the console and the page say why`, async () => {
    const { page, errors, pageErrors } = await openPage(shared.browser.context, shared.server.base + 'index.html', { route: c.route });
    try {
      await holdEngineModule(page);
      const state = await waitForState(page, ['running']);
      assert.equal(state.state, c.runs ? 'running' : 'failed');
      assert.ok(errors.some((e) => e.includes(c.error)), `console errors: ${JSON.stringify(errors)}`);
      assert.deepEqual(pageErrors, []);

      const notice = page.locator('#OrvantaNotice');
      assert.ok(await notice.isVisible(), 'the notice is on the page');
      const text = await notice.innerText();
      const start = c.runs ? 'orvanta: ' : 'orvanta could not start: ';
      assert.ok(text.split('\n').some((l) => l.startsWith(start) && l.includes(c.error)), `notice: ${text}`);
      const box = await notice.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 900 && box.width > 600, `the notice is in view: ${JSON.stringify(box)}`);

      if (c.runs) {
        assert.equal(state.scene, 'Scene_Orvanta');
        await page.waitForFunction((n) => window.__orvantaCc.game.totalFrames > n, state.frames, { polling: 'raf' });
      } else {
        assert.equal(state.scene, null, 'no scene started');
      }
      // The picture under the notice.
      await page.evaluate(() => { document.getElementById('OrvantaNotice').style.visibility = 'hidden'; });
      const png = await page.screenshot();
      writeFileSync(join(buildDir, `damaged-${c.kind}.png`), png);
      const shot = readImage(png);
      if (c.runs) await c.check(shot, page, errors);
      else assert.equal(standOutBox(shot, PAGE_BACKGROUND, 2), null, 'nothing else on the page');
    } finally {
      await page.close();
    }
  });
}
