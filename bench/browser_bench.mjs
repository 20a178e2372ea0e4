// Start-up and per-frame cost of the front end in headless Chromium (software WebGL), beside the
// same scene natively: start-up to the first scene frame, the launch scene's load, one frame of
// the first content, one lighting update (update_receivers over the running scene) and one whole
// lighting frame with shadows (the LightingSystem's prepare_render: shadow meshes built and
// uploaded, receivers filled), one pose of the character's skeleton and one read of the tile
// map's TMX text in WebAssembly, then the native figures from orvanta-scene-bench and
// orvanta-tmx-bench and, for the lighting, pose and map measures, how many times the native time
// WebAssembly takes.
// Usage: node bench/browser_bench.mjs   (after make build; part of make bench)
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { engineState, holdEngineModule, launchBrowser, openPage, repoRoot, startServer, waitForState } from '../tests/browser/harness.mjs';

const RUNS = 3;
// The smaller of two times; negative values (not measured) and nulls lose.
const fastest = (a, b) => (a === null || a === undefined || a < 0 ? b : b === null || b === undefined || b < 0 ? a : Math.min(a, b));
const LIGHTING_UPDATES = 2000;
const LIGHTING_FRAMES = 1000;
const TMX_READS = 2000;
const SKELETON_POSES = 20000;
const server = await startServer();
const browser = await launchBrowser();
try {
  const startups = [];
  let wasm = null;
  for (let run = 0; run < RUNS; run++) {
    const { page } = await openPage(browser.context, server.base + '/index.html');
    await holdEngineModule(page);
    await waitForState(page, ['running'], 30000);
    // From navigation to the first frame of the scene, splash screen included.
    const firstSceneFrameMs = await page.evaluate(() => performance.now());
    startups.push(firstSceneFrameMs);
    // Every run measures; the fastest of the runs counts (the machine may be busy in some).
    const measured = await page.evaluate((named) => window.__orvantaCc.game._engine.orvantaBench(20, 60, named),
      { 'lighting-update': LIGHTING_UPDATES, 'lighting-frame': LIGHTING_FRAMES, 'tmx-read': TMX_READS,
        'skeleton-pose': SKELETON_POSES });
    const state = await engineState(page);
    if (state.state !== 'running') throw new Error('the scene stopped during the benchmark');
    wasm = wasm ? Object.fromEntries(Object.entries(wasm).map(([k, v]) => [k, fastest(v, measured[k])])) : measured;
    await page.close();
  }
  startups.sort((a, b) => a - b);
  // The native figures, from the fastest of RUNS runs as well.
  const natives = [];
  for (let run = 0; run < RUNS; run++) {
    for (const [tool, filter] of [['orvanta-scene-bench', '.'], ['orvanta-tmx-bench', 'DemoMap']]) {
      natives.push(JSON.parse(execFileSync(join(repoRoot, 'build', 'native', 'bench', tool),
                                           ['--benchmark_format=json', '--benchmark_min_time=0.2', `--benchmark_filter=${filter}`],
                                           { encoding: 'utf8' })));
    }
  }
  // null for a benchmark that is missing or was skipped (its message is printed).
  const nativeMs = (name) => {
    let best = null;
    for (const native of natives) {
      const b = native.benchmarks.find((x) => x.name === name);
      if (!b) continue;
      if (b.error_occurred) {
        console.log(`native ${name}: ${b.error_message}`);
        return null;
      }
      const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[b.time_unit];
      best = fastest(best, b.real_time * scale);
    }
    return best;
  };
  const ms = (v) => (v === null || v < 0 ? 'n/a'.padStart(10) + '   ' : v.toFixed(v < 0.1 ? 4 : 3).padStart(10) + ' ms');
  const row = (what, web, nat, extra = '') => console.log(`${what.padEnd(34)} ${ms(web)} ${nat === undefined ? '' : ms(nat)}${extra}`);
  console.log(`${''.padEnd(34)} ${'WebAssembly'.padStart(13)} ${'native'.padStart(13)}`);
  row('start-up to first scene frame', startups[Math.floor(RUNS / 2)], undefined);
  row('scene load', wasm.sceneLoadMs, nativeMs('BM_SceneLoad'));
  row('one frame of the first content', wasm.frameMs, nativeMs('BM_FirstAreaFrame/0'));
  // The lighting update is pure CPU work on both sides: the ratio compares the compilers. The
  // whole lighting frame adds the shadow meshes (CPU) and their uploads (a buffer copy each).
  const ratio = (web, nat) => (web > 0 && nat ? `   ${(web / nat).toFixed(2)}× native` : '');
  const lightingNative = nativeMs('BM_LightingUpdate_DemoScene');
  row('lighting update (update_receivers)', wasm['lighting-update'], lightingNative, ratio(wasm['lighting-update'], lightingNative));
  if (wasm['lighting-update'] < 0) console.log('(WebAssembly lighting update: the running scene has no LightingSystem)');
  const lightingFrameNative = nativeMs('BM_LightingFrame_DemoScene_Shadows');
  row('lighting frame (prepare_render)', wasm['lighting-frame'], lightingFrameNative,
      ratio(wasm['lighting-frame'], lightingFrameNative));
  if (wasm['lighting-frame'] < 0) {
    console.log('(WebAssembly lighting frame: the running scene has no LightingSystem, or its frame failed)');
  }
  // The TMX reader on the demonstration's map: the same text and the same code on both sides.
  const tmxNative = nativeMs('DemoMap');
  row('reading the tile map (read_tmx)', wasm['tmx-read'], tmxNative, ratio(wasm['tmx-read'], tmxNative));
  if (wasm['tmx-read'] < 0) console.log('(WebAssembly tile map: the running scene shows no map that was read)');
  // The skeleton's pose is pure CPU work too: the ratio compares the compilers again.
  const poseNative = nativeMs('BM_SkeletonPose_DemoScene');
  row('skeleton pose (raptor "walk")', wasm['skeleton-pose'], poseNative, ratio(wasm['skeleton-pose'], poseNative));
  if (wasm['skeleton-pose'] < 0) console.log('(WebAssembly skeleton pose: the running scene has no posed character)');
  console.log('(start-up includes the 2000 ms splash screen; software WebGL in the browser, llvmpipe natively)');
} finally {
  await browser.close();
  await server.stop();
}
