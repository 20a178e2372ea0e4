// The start of the scene after the splash screen, in headless Chromium at 1280 x 720: each of
// LOADS fresh loads of the page (8 unless `START_LOADS` says) reports Module.orvantaStartTimes();
// printed are the medians of where the frame that starts the scene goes (reading the scene,
// starting it, its first frame and the CPU parts of that frame, programs built among them) and of
// the times from the splash's end to the first frame issued and to the next frame's start (the
// first one shown). Part of `make bench`; the side-by-side benchmark measures the shell's start.
import { loadavg } from 'node:os';

import { holdEngineModule, launchBrowser, startServer, waitForState } from '../tests/browser/harness.mjs';

const LOADS = Number(process.env.START_LOADS ?? 8);
const SPLASH_MS = 2000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const server = await startServer();
const browser = await launchBrowser();
const loads = [];
const load = [loadavg()[0], loadavg()[0]];
try {
  for (let i = 0; i < LOADS; ++i) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.goto(`${server.base}index.html`);
    await holdEngineModule(page);
    const state = await waitForState(page, ['running'], 60000);
    if (state.state !== 'running') throw new Error(`the page: ${state.state}`);
    await page.waitForFunction(() => window.__orvantaCc.game._engine.orvantaStartTimes().nextFrame !== null, null,
                               { timeout: 30000 });
    const t = await page.evaluate(() => window.__orvantaCc.game._engine.orvantaStartTimes());
    const splashEnd = t.splashStart + SPLASH_MS;
    loads.push({ issued: t.sceneFrame - splashEnd, shown: t.nextFrame - splashEnd, ...t.breakdown });
    await page.close();
    load[0] = Math.min(load[0], loadavg()[0]);
    load[1] = Math.max(load[1], loadavg()[0]);
  }
} finally {
  await browser.close();
  server.stop();
}

const row = (name, values) => console.log(`  ${name.padEnd(38)} ${median(values).toFixed(1).padStart(8)} ms`);
console.log(`start of the scene after the splash, headless Chromium at 1280 x 720: medians of ${LOADS} loads`);
row('splash end to the first frame issued', loads.map((l) => l.issued));
row('splash end to the first frame shown', loads.map((l) => l.shown));
row('reading the scene', loads.map((l) => l.sceneLoadMs));
row('starting it (components\' start)', loads.map((l) => l.sceneRunMs));
row('its first frame, as issued', loads.map((l) => l.firstFrameMs));
for (const part of Object.keys(loads[0].parts)) row(`  of the three: ${part}`, loads.map((l) => l.parts[part]));
console.log(`  programs built in them: ${median(loads.map((l) => l.programsBuilt))}`);
console.log(`load average (1 min) ${load[0].toFixed(1)} to ${load[1].toFixed(1)}`);
