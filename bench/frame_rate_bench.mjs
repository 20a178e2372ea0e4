// The frame rate of each area, from the frame-rate log: the desktop shell (orvanta --log-fps in a
// 1280 × 720 window under a private Xvfb display, WebKitGTK with Mesa's software GL) and headless
// Chromium (index.html?log-fps in a 1200 × 900 page, SwiftShader), the scene running as a person
// sees it (nothing held still). Each area is reached with its key (1 to 8); the log's lines of the
// first LINES_SKIPPED seconds there (the glide, a window begun in the area before) are left out,
// and the median of the next LINES is taken: frames per second, and the engine's mean work per
// frame in milliseconds. Of RUNS runs (the machine may be busy in some) the one with the most
// frames per second counts, area by area.
// Usage: node bench/frame_rate_bench.mjs   (after make build; part of make bench). The shell's
// part is left out, with a note, without Xvfb or xdotool.
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { holdEngineModule, launchBrowser, openPage, repoRoot, startServer, waitForState } from '../tests/browser/harness.mjs';
import { readFrameRateLine } from '../tests/browser/frame_rate_line.mjs';
import { missingTools, ShellSession } from '../tests/shell/x_session.mjs';

const AREAS = 8;
const LINES_SKIPPED = 2;
const LINES = 3;
const RUNS = 3;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

// Per area, {fps, frameMs} medians of the lines that `linesSeen()` (all log lines so far) gains
// after `goTo(k)`, skipping the first LINES_SKIPPED.
async function measureAreas(goTo, linesSeen) {
  const out = [];
  for (let k = 0; k < AREAS; k++) {
    await goTo(k);
    const from = linesSeen().length + LINES_SKIPPED;
    const end = Date.now() + (LINES_SKIPPED + LINES + 5) * 1000;
    while (linesSeen().length < from + LINES && Date.now() < end) await sleep(100);
    const lines = linesSeen().slice(from, from + LINES).map(readFrameRateLine).filter(Boolean);
    out.push({ fps: median(lines.map((l) => l.fps)), frameMs: median(lines.map((l) => l.frameMs)) });
  }
  return out;
}

async function shellAreas() {
  const missing = missingTools(['Xvfb', 'xdotool', 'xwininfo', 'import']);
  if (missing.length) return { note: `the shell's part needs ${missing.join(', ')}` };
  const session = await ShellSession.start({ orvanta: join(repoRoot, 'build', 'native', 'shell', 'orvanta'),
                                             args: ['--log-fps'], artifacts: join(repoRoot, 'build', 'bench') });
  try {
    await session.waitForScene();
    session.click(1080, 250);  // the game area takes the keys once clicked; nothing there to drag
    return { areas: await measureAreas(async (k) => session.press(String(k + 1)), () => session.stdoutLines()) };
  } finally {
    await session.close();
  }
}

async function chromiumAreas() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { page } = await openPage(browser.context, server.base + 'index.html?log-fps');
    const lines = [];
    page.on('console', (m) => { if (readFrameRateLine(m.text())) lines.push(m.text()); });
    await holdEngineModule(page);
    await waitForState(page, ['running'], 30000);
    await page.focus('#GameCanvas');
    return { areas: await measureAreas(async (k) => page.keyboard.press(String(k + 1)), () => lines) };
  } finally {
    await browser.close();
    server.stop();
  }
}

// Area by area, the run with the most frames per second.
async function fastestOf(measure) {
  let best = null;
  for (let run = 0; run < RUNS; run++) {
    const got = await measure();
    if (!got.areas) return got;
    best = best ? { areas: best.areas.map((a, k) => (got.areas[k].fps > a.fps ? got.areas[k] : a)) } : got;
  }
  return best;
}

const shell = await fastestOf(shellAreas);
const chromium = await fastestOf(chromiumAreas);
const cell = (m) => (Number.isFinite(m?.fps) ? `${m.fps.toFixed(1).padStart(5)} fps ${m.frameMs.toFixed(1).padStart(5)} ms` : '  n/a'.padEnd(18));
console.log(`${'area'.padEnd(6)} ${'shell (1280 x 720)'.padEnd(20)} headless Chromium (1200 x 900)`);
for (let k = 0; k < AREAS; k++) console.log(`${String(k).padEnd(6)} ${cell(shell.areas?.[k]).padEnd(20)} ${cell(chromium.areas[k])}`);
if (shell.note) console.log(`(${shell.note})`);
console.log(`(medians of the frame-rate log, the fastest of ${RUNS} runs; "ms" is the engine's work per frame, the ` +
            'drawing finishes after it)');
