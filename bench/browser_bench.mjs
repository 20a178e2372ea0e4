// Start-up and per-frame cost of the front end in headless Chromium (software WebGL), beside the
// same scene natively: start-up to the first scene frame, the launch scene's load and one frame
// of the first content in WebAssembly, then the native figures from orvanta-scene-bench.
// Usage: node bench/browser_bench.mjs   (after make build; part of make bench)
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { engineState, holdEngineModule, launchBrowser, openPage, repoRoot, startServer, waitForState } from '../tests/browser/harness.mjs';

const RUNS = 3;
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
    if (run === RUNS - 1) {
      wasm = await page.evaluate(() => window.__orvantaCc.game._engine.orvantaBench(20, 60));
      const state = await engineState(page);
      if (state.state !== 'running') throw new Error('the scene stopped during the benchmark');
    }
    await page.close();
  }
  startups.sort((a, b) => a - b);
  const native = JSON.parse(execFileSync(join(repoRoot, 'build', 'native', 'bench', 'orvanta-scene-bench'),
                                         ['--benchmark_format=json', '--benchmark_min_time=0.2'], { encoding: 'utf8' }));
  const nativeMs = (name) => {
    const b = native.benchmarks.find((x) => x.name === name);
    const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[b.time_unit];
    return b.real_time * scale;
  };
  const row = (what, web, nat) => console.log(`${what.padEnd(34)} ${web.toFixed(3).padStart(10)} ms ${nat === null ? '' : nat.toFixed(3).padStart(10) + ' ms'}`);
  console.log(`${''.padEnd(34)} ${'WebAssembly'.padStart(13)} ${'native'.padStart(13)}`);
  row('start-up to first scene frame', startups[Math.floor(RUNS / 2)], null);
  row('scene load', wasm.sceneLoadMs, nativeMs('BM_SceneLoad'));
  row('one frame of the first content', wasm.frameMs, nativeMs('BM_FirstAreaFrame'));
  console.log('(start-up includes the 2000 ms splash screen; software WebGL in the browser, llvmpipe natively)');
} finally {
  await browser.close();
  await server.stop();
}
