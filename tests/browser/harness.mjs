// Test support for the browser tests: the loopback server (ORVANTA_SERVE, default
// build/native/tools/orvanta-serve) on a free port, and Debian's chromium driven by
// playwright-core, headless with software WebGL, a fresh profile per browser.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const buildDir = process.env.ORVANTA_BROWSER_OUTPUT ?? join(repoRoot, 'build', 'browser-tests');

function freePort() {
  return new Promise((resolvePort, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolvePort(port));
    });
    s.on('error', reject);
  });
}

// Starts the loopback server; resolves to {base, stop()}.
export async function startServer() {
  const binary = process.env.ORVANTA_SERVE ?? join(repoRoot, 'build', 'native', 'tools', 'orvanta-serve');
  const port = await freePort();
  const server = spawn(binary, [], { env: { ...process.env, PORT: String(port) }, stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((ready, reject) => {
    const timer = setTimeout(() => reject(new Error(`${binary} did not start`)), 10000);
    server.stdout.on('data', (d) => {
      if (String(d).includes('serving')) {
        clearTimeout(timer);
        ready();
      }
    });
    server.on('error', (err) => {
      clearTimeout(timer);
      reject(err);
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${binary} exited with ${code}`));
    });
  });
  return { base: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

// Debian's chromium, found on PATH.
function findChromium() {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      try {
        accessSync(p, constants.X_OK);
        return p;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('chromium is not on PATH');
}

// A headless chromium with its own profile; `extraArgs` e.g. ['--disable-webgl2'].
export async function launchBrowser(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'orvanta-chromium-'));
  const args = [
    '--enable-unsafe-swiftshader',
    '--disable-gpu-sandbox',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    ...extraArgs,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args,
    viewport: { width: 1200, height: 900 },
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page and records what it writes to the console and what escapes as page errors.
export async function openPage(context, url, { route } = {}) {
  const page = await context.newPage();
  const errors = [];
  const pageErrors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  if (route) await route(page);
  await page.goto(url);
  return { page, errors, pageErrors };
}

// The engine module "cc" as the page has it, kept in window.__orvantaCc for the checks below.
export async function holdEngineModule(page) {
  await page.evaluate(() => System.import('cc').then((cc) => { window.__orvantaCc = cc; }));
}

// {state, frames, scene} as "cc" reports them.
export function engineState(page) {
  return page.evaluate(() => {
    const cc = window.__orvantaCc;
    return { state: cc.game.state, frames: cc.game.totalFrames, scene: cc.director.getScene()?.name ?? null };
  });
}

// Waits, frame by frame, until the engine is in one of `states` or has failed.
export async function waitForState(page, states, timeout = 15000) {
  await page.waitForFunction(
    (wanted) => wanted.includes(window.__orvantaCc.game.state) || window.__orvantaCc.game.state === 'failed',
    states,
    { timeout, polling: 'raf' },
  );
  return engineState(page);
}

// Takes the demonstration's moving behaviours (DemoBehaviourA, DemoBehaviourB) off every node of
// a stored scene, so that it draws as stored however long it has run.
export function holdStill(scene) {
  const visit = (node) => {
    if (node.components) node.components = node.components.filter((c) => !/^DemoBehaviour[AB]$/.test(c.__type__));
    (node.children ?? []).forEach(visit);
  };
  scene.nodes.forEach(visit);
}

// Opens the page with the stored scene held still (holdStill), through the same route as the
// page's own fetch of the scene's pack.
export function openHeldStill(context, url) {
  return openPage(context, url, {
    route: (p) =>
      p.route('**/assets/main/import/**', async (r) => {
        const pack = await (await r.fetch()).json();
        holdStill(pack.assets.find((a) => a.type === 'cc.SceneAsset').data);
        await r.fulfill({ contentType: 'application/json', body: JSON.stringify(pack) });
      }),
  });
}

// One server and one browser for a whole test file, started before its first test and stopped
// after its last; the returned object's `server` and `browser` are set once `before` has run.
export function useServerAndBrowser() {
  const shared = { server: undefined, browser: undefined };
  before(async () => {
    mkdirSync(buildDir, { recursive: true });
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.stop();
  });
  return shared;
}
