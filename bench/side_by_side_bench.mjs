// Our page against a peer built on a general web game framework (Phaser 4's light pipeline,
// bench/peer/area0.js), frame rate and CPU side by side, in headless Chromium at 1280 x 720
// (SwiftShader), plus the desktop shell and the native engine:
//   - our page (index.html): each of the eight areas, reached with its key and left to settle;
//     area 0 again with ?bench-lights=N for N = 3, 10 and 20 lights;
//   - the peer page: area 0's ground, crates, labels and N = 3, 10, 20 lights, with Phaser's light
//     limit at its default (10) and raised to 20;
//   - an empty WebGL page that only clears on each animation frame: the ceiling;
//   - the shell (orvanta --log-fps in its 1280 x 720 window under a private Xvfb display): each
//     area's frame rate from its frame-rate log;
//   - natively: orvanta-frame-breakdown's "whole frame, GPU finished" per area (llvmpipe,
//     1280 x 720).
// In the browser each configuration runs for SECONDS: the animation-frame rate (a counter of the
// page's own), the frames drawn (our engine's frame count, the peer's rendered frames) and the CPU
// time of every process of the browser (read from /proc over the browser's process tree) per frame
// drawn. The configurations run in ROUNDS rounds, each in another order (rotated), and the table
// gives the medians. Also the start-up: from the end of the splash screen's two seconds to the
// scene's first frame, in the page (Module.orvantaStartTimes, every load of our page) and in the
// shell (from the window's pixels, x11_region_watch).
// Usage: node bench/side_by_side_bench.mjs   (after make build; part of make bench)
//   BENCH_SECONDS (10) and BENCH_ROUNDS (3) set the time per configuration and the rounds, for a
//   quick run: BENCH_SECONDS=3 BENCH_ROUNDS=1. The results also go to build/bench/side_by_side.json,
//   and their chart to docs/pictures/side_by_side.svg (bench/plot_side_by_side.mjs).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { holdEngineModule, launchBrowser, repoRoot, startServer, waitForState } from '../tests/browser/harness.mjs';
import { readFrameRateLine } from '../tests/browser/frame_rate_line.mjs';
import { missingTools, ShellSession } from '../tests/shell/x_session.mjs';
import { sideBySideSvg } from './plot_side_by_side.mjs';
import { startPeerServer } from './peer/static_server.mjs';

const SECONDS = Number(process.env.BENCH_SECONDS ?? 10);
const ROUNDS = Math.max(1, Math.round(Number(process.env.BENCH_ROUNDS ?? 3)));
if (!(SECONDS > 0)) throw new Error(`BENCH_SECONDS must be a positive number, not ${process.env.BENCH_SECONDS}`);
const AREAS = 8;
const SETTLE_MS = 2500;     // the glide to an area, or a page's first frames
const SPLASH_MS = 2000;     // the splash screen's time (settings.json, splashScreen.totalTime)
const VIEW = { width: 1280, height: 720 };
const LIGHT_COUNTS = [3, 10, 20];
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

const median = (values) => {
  const v = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (!v.length) return NaN;
  const m = Math.floor(v.length / 2);
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
};
const loads = [];
const noteLoad = () => loads.push(loadavg()[0]);

// ---- CPU time of the browser's processes ----------------------------------------------------

// {pid: {ppid, comm, ticks}} of every process there is.
function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');  // from the state on: field 3 is fields[0]
      table.set(Number(name), { comm: stat.slice(stat.indexOf('(') + 1, close), ppid: Number(fields[1]),
                                ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // it ended while the table was read
    }
  }
  return table;
}

// CPU milliseconds so far of every process below this one but the servers: the browser's.
function browserCpuMs() {
  const table = processTable();
  const children = new Map();
  for (const [pid, p] of table) children.set(p.ppid, [...(children.get(p.ppid) ?? []), pid]);
  let ticks = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (table.get(child).comm === 'orvanta-serve') continue;
      ticks += table.get(child).ticks;
      visit(child);
    }
  };
  visit(process.pid);
  return (ticks * 1000) / CLOCK_TICKS;
}

// ---- the browser pages ----------------------------------------------------------------------

// Counts the page's animation frames from now on (window.__benchRaf).
const countAnimationFrames = (page) => page.evaluate(() => {
  window.__benchRaf = 0;
  const tick = () => { window.__benchRaf++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
});

// {fps (animation frames a second), drawnFps (frames drawn a second), cpuMsPerFrame} over SECONDS;
// `drawn()` reads the page's count of frames drawn.
async function measurePage(page, drawn) {
  const read = async () => ({ raf: await page.evaluate(() => window.__benchRaf), drawn: await drawn(), cpu: browserCpuMs(), at: Date.now() });
  const a = await read();
  await sleep(SECONDS * 1000);
  const b = await read();
  noteLoad();
  const s = (b.at - a.at) / 1000;
  const frames = b.drawn - a.drawn;
  return { fps: (b.raf - a.raf) / s, drawnFps: frames / s, cpuMsPerFrame: frames > 0 ? (b.cpu - a.cpu) / frames : NaN };
}

async function newPage(browser) {
  const page = await browser.context.newPage();
  await page.setViewportSize(VIEW);
  return page;
}

// Our page at `query`, running; also its start-up times.
async function openOurs(browser, server, query) {
  const page = await newPage(browser);
  await page.goto(`${server.base}index.html${query}`);
  await holdEngineModule(page);
  const state = await waitForState(page, ['running'], 60000);
  if (state.state !== 'running') throw new Error(`our page${query}: ${state.state}`);
  const notice = await page.evaluate(() => document.getElementById('OrvantaNotice')?.textContent ?? null);
  if (notice) throw new Error(`our page${query} says: ${notice}`);
  await page.waitForFunction(() => window.__orvantaCc.game._engine.orvantaStartTimes().nextFrame !== null, null, { timeout: 30000 });
  const t = await page.evaluate(() => window.__orvantaCc.game._engine.orvantaStartTimes());
  const splashEnd = t.splashStart + SPLASH_MS;
  startUps.page.push({ waited: t.sceneBegan - splashEnd, issued: t.sceneFrame - splashEnd, shown: t.nextFrame - splashEnd });
  await countAnimationFrames(page);
  await page.focus('#GameCanvas');
  return page;
}

const engineFrames = (page) => () => page.evaluate(() => window.__orvantaCc.game.totalFrames);
const peerFrames = (page) => () => page.evaluate(() => window.peer.frames);

async function openPeer(browser, peerServer, path) {
  const page = await newPage(browser);
  await page.goto(`${peerServer.base}peer/${path}`);
  await page.waitForFunction(() => window.peer && (window.peer.error || (window.peer.ready && window.peer.frames > 0)), null,
                             { timeout: 60000 });
  const error = await page.evaluate(() => window.peer.error);
  if (error) throw new Error(`${path}: ${error}`);
  await countAnimationFrames(page);
  await sleep(SETTLE_MS);
  return page;
}

const startUps = { page: [], shell: [] };
const results = new Map();  // configuration name → list of measurements
const record = (name, m) => results.set(name, [...(results.get(name) ?? []), m]);
const rotated = (list, round) => list.map((_, i) => list[(i + Math.floor((round * list.length) / ROUNDS)) % list.length]);

const ourAreaName = (k) => `ours: area ${k}`;
const ourLightsName = (n) => `ours: area 0, ${n} lights`;
const peerName = (n, limit) => `peer: area 0, ${n} lights, limit ${limit}`;
const EMPTY = 'empty WebGL page';

// The browser's configurations, each a step that measures and records.
function browserConfigurations(browser, server, peerServer) {
  const steps = [];
  steps.push({ name: 'ours: the eight areas', run: async (round) => {
    const page = await openOurs(browser, server, '');
    for (const k of rotated([...Array(AREAS).keys()], round)) {
      await page.keyboard.press(String(k + 1));
      await sleep(SETTLE_MS);
      record(ourAreaName(k), await measurePage(page, engineFrames(page)));
    }
    await page.close();
  } });
  for (const n of LIGHT_COUNTS) {
    steps.push({ name: ourLightsName(n), run: async () => {
      const page = await openOurs(browser, server, `?bench-lights=${n}`);
      await sleep(SETTLE_MS);
      record(ourLightsName(n), await measurePage(page, engineFrames(page)));
      await page.close();
    } });
  }
  for (const n of LIGHT_COUNTS) {
    for (const limit of [10, 20]) {
      steps.push({ name: peerName(n, limit), run: async () => {
        const page = await openPeer(browser, peerServer, `area0.html?lights=${n}${limit === 10 ? '' : `&maxLights=${limit}`}`);
        const m = await measurePage(page, peerFrames(page));
        m.visibleLights = await page.evaluate(() => window.peer.visibleLights);
        record(peerName(n, limit), m);
        await page.close();
      } });
    }
  }
  steps.push({ name: EMPTY, run: async () => {
    const page = await openPeer(browser, peerServer, 'empty.html');
    record(EMPTY, await measurePage(page, peerFrames(page)));
    await page.close();
  } });
  return steps;
}

// ---- the shell and the native engine ---------------------------------------------------------

const REGION_WATCH = join(repoRoot, 'build', 'native', 'tests', 'shell', 'x11_region_watch');
const SPLASH_COLOUR = [4, 9, 10];
const isSplash = (mean) => mean.every((c, i) => Math.abs(c - SPLASH_COLOUR[i]) <= 3);

// From the changes of a box that the splash screen covers in its own colour: the time from the
// end of the splash's two seconds (its first sight + SPLASH_MS) to the first other picture there.
function shellStartUp(changes) {
  const shown = changes.findIndex((c) => isSplash(c.mean));
  if (shown <= 0) return NaN;  // not seen, or already on when the watch began
  const scene = changes.slice(shown).find((c) => !isSplash(c.mean));
  return scene ? scene.at - changes[shown].at - SPLASH_MS : NaN;
}

async function shellRound(round) {
  const session = await ShellSession.start({ orvanta: join(repoRoot, 'build', 'native', 'shell', 'orvanta'),
                                             args: ['--log-fps'], artifacts: join(repoRoot, 'build', 'bench') });
  try {
    // A box of ground that no light reaches in area 0, clear of the splash screen's logo.
    const watch = session.watchRegion(REGION_WATCH, { x0: 880, y0: 560, x1: 920, y1: 600 }, 60000);
    await session.waitForScene();
    await sleep(500);
    watch.stop();
    startUps.shell.push(shellStartUp(watch.changes));
    session.click(1080, 250);  // the game area takes the keys once clicked; nothing there to drag
    for (const k of rotated([...Array(AREAS).keys()], round)) {
      session.press(String(k + 1));
      await sleep(SETTLE_MS);
      const from = session.stdoutLines().length;
      await sleep(SECONDS * 1000 + 500);
      const lines = session.stdoutLines().slice(from).map(readFrameRateLine).filter(Boolean);
      noteLoad();
      record(`shell: area ${k}`, { fps: median(lines.map((l) => l.fps)), frameMs: median(lines.map((l) => l.frameMs)) });
    }
  } finally {
    await session.close();
  }
}

// Native ms per frame of each area, GPU finished, from orvanta-frame-breakdown's table.
function nativeRound() {
  const out = execFileSync(join(repoRoot, 'build', 'native', 'bench', 'orvanta-frame-breakdown'), ['9'],
                           { encoding: 'utf8', maxBuffer: 16 << 20, stdio: ['ignore', 'pipe', 'inherit'] });
  const row = out.split('\n').find((l) => l.includes('whole frame, GPU finished'));
  const ms = row ? row.trim().split(/\s+/).slice(-AREAS).map(Number) : [];
  noteLoad();
  ms.forEach((v, k) => record(`native: area ${k}`, { fps: 1000 / v, frameMs: v }));
}

// ---- the run ------------------------------------------------------------------------------------

noteLoad();
const server = await startServer();
const peerServer = await startPeerServer(repoRoot);
const shellMissing = missingTools(['Xvfb', 'xdotool', 'xwininfo', 'import']);
try {
  for (let round = 0; round < ROUNDS; round++) {
    const browser = await launchBrowser();
    try {
      for (const step of rotated(browserConfigurations(browser, server, peerServer), round)) {
        process.stderr.write(`round ${round + 1}/${ROUNDS}: ${step.name}\n`);
        await step.run(round);
      }
    } finally {
      await browser.close();
    }
    if (!shellMissing.length) {
      process.stderr.write(`round ${round + 1}/${ROUNDS}: the shell\n`);
      await shellRound(round);
    }
    process.stderr.write(`round ${round + 1}/${ROUNDS}: native\n`);
    nativeRound();
  }
} finally {
  await peerServer.stop();
  server.stop();
}

// ---- the report ---------------------------------------------------------------------------------

const summary = {};
for (const [name, list] of results) {
  summary[name] = {};
  for (const key of Object.keys(list[0])) summary[name][key] = median(list.map((m) => m[key]));
}
const fmt = (v, digits = 1) => (Number.isFinite(v) ? v.toFixed(digits) : 'n/a');
const cpuModel = (() => {
  try {
    return /Model name:\s*(.*)/.exec(execFileSync('lscpu', [], { encoding: 'utf8' }))[1].trim();
  } catch {
    return cpus()[0]?.model ?? 'unknown';
  }
})();

console.log(`side by side, headless Chromium at ${VIEW.width} x ${VIEW.height}: medians of ${ROUNDS} round(s) of ${SECONDS} s each`);
console.log(`${'configuration'.padEnd(36)} ${'rAF fps'.padStart(8)} ${'drawn fps'.padStart(10)} ${'CPU ms/frame'.padStart(13)}`);
const browserNames = [...Array(AREAS).keys()].map(ourAreaName).concat(LIGHT_COUNTS.map(ourLightsName),
  LIGHT_COUNTS.flatMap((n) => [peerName(n, 10), peerName(n, 20)]), [EMPTY]);
for (const name of browserNames) {
  const s = summary[name];
  if (!s) continue;
  const shown = s.visibleLights !== undefined ? `  (${s.visibleLights} lights drawn)` : '';
  console.log(`${name.padEnd(36)} ${fmt(s.fps).padStart(8)} ${fmt(s.drawnFps).padStart(10)} ${fmt(s.cpuMsPerFrame).padStart(13)}${shown}`);
}

console.log('\nours / peer (frames drawn a second; CPU ms per frame: peer / ours)');
const ratio = (ours, peer) => (summary[ours] && summary[peer] ? summary[ours].drawnFps / summary[peer].drawnFps : NaN);
const cpuRatio = (ours, peer) => (summary[ours] && summary[peer] ? summary[peer].cpuMsPerFrame / summary[ours].cpuMsPerFrame : NaN);
const targets = [];
for (const n of LIGHT_COUNTS) {
  for (const limit of [10, 20]) {
    const r = ratio(ourLightsName(n), peerName(n, limit));
    console.log(`  ${`${n} lights, peer limit ${limit}`.padEnd(34)} ${fmt(r, 2).padStart(6)}x   CPU ${fmt(cpuRatio(ourLightsName(n), peerName(n, limit)), 2)}x`);
  }
}
targets.push({ what: 'ours >= 3x the peer at 3 lights (default limit)', ratio: ratio(ourLightsName(3), peerName(3, 10)), need: 3 });
for (const n of [10, 20]) {
  for (const limit of [10, 20]) {
    targets.push({ what: `ours >= 2x the peer at ${n} lights (limit ${limit})`, ratio: ratio(ourLightsName(n), peerName(n, limit)), need: 2 });
  }
}
for (let k = 0; k < AREAS; k++) {
  const r = ratio(ourAreaName(k), peerName(3, 10));
  console.log(`  ${`area ${k} / peer at 3 lights`.padEnd(34)} ${fmt(r, 2).padStart(6)}x`);
  targets.push({ what: `area ${k} >= 2x the peer at area 0's 3 lights`, ratio: r, need: 2 });
}

if (Object.keys(summary).some((n) => n.startsWith('shell') || n.startsWith('native'))) {
  console.log(`\n${'area'.padEnd(6)} ${'shell fps'.padStart(10)} ${'shell frame ms'.padStart(15)} ${'native fps'.padStart(11)} ${'native ms'.padStart(10)}`);
  for (let k = 0; k < AREAS; k++) {
    const sh = summary[`shell: area ${k}`], na = summary[`native: area ${k}`];
    console.log(`${String(k).padEnd(6)} ${fmt(sh?.fps).padStart(10)} ${fmt(sh?.frameMs).padStart(15)} ${fmt(na?.fps).padStart(11)} ${fmt(na?.frameMs).padStart(10)}`);
    if (sh) targets.push({ what: `the shell at 60 fps in area ${k}`, ratio: sh.fps / 60, need: 1 });
  }
}
if (shellMissing.length) console.log(`(the shell's part needs ${shellMissing.join(', ')})`);

const pageWaited = median(startUps.page.map((s) => s.waited));
const pageIssued = median(startUps.page.map((s) => s.issued));
const pageShown = median(startUps.page.map((s) => s.shown));
const shellStart = median(startUps.shell);
console.log(`\nstart-up, from the end of the splash's ${SPLASH_MS} ms to the scene's first frame (median):`);
console.log(`  headless Chromium: ${fmt(pageIssued, 0)} ms to the frame issued, ${fmt(pageShown, 0)} ms to the next frame's start ` +
            `(${startUps.page.length} loads; of these ${fmt(pageWaited, 0)} ms until the frame that loads the scene began)`);
console.log(`  shell: ${fmt(shellStart, 0)} ms to the first picture of the scene in the window (${startUps.shell.filter(Number.isFinite).length} starts)`);
targets.push({ what: 'first frame within 300 ms after the splash (page, shown)', ratio: 300 / pageShown, need: 1 });
if (Number.isFinite(shellStart)) targets.push({ what: 'first frame within 300 ms after the splash (shell)', ratio: 300 / shellStart, need: 1 });

console.log('\ntargets:');
for (const t of targets) {
  const held = t.ratio >= t.need;
  const by = held ? '' : `, missed by ${fmt((1 - t.ratio / t.need) * 100, 0)} %`;
  console.log(`  ${held ? 'holds ' : 'misses'} ${t.what} (${fmt(t.ratio, 2)} of ${t.need}${by})`);
}
console.log(`\nmachine: ${cpuModel}, ${cpus().length} cores; load average (1 min) ${fmt(Math.min(...loads))} to ${fmt(Math.max(...loads))} during the run`);

mkdirSync(join(repoRoot, 'build', 'bench'), { recursive: true });
writeFileSync(join(repoRoot, 'build', 'bench', 'side_by_side.json'), JSON.stringify({
  seconds: SECONDS, rounds: ROUNDS, summary, raw: Object.fromEntries(results), startUps, targets, cpuModel,
  cores: cpus().length, loadAverage: { min: Math.min(...loads), max: Math.max(...loads) },
}, null, 1));

// The README's chart of this run (docs/pictures/side_by_side.svg).
const chart = join(repoRoot, 'docs', 'pictures', 'side_by_side.svg');
writeFileSync(chart, sideBySideSvg({ seconds: SECONDS, rounds: ROUNDS, summary }));
console.log(`chart: ${chart}`);
