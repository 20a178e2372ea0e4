// The front end boots in chromium from the loopback server: the splash screen (background and
// logo where they belong), then the launch scene through the director; WebGL 2 and the WebGL 1
// path; the canvas follows the window; the context menu stays shut; the text rasteriser draws
// with the bundle's font; and start-up failures go to the console and to the page's notice, with
// nothing else on screen (damaged bundle files, one by one: damage.test.mjs).
// Screenshots are kept under build/browser-tests/.
//
//   node --test tests/browser/   (ORVANTA_SERVE: the orvanta-serve binary; default
//                                 build/native/tools/orvanta-serve)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { buildDir, engineState, holdEngineModule, launchBrowser, openPage, startServer, waitForState } from './harness.mjs';
import { meanDifference, near, over, readImage, standOutBox } from './screenshots.mjs';

const SPLASH_BACKGROUND = [4, 9, 10];
const PAGE_BACKGROUND = [51, 51, 51];
const WIDTH = 1200;
const HEIGHT = 900;
const UNKNOWN_CLASS = '9z9NotCompiledIn0000000+';

let server;
let settings;
let indexHtml;

before(async () => {
  mkdirSync(buildDir, { recursive: true });
  server = await startServer();
  settings = await (await fetch(server.base + 'src/settings.json')).json();
  indexHtml = await (await fetch(server.base + 'index.html')).text();
});

after(() => server?.stop());

async function screenshot(page, name) {
  const png = await page.screenshot();
  writeFileSync(join(buildDir, name), png);
  return readImage(png);
}

function webglVersion(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('GameCanvas');
    return canvas.getContext('webgl2') ? 2 : canvas.getContext('webgl') ? 1 : 0;
  });
}

// The splash background in the corners, and the logo's visible part where a logo
// 0.185 × the window height tall, centred, puts it (within 2 pixels).
function assertSplash(shot) {
  for (const [x, y] of [[2, 2], [WIDTH - 3, 2], [2, HEIGHT - 3], [WIDTH - 3, HEIGHT - 3]]) {
    assert.ok(near(shot.at(x, y), SPLASH_BACKGROUND), `splash background at ${x},${y}: ${shot.at(x, y)}`);
  }
  const logo = readImage(Buffer.from(settings.splashScreen.logo.base64.split(',')[1], 'base64'));
  const inLogo = standOutBox(over(logo, SPLASH_BACKGROUND), SPLASH_BACKGROUND, 48);
  const height = Math.round(HEIGHT * 0.185);
  const width = Math.round((height * logo.width) / logo.height);
  const left = Math.floor((WIDTH - width) / 2);
  const top = HEIGHT - Math.floor((HEIGHT - height) / 2) - height;
  const s = height / logo.height;
  const expected = {
    x0: left + inLogo.x0 * s, y0: top + inLogo.y0 * s, x1: left + (inLogo.x1 + 1) * s - 1, y1: top + (inLogo.y1 + 1) * s - 1,
  };
  const seen = standOutBox(shot, SPLASH_BACKGROUND, 48);
  assert.ok(seen, 'the logo is on screen');
  for (const k of ['x0', 'y0', 'x1', 'y1']) {
    assert.ok(Math.abs(seen[k] - expected[k]) <= 2, `logo ${k}: ${seen[k]}, expected ${expected[k].toFixed(1)}`);
  }
}

// Whether the splash background shows in a shot's corner (assertSplash says what differs).
const splashShown = (shot) => near(shot.at(2, 2), SPLASH_BACKGROUND);

function assertUniform(shot, colour, what) {
  const box = standOutBox(shot, colour, 2);
  assert.equal(box, null, `${what}: something is drawn at ${JSON.stringify(box)}`);
}

// One boot from the page's start to the running scene, for a WebGL version.
function bootSuite(label, args, version) {
  describe(`boot with ${label}`, () => {
    let browser;
    let session;

    before(async () => {
      browser = await launchBrowser(args);
      session = await openPage(browser.context, server.base + 'index.html');
      await holdEngineModule(session.page);
    });
    after(() => browser?.close());

    test('the splash screen shows its background and the centred logo', async () => {
      const { page } = session;
      const state = await waitForState(page, ['splash', 'running']);
      assert.equal(state.state, 'splash');
      assert.equal(await webglVersion(page), version);
      // The state turns to "splash" before a busy machine has shown the splash's first frame:
      // look again while the splash lasts.
      let shot = await screenshot(page, `splash-${label}.png`);
      for (let tries = 0; tries < 40 && !splashShown(shot); tries++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        if ((await engineState(page)).state !== 'splash') break;
        shot = await screenshot(page, `splash-${label}.png`);
      }
      session.splash = shot;
      assertSplash(session.splash);
    });

    test('then the launch scene runs through the director, without console errors', async () => {
      const { page, errors, pageErrors } = session;
      // The splash as the test before saw it: on a busy machine the splash's two seconds may be
      // over by now, and a new shot would be of the scene itself.
      assert.ok(session.splash, 'the splash screen was seen');
      const splash = session.splash;
      let state = await waitForState(page, ['running']);
      assert.equal(state.state, 'running');
      assert.equal(state.scene, 'Scene_Orvanta');
      await page.waitForFunction((n) => window.__orvantaCc.game.totalFrames >= n, state.frames + 5, { polling: 'raf' });
      // A busy machine (software WebGL beside other builds) can show the page's last frame late:
      // look again for a while before taking the splash for the scene.
      let scene = await screenshot(page, `scene-${label}.png`);
      for (const end = Date.now() + 20000; meanDifference(scene, splash) < 3 && Date.now() < end;) {
        await new Promise((resolve) => setTimeout(resolve, 250));
        scene = await screenshot(page, `scene-${label}.png`);
      }
      assert.ok(meanDifference(scene, splash) >= 3, `the scene looks like the splash (${meanDifference(scene, splash)})`);
      state = await engineState(page);
      assert.equal(state.state, 'running');
      assert.deepEqual(errors, []);
      assert.deepEqual(pageErrors, []);
      // No overlay of the engine's own: the page still holds just its canvas, and no notice.
      assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 1);
      assert.equal(await page.locator('#OrvantaNotice').count(), 0);
    });
  });
}

bootSuite('webgl2', [], 2);
bootSuite('webgl1', ['--disable-webgl2'], 1);

describe('the running page', () => {
  let browser;
  let session;

  before(async () => {
    browser = await launchBrowser();
    session = await openPage(browser.context, server.base + 'index.html');
    await holdEngineModule(session.page);
    await waitForState(session.page, ['running']);
  });
  after(() => browser?.close());

  test('a right-click on the canvas opens no context menu', async () => {
    const { page } = session;
    await page.evaluate(() => {
      window.__contextMenus = [];
      document.addEventListener('contextmenu', (e) => window.__contextMenus.push(e.defaultPrevented));
    });
    await page.mouse.click(600, 450, { button: 'right' });
    await page.waitForFunction(() => window.__contextMenus.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__contextMenus), [true]);
  });

  // Under FIXED_HEIGHT a window shows 900 design units from top to bottom and its width at the
  // same scale s = window height ÷ 900; the canvas node (and the game world under it) stays where
  // the scene put it, and so does the game camera. So the title "Orvanta" of the first area
  // (green, near the top) keeps its design offset from the window's centre, scaled by s, and
  // its size scales by s.
  test('a resized window is refitted: drawing buffer and view follow it', async () => {
    const { page, errors } = session;
    const titleBox = async (w, h) => {
      await page.setViewportSize({ width: w, height: h });
      await page.waitForFunction(
        ([cw, ch]) => {
          const c = document.getElementById('GameCanvas');
          return c.width === Math.round(cw * devicePixelRatio) && c.height === Math.round(ch * devicePixelRatio);
        },
        [w, h],
        { polling: 'raf' },
      );
      const frames = (await engineState(page)).frames;
      await page.waitForFunction((n) => window.__orvantaCc.game.totalFrames >= n, frames + 3, { polling: 'raf' });
      const shot = await screenshot(page, `resized-${w}x${h}.png`);
      let box = null;
      for (let y = 0; y < Math.round(h * 0.2); y++) {
        for (let x = 0; x < w; x++) {
          const [r, g, b] = shot.at(x, y);
          if (g > 150 && g - r > 60 && g - b > 60) {
            box = box ? { x0: Math.min(box.x0, x), x1: Math.max(box.x1, x), y0: Math.min(box.y0, y), y1: Math.max(box.y1, y) }
              : { x0: x, x1: x, y0: y, y1: y };
          }
        }
      }
      assert.ok(box, `the title is on screen at ${w}×${h}`);
      return { cx: (box.x0 + box.x1 + 1) / 2 - w / 2, cy: (box.y0 + box.y1 + 1) / 2, height: box.y1 - box.y0 + 1 };
    };
    const design = await titleBox(1200, 900);
    for (const [w, h] of [[1600, 900], [800, 900], [600, 450]]) {
      const s = h / 900;
      const fits = (b) => Math.abs(b.cx - design.cx * s) <= 2 && Math.abs(b.cy - design.cy * s) <= 2 &&
        Math.abs(b.height - design.height * s) <= 2;
      // A busy machine can show a frame from before the refit for a while: look again before failing.
      let seen = await titleBox(w, h);
      for (const end = Date.now() + 20000; !fits(seen) && Date.now() < end;) {
        await new Promise((resolve) => setTimeout(resolve, 250));
        seen = await titleBox(w, h);
      }
      const where = `${w}×${h}: ${JSON.stringify(seen)} against ${JSON.stringify(design)}`;
      assert.ok(Math.abs(seen.cx - design.cx * s) <= 2, where);
      assert.ok(Math.abs(seen.cy - design.cy * s) <= 2, where);
      assert.ok(Math.abs(seen.height - design.height * s) <= 2, where);
    }
    await page.setViewportSize({ width: WIDTH, height: HEIGHT });
    assert.equal((await engineState(page)).state, 'running');
    assert.deepEqual(errors, []);
  });

  // The splash logo has soft, semi-transparent edges: premultiplied storage anywhere on the way
  // would change their colours.
  test('images reach the engine exactly as the file holds them, not premultiplied', async () => {
    const { page } = session;
    const base64 = settings.splashScreen.logo.base64.split(',')[1];
    const decoded = await page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const image = await window.__orvantaCc.game._engine.orvantaDecodeImage(bytes);
      return { width: image.width, height: image.height, pixels: Array.from(image.pixels) };
    }, base64);
    const file = readImage(Buffer.from(base64, 'base64'));
    assert.equal(decoded.width, file.width);
    assert.equal(decoded.height, file.height);
    const stride = file.width * 4;
    let translucent = 0;
    for (let y = 0; y < file.height; y++) {
      // The engine's rows run from the bottom.
      const row = decoded.pixels.slice((file.height - 1 - y) * stride, (file.height - y) * stride);
      const expected = [...file.rgba.subarray(y * stride, (y + 1) * stride)];
      for (let x = 0; x < file.width; x++) {
        if (expected[x * 4 + 3] === 0) continue;  // colour under alpha 0 carries no meaning
        if (expected[x * 4 + 3] < 255) translucent++;
        assert.deepEqual(row.slice(x * 4, x * 4 + 4), expected.slice(x * 4, x * 4 + 4), `pixel ${x},${y}`);
      }
    }
    assert.ok(translucent > 100, `the logo has translucent pixels to compare (${translucent})`);
  });

  test('the text rasteriser draws with the font of bundle main', async () => {
    const { page } = session;
    const r = await page.evaluate(() => {
      const text = window.__orvantaCc.game._engine.orvantaText;
      const style = (family) => ({
        fontFamily: family, fontSize: 90, lineHeight: 100, align: 'left',
        color: [71, 190, 66, 255], outlineWidth: 4, outlineColor: [8, 0, 0, 77],
      });
      const lines = ['Orvanta', '可编辑光照系统'];
      const own = text.rasterize(lines, style('smilesans_mini'));
      const other = text.measure(lines, style('monospace'));
      // Columns that hold a fully opaque glyph pixel, per line band.
      const inked = (t, line) => {
        let left = t.width, right = -1;
        for (let y = Math.round(t.blockY + line * 100); y < Math.round(t.blockY + (line + 1) * 100); y++) {
          for (let x = 0; x < t.width; x++) {
            if (t.pixels[(y * t.width + x) * 4 + 3] === 255) { left = Math.min(left, x); right = Math.max(right, x); }
          }
        }
        return [left, right];
      };
      return {
        loaded: document.fonts.check('90px "smilesans_mini"'),
        own: { width: own.width, height: own.height, blockX: own.blockX, blockY: own.blockY,
               blockWidth: own.blockWidth, blockHeight: own.blockHeight, lines: own.lineWidths },
        measured: text.measure(lines, style('smilesans_mini')).lineWidths,
        other: other.lineWidths,
        ink: [inked(own, 0), inked(own, 1)],
      };
    });
    assert.ok(r.loaded, 'the font is known to the page');
    assert.deepEqual(r.measured, r.own.lines, 'measuring and drawing agree');
    assert.notDeepEqual(r.own.lines, r.other, 'the font is used, not a fallback');
    assert.equal(r.own.blockHeight, 200, 'lines × line height');
    assert.equal(r.own.blockWidth, Math.max(...r.own.lines), 'the widest line');
    assert.ok(r.own.width >= r.own.blockWidth + 2 * r.own.blockX - 1 && r.own.height >= 200 + 2 * r.own.blockY - 1);
    // Left-aligned: both lines start at the block's left edge, and each line's ink stays
    // within its advance plus the outline.
    for (const [i, [left, right]] of r.ink.entries()) {
      assert.ok(right > left, `line ${i} has glyphs`);
      assert.ok(left >= r.own.blockX - 4 - 2 && left <= r.own.blockX + 12, `line ${i} starts at ${left}`);
      assert.ok(right <= r.own.blockX + r.own.lines[i] + 4 + 2, `line ${i} ends at ${right}`);
    }
  });
});

describe('start-up failures reach the console and the page', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser?.close());

  const cases = [
    {
      name: "the engine's WebAssembly is missing",
      route: (page) =>
        page.route('**/cocos-js/orvanta-engine.wasm', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: indexHtml })),
      error: 'cocos-js/orvanta-engine.wasm: not WebAssembly',
      once: '/cocos-js/orvanta-engine.wasm',
    },
    {
      name: 'bundle main is missing',
      // The catalogue answers a file it lacks with the entry page.
      route: (page) =>
        page.route('**/assets/main/**', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: indexHtml })),
      error: 'bundle main: config.json: not JSON (line 1, column 1)',
      once: '/assets/main/config.json',
    },
    {
      name: "main's script names a class the engine does not have",
      route: (page) =>
        page.route('**/assets/main/index.js', (r) =>
          r.fulfill({
            contentType: 'text/javascript',
            body: `System.register(["cc"], function () { var cc; return { setters: [function (m) { cc = m; }],
              execute: function () { cc._registerBundleClasses("main", ["${UNKNOWN_CLASS}"]); } }; });`,
          }),
        ),
      error: `bundle main: class id "${UNKNOWN_CLASS}" is not compiled into the engine`,
      once: '/assets/main/index.js',
    },
    {
      name: 'the launch scene names a class that no bundle made known',
      route: (page) =>
        page.route('**/assets/main/import/**', async (r) => {
          const pack = await (await r.fetch()).json();
          const scene = pack.assets.find((a) => a.type === 'cc.SceneAsset');
          scene.data.nodes[0].children[0].components = [{ __type__: UNKNOWN_CLASS }];
          await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
        }),
      error: `Scene_Orvanta: LightSystemKeep/Lighting2DSystem: unknown class id "${UNKNOWN_CLASS}"`,
      once: '/assets/main/import/0f/0fef9909a.json',
    },
  ];

  for (const c of cases) {
    test(c.name, async () => {
      const requests = [];
      const { page, errors, pageErrors } = await openPage(browser.context, server.base + 'index.html', {
        route: async (p) => {
          p.on('request', (r) => requests.push(new URL(r.url()).pathname));
          await c.route(p);
        },
      });
      try {
        await holdEngineModule(page);
        const state = await waitForState(page, ['failed']);
        assert.equal(state.state, 'failed');
        assert.equal(state.scene, null, 'no scene started');
        assert.ok(errors.some((e) => e.includes(c.error)), `console errors: ${JSON.stringify(errors)}`);
        assert.deepEqual(pageErrors, []);
        assert.equal(requests.filter((p) => p === c.once).length, 1, 'fetched once, not retried');
        const notice = await page.locator('#OrvantaNotice').innerText();
        assert.ok(notice.startsWith('orvanta could not start: ') && notice.includes(c.error), `notice: ${notice}`);
        // Under the notice, the empty canvas over the page's background.
        await page.evaluate(() => { document.getElementById('OrvantaNotice').style.visibility = 'hidden'; });
        const name = c.name.replace(/[^a-z0-9]+/gi, '-');
        assertUniform(await screenshot(page, `failure-${name}.png`), PAGE_BACKGROUND, 'nothing else on screen');
      } finally {
        await page.close();
      }
    });
  }
});
