// The running demonstration's per-frame cost, area by area, in headless Chromium (SwiftShader)
// in a 1280 × 720 page: the engine's own breakdown (Module.orvantaFrameBreakdown, the same code
// as orvanta-frame-breakdown natively) of the CPU parts of a frame, the whole frame, and on the
// GPU each camera's pass and the receivers' draws, printed as one table of component × area in
// ms per frame. Each area is reached with its key (1 to 8) and left to settle for SETTLE_MS.
// Usage: node bench/frame_breakdown.mjs [frames per figure, 15]   (after make build; part of make bench)
import { setTimeout as sleep } from 'node:timers/promises';

import { holdEngineModule, launchBrowser, openPage, startServer, waitForState } from '../tests/browser/harness.mjs';

const AREAS = 8;
const SETTLE_MS = 3000;  // the glide to the area and a few frames there
const frames = Math.max(1, Number(process.argv[2]) || 15);

const server = await startServer();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser.context, server.base + 'index.html');
  await page.setViewportSize({ width: 1280, height: 720 });
  await holdEngineModule(page);
  await waitForState(page, ['running'], 30000);
  await page.focus('#GameCanvas');
  // Whether this context could time passes on the GPU itself.
  const timerQueries = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    return Boolean(gl && gl.getExtension('EXT_disjoint_timer_query_webgl2'));
  });
  const order = [];
  const table = new Map();  // component → {method, ms per area}
  for (let area = 0; area < AREAS; area++) {
    await page.keyboard.press(String(area + 1));
    await sleep(SETTLE_MS);
    const rows = await page.evaluate((n) => window.__orvantaCc.game._engine.orvantaFrameBreakdown(n), frames);
    if (!Array.isArray(rows)) throw new Error(`area ${area}: ${rows.error}`);
    for (const r of rows) {
      const key = `${r.side}  ${r.component}`;
      if (!table.has(key)) {
        table.set(key, { method: r.method, ms: Array(AREAS).fill(null) });
        order.push(key);
      }
      table.get(key).ms[area] = r.ms;
    }
  }
  console.log(`headless Chromium frame breakdown (SwiftShader, 1280 x 720 page), ms per frame, median of ${frames} frames per figure`);
  console.log('component \\ area'.padEnd(58) + [...Array(AREAS).keys()].map((a) => String(a).padStart(8)).join(''));
  const methods = new Set();
  for (const key of order) {
    const { method, ms } = table.get(key);
    console.log(key.padEnd(58) + ms.map((v) => (v === null ? 'n/a' : v.toFixed(3)).padStart(8)).join(''));
    methods.add(method);
  }
  for (const m of methods) console.log(`  method: ${m}`);
  console.log(`  GPU timer queries: EXT_disjoint_timer_query_webgl2 ${timerQueries ? 'offered (the "GPU, timer" rows)' : 'not offered by this browser'}`);
  console.log('  (the page\'s clock, performance.now, counts in steps of 0.1 ms: CPU parts below that read 0 or 0.1)');
} finally {
  await browser.close();
  await server.stop();
}
