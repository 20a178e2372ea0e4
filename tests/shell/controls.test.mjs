// The shell's window used as a person uses it, under a private Xvfb display, with real pointer and
// key events (xdotool) and screenshots of the window (ImageMagick's import). One shell start for
// each group of checks:
//   switches  started with --log-fps: the frame-rate label leaves "FPS:0" within a second; each
//             lighting switch changes the lit scene as its label says (and a second click undoes
//             it), the debug view shows the shadow map and hides again, a dragged light lights
//             from its new place, the shadow switch takes area 5's shadows away; and the shell
//             writes the frame-rate line to its standard output once a second.
//   areas     started with an argument the shell does not know (ignored, as always): the area
//             buttons and the keys step through all eight areas, each looking as the native engine
//             draws it; no frame-rate line without --log-fps.
//   layout    the panels keep their places against the window's edges in a 1280 × 720, a
//             1600 × 900 and an 800 × 900 window, and the red corner markers show only where the
//             view is wide enough for them.
// Views are compared with the native engine's images of the same state (orvanta-frame, rendered
// for the run at the window's size): WebKitGTK draws with Mesa's software GL as the native engine
// does, so a still area matches to within a mean of 0.1 of 255 per channel; the tolerance of 2 is
// the browser tests' (other software GL rounds otherwise), and areas whose obstacles, lights or
// character move by themselves get 8 and must still be nearer their own image than half the way
// to any other area's.
// Usage: node controls.test.mjs GROUP   (ORVANTA_SHELL, ORVANTA_FRAME, ORVANTA_WEB_MOBILE,
// ORVANTA_SHELL_OUTPUT: screenshots of the run). Exit status 77 (skipped) without Xvfb, xdotool or
// ImageMagick.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { repoRoot } from '../browser/harness.mjs';
import { buttonCentre, markerBoxes, panelBoxes, switchCentre, viewBox, worldBox } from '../browser/demo_layout.mjs';
import { readFrameRateLine } from '../browser/frame_rate_line.mjs';
import { nativeFrames } from '../browser/native_frames.mjs';
import { colouredPixels, lightRoughness, meanBrightness, meanDifferenceIn, shadowMapPixels, showsShadowMap } from '../browser/screenshots.mjs';
import { missingTools, ShellSession, SKIP } from './x_session.mjs';

const group = process.argv[2];
const GROUPS = ['switches', 'areas', 'layout'];
if (!GROUPS.includes(group)) {
  console.error(`usage: node controls.test.mjs ${GROUPS.join('|')}`);
  process.exit(2);
}
const missing = missingTools(['Xvfb', 'xdotool', 'xwininfo', 'import']);
if (missing.length) {
  console.log(`SKIP: not installed: ${missing.join(', ')}`);
  process.exit(SKIP);
}

const ORVANTA = process.env.ORVANTA_SHELL ?? join(repoRoot, 'build', 'native', 'shell', 'orvanta');
const REGION_WATCH = process.env.ORVANTA_REGION_WATCH ?? join(repoRoot, 'build', 'native', 'tests', 'shell', 'x11_region_watch');
const OUTPUT = join(process.env.ORVANTA_SHELL_OUTPUT ?? join(repoRoot, 'build', 'shell-tests'), group);
const W = 1280, H = 720;  // the window's configured inside
const WORLD = worldBox(W, H);
const STILL = 2, MOVING = 8;
// Areas with something that moves by itself: area 3's sprite lights turn, area 5's obstacles sway,
// area 6's obstacle breathes and its character walks.
const MOVING_AREAS = new Set([3, 5, 6]);

let session;
after(async () => {
  await session?.close();
});

// Takes shots until `done(shot)` holds or `ms` have passed; answers the last shot. The view
// follows an input within a frame or two, but under a busy machine (the sanitizer build beside the
// browser tests) software GL runs at a few frames a second and an input has taken over ten seconds
// to show.
async function shotWhen(done, ms = 30000) {
  const end = Date.now() + ms;
  let shot = session.shot();
  while (!done(shot) && Date.now() < end) {
    await sleep(100);
    shot = session.shot();
  }
  return shot;
}

const difference = (shot, image, box = WORLD) => meanDifferenceIn(shot, image, box);

// Waits for the view to look like `image` (within `tolerance`), then holds it to that, naming
// `what`; keeps the shot as OUTPUT/NAME.png.
async function assertShows(image, what, name, tolerance = STILL) {
  const shot = await shotWhen((s) => difference(s, image) < tolerance);
  session.save(shot, name);
  const d = difference(shot, image);
  assert.ok(d < tolerance, `${what}: mean difference from the native image ${d.toFixed(2)} (at most ${tolerance})`);
  return shot;
}

if (group === 'switches') {
  let native;
  let watch;
  let shellStarted;
  before(async () => {
    const frames = nativeFrames([
      { width: W, height: H }, { width: W, height: H, off: ['lighting'] }, { width: W, height: H, off: ['ambient'] },
      { width: W, height: H, off: ['normals'] }, { width: W, height: H, area: 5 },
      { width: W, height: H, area: 5, off: ['shadows'] }], OUTPUT);
    shellStarted = Date.now();
    session = await ShellSession.start({ orvanta: ORVANTA, args: ['--log-fps'], artifacts: OUTPUT });
    // The stored "FPS:0" shows for a frame or so only (the first rewrite comes a quarter of a
    // second of frame time after the scene's start, and the frame that loads the scene is long):
    // too short for a screenshot, so the label's panel is watched from the window's start on.
    const panel = panelBoxes(W, H).fps;
    const label = { x0: Math.ceil(panel.x0), x1: Math.floor(panel.x1), y0: Math.ceil(panel.y0), y1: Math.floor(panel.y1) };
    watch = session.watchRegion(REGION_WATCH, label, 120000);
    const [lit, noLighting, noAmbient, noNormals, area5, area5NoShadows] = await frames;
    native = { lit, noLighting, noAmbient, noNormals, area5, area5NoShadows };
  });

  test('the frame-rate label, the switches, the debug view, a drag and the frame-rate log', async (t) => {
    const first = await session.waitForScene();
    const sceneShown = Date.now();
    session.save(first, 'first-frame');

    await t.test('the frame-rate label leaves its stored "FPS:0" within a second', async () => {
      await sleep(1200);
      watch.stop();
      // The panel's first look in the scene is the stored text; the next one is the first rewrite.
      const changes = watch.changes;
      const shown = changes.findIndex((c) => c.panel > 0.5);
      assert.ok(shown > 0, `the watch saw the label before the scene: ${JSON.stringify(changes.slice(0, 3))}`);
      const rewrite = changes.slice(shown + 1).find((c) => c.panel > 0.5 && c.hash !== changes[shown].hash);
      assert.ok(rewrite && rewrite.at - changes[shown].at <= 1000,
                `the label's first look at ${changes[shown].at} ms, its first rewrite ` +
                `${rewrite ? `at ${rewrite.at} ms` : 'not seen'}`);
    });

    const click = (name) => { const c = switchCentre(name, W, H); session.click(c.x, c.y); };
    const lights = viewBox('lights', W, H), away = viewBox('outOfReach', W, H);
    let own;

    await t.test('at start the view is the native engine\'s', async () => {
      await assertShows(native.lit, 'at start', 'lit');
    });

    await t.test('lighting off: the receivers in their own colours, the lights\' colours gone', async () => {
      const lit = session.shot();
      click('lighting');
      own = await assertShows(native.noLighting, 'lighting off', 'lighting-off');
      click('lighting');
      const litAgain = await assertShows(native.lit, 'lighting on again', 'lighting-on-again');
      const coloured = [lit, own, litAgain].map((s) => colouredPixels(s, lights));
      assert.ok(coloured[0] > 3000 && coloured[1] < 50 && coloured[2] > 3000,
                `coloured pixels: ${coloured[0]} lit, ${coloured[1]} switched off, ${coloured[2]} on again`);
      assert.ok(meanBrightness(own, away) > meanBrightness(lit, away) + 20, 'own colours, brighter than ambient light');
    });

    await t.test('ambient light off: black where no light reaches', async () => {
      const lit = session.shot();
      click('ambient');
      const dark = await assertShows(native.noAmbient, 'ambient light off', 'ambient-off');
      click('ambient');
      await assertShows(native.lit, 'ambient light on again', 'ambient-on-again');
      const [before, after] = [lit, dark].map((s) => meanBrightness(s, away));
      assert.ok(before > 20 && after < 1, `brightness out of the lights' reach: ${before.toFixed(1)} with ambient ` +
                `light, ${after.toFixed(1)} without`);
      assert.ok(colouredPixels(dark, lights) > 3000, 'the lights still shine');
    });

    await t.test('normal maps off: flat lighting', async () => {
      const lit = session.shot();
      click('normals');
      const flat = await assertShows(native.noNormals, 'normal maps off', 'normals-off');
      click('normals');
      await assertShows(native.lit, 'normal maps on again', 'normals-on-again');
      const under = viewBox('underTheLights', W, H);
      const [relief, smooth] = [lit, flat].map((s) => lightRoughness(s, own, under));
      assert.ok(smooth < relief * 0.4, `light roughness under the lights: ${relief.toFixed(4)} with normal maps, ` +
                `${smooth.toFixed(4)} without`);
      assert.ok(meanDifferenceIn(flat, lit, away) < 0.5, 'normal maps change nothing out of the lights\' reach');
    });

    await t.test('the debug view shows the shadow map, then hides again', async () => {
      const box = viewBox('debugView', W, H);
      assert.ok(!showsShadowMap(session.shot(), box), 'no shadow map before the click');
      click('debug');
      const shown = await shotWhen((shot) => showsShadowMap(shot, box));
      session.save(shown, 'debug-view');
      assert.ok(showsShadowMap(shown, box), `in the debug view: ${JSON.stringify(shadowMapPixels(shown, box))}`);
      click('debug');
      await assertShows(native.lit, 'debug view hidden', 'debug-view-hidden');
    });

    await t.test('a dragged light lights from its new place', async () => {
      // The red light, topmost of area 0's three, from its place to the ground at the bottom left.
      const s = H / 900;
      const from = { x: Math.round(W / 2 - 40 * s), y: Math.round(H / 2 + 70.467 * s) };
      const to = { x: Math.round(W / 2 - 450 * s), y: Math.round(H / 2 + 300 * s) };
      const there = { x0: to.x - 160, x1: to.x + 160, y0: to.y - 160, y1: H };
      const under = viewBox('underTheLights', W, H);
      const redness = (shot) => {  // red over the mean of green and blue, under the three lights
        let sum = 0;
        for (let y = under.y0; y < under.y1; y++) {
          for (let x = under.x0; x < under.x1; x++) { const [r, g, b] = shot.at(x, y); sum += r - (g + b) / 2; }
        }
        return sum / ((under.x1 - under.x0) * (under.y1 - under.y0));
      };
      const red = (shot) => {
        let n = 0;
        for (let y = there.y0; y < there.y1; y++) {
          for (let x = there.x0; x < there.x1; x++) { const [r, g, b] = shot.at(x, y); if (r > g + 40 && r > b + 40) n++; }
        }
        return n;
      };
      const before = session.shot();
      session.drag(from, to);
      const dragged = await shotWhen((shot) => red(shot) > 10000);
      session.save(dragged, 'light-dragged');
      assert.ok(red(before) < 2000 && red(dragged) > 10000,
                `red pixels about the drop point: ${red(before)} before the drag, ${red(dragged)} after`);
      assert.ok(redness(dragged) < redness(before) - 10,
                `red under the other two lights: ${redness(before).toFixed(1)} before, ${redness(dragged).toFixed(1)} after`);
    });

    await t.test('shadows off in area 5: the ground behind the middle box lit as if no box stood there', async () => {
      const behind = viewBox('area5BehindTheBox', W, H);
      session.click(W - 200, 250);  // the game area takes the keys once clicked; nothing there to drag
      session.press('6');
      await assertShows(native.area5, 'area 5', 'area5', MOVING);
      const litBehind = (shot) => difference(shot, native.area5NoShadows, behind) < 3;
      click('shadows');
      const unshadowed = await shotWhen(litBehind);
      session.save(unshadowed, 'area5-shadows-off');
      const toUnshadowed = difference(unshadowed, native.area5NoShadows, behind);
      const toShadowed = difference(unshadowed, native.area5, behind);
      assert.ok(toUnshadowed < 3 && toShadowed > 10, `behind the box with shadows off: ${toUnshadowed.toFixed(2)} ` +
                `from the native image without shadows, ${toShadowed.toFixed(2)} from the one with them`);
      assert.ok(difference(unshadowed, native.area5NoShadows) < MOVING, 'area 5 without shadows');
      click('shadows');
      const again = await shotWhen((shot) => difference(shot, native.area5, behind) < 3);
      assert.ok(difference(again, native.area5, behind) < 3, 'the shadow is back with shadows on');
    });

    await t.test('--log-fps: the frame-rate line on standard output once a second', async () => {
      // Every check above has run in the meantime; at least two seconds of the scene have passed.
      // The scene may have run for a while before a busy machine let this test see it, so the
      // most lines there can be is counted from the shell's start.
      const seconds = (Date.now() - sceneShown) / 1000;
      const sinceStart = (Date.now() - shellStarted) / 1000;
      const lines = session.stdoutLines();
      assert.ok(seconds >= 2, `${seconds} s of the scene`);
      assert.ok(lines.length >= 2 && lines.length <= Math.ceil(sinceStart) + 1,
                `${lines.length} lines in ${seconds.toFixed(1)} s of the scene seen ` +
                `(${sinceStart.toFixed(1)} s since the shell's start): ${JSON.stringify(lines)}`);
      for (const line of lines) {
        const read = readFrameRateLine(line);
        assert.ok(read && read.fps > 0 && read.frameMs > 0, `not a frame-rate line: ${JSON.stringify(line)}`);
      }
    });
  });
}

if (group === 'areas') {
  let native;
  before(async () => {
    const frames = nativeFrames([...Array(8).keys()].map((area) => ({ width: W, height: H, area })), OUTPUT);
    session = await ShellSession.start({ orvanta: ORVANTA, args: ['--an-argument-it-does-not-know'], artifacts: OUTPUT });
    native = await frames;
  });

  // The view shows area `k`: it looks like the native image of area k, and is nearer that image
  // than half the way to any other area's (the areas share their ground, so some lie only 5 apart).
  async function assertArea(k, how) {
    const tolerance = MOVING_AREAS.has(k) ? MOVING : STILL;
    const distances = (shot) => native.map((image) => difference(shot, image));
    const shows = (d) => d[k] < tolerance && d.every((other, i) => i === k || d[k] < other / 2);
    const shot = await shotWhen((s) => shows(distances(s)));
    session.save(shot, `${how.replaceAll(' ', '-')}-area${k}`);
    const d = distances(shot);
    assert.ok(shows(d), `${how}: area ${k}; mean differences from the areas' native images ` +
              d.map((v, i) => `${i}: ${v.toFixed(2)}`).join(', ') + ` (at most ${tolerance} from its own)`);
  }

  test('the area buttons and the keys step through all eight areas', async (t) => {
    await session.waitForScene();
    const next = buttonCentre('next', W, H), pre = buttonCentre('pre', W, H);
    await t.test('the buttons: next through every area and round to the first, then back to the last', async () => {
      for (let k = 1; k <= 8; k++) {
        session.click(next.x, next.y);
        await assertArea(k % 8, 'next');
      }
      session.click(pre.x, pre.y);
      await assertArea(7, 'previous');
    });
    await t.test('the keys: 1 to 8 go to each area, the arrows step and wrap', async () => {
      session.click(W - 200, 250);  // the game area takes the keys once clicked; nothing there to drag
      for (let k = 1; k <= 8; k++) {
        session.press(String(k));
        await assertArea(k - 1, `key ${k}`);
      }
      session.press('Right');
      await assertArea(0, 'right arrow');
      session.press('Left');
      await assertArea(7, 'left arrow');
    });
    await t.test('an unknown argument changes nothing, and without --log-fps nothing is logged', () => {
      assert.deepEqual(session.stdoutLines(), []);
    });
  });
}

if (group === 'layout') {
  before(async () => {
    session = await ShellSession.start({ orvanta: ORVANTA, artifacts: OUTPUT });
  });

  const PANEL_ON = [9, 43, 0], PANEL_OFF = [70, 16, 16];
  const near = (p, c, tolerance) => [0, 1, 2].every((i) => Math.abs(p[i] - c[i]) <= tolerance);

  // Each panel where its widget puts it: its background just inside each corner, and none just
  // outside each side (to within 2 pixels of where the layout says).
  function assertPanels(shot, width, height) {
    const seen = [];
    for (const [name, box] of Object.entries(panelBoxes(width, height))) {
      const colour = name === 'debug' ? PANEL_OFF : PANEL_ON;  // the debug view starts hidden
      const x0 = Math.round(box.x0), x1 = Math.round(box.x1) - 1, y0 = Math.round(box.y0), y1 = Math.round(box.y1) - 1;
      const inside = [[x0 + 2, y0 + 2], [x1 - 2, y0 + 2], [x0 + 2, y1 - 2], [x1 - 2, y1 - 2]];
      const xm = Math.round((x0 + x1) / 2), ym = Math.round((y0 + y1) / 2);
      const outside = [[x0 - 3, ym], [x1 + 3, ym], [xm, y0 - 3], [xm, y1 + 3]];
      for (const [x, y] of inside) {
        if (!near(shot.at(x, y), colour, 6)) seen.push(`${name}: ${shot.at(x, y).slice(0, 3)} inside at ${x},${y}`);
      }
      for (const [x, y] of outside) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        if (near(shot.at(x, y), colour, 6)) seen.push(`${name}: the panel reaches ${x},${y}`);
      }
    }
    assert.deepEqual(seen, [], `panels in a ${width} x ${height} window`);
  }

  // The red markers: each whole where it belongs when the view is at least 1281 units wide; none
  // anywhere when it is under 1221.
  function assertMarkers(shot, width, height) {
    const viewWidth = (width * 900) / height;
    const red = (x, y) => near(shot.at(x, y), [255, 0, 0], 8);
    if (viewWidth < 1221) {
      let n = 0;
      for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) if (red(x, y)) n++;
      assert.equal(n, 0, `red marker pixels in a view ${viewWidth} units wide`);
      return;
    }
    for (const box of markerBoxes(width, height)) {
      const x0 = Math.round(box.x0), x1 = Math.round(box.x1) - 1, y0 = Math.round(box.y0), y1 = Math.round(box.y1) - 1;
      const whole = [[x0 + 1, y0 + 1], [x1 - 1, y0 + 1], [x0 + 1, y1 - 1], [x1 - 1, y1 - 1]].every(([x, y]) => red(x, y));
      const alone = [[x0 - 3, y0 + 5], [x1 + 3, y0 + 5], [x0 + 5, y0 - 3], [x0 + 5, y1 + 3]].every(([x, y]) => !red(x, y));
      assert.ok(whole && alone, `the marker at ${x0},${y0}–${x1},${y1} in a ${width} x ${height} window`);
    }
  }

  test('the panels keep their places against the window\'s edges', async () => {
    await session.waitForScene();
    for (const [width, height] of [[1280, 720], [1600, 900], [800, 900]]) {
      if (width !== W || height !== H) await session.resize(width, height);
      // The page follows the new size within a few frames: the panels' boxes tell when.
      const placed = (shot) => { try { assertPanels(shot, width, height); return true; } catch { return false; } };
      const shot = await shotWhen(placed);
      session.save(shot, `window-${width}x${height}`);
      assertPanels(shot, width, height);
      assertMarkers(shot, width, height);
    }
  });
}
