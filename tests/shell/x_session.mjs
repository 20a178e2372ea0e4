// Test support for the shell used as a person uses it: a private Xvfb display (Xvfb picks a free
// display number itself), a fresh home, the shell started on it, real pointer and key events
// through xdotool (the XTEST extension: the events reach GTK as a person's would), and
// screenshots of the window through ImageMagick's import, read as the browser tests read theirs
// (tests/browser/screenshots.mjs). Every wait is bounded; what a session starts it ends, by
// process id, on close().
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { encodePng } from '../../tools/pack/png.mjs';
import { rgbaImage } from '../browser/screenshots.mjs';

// The exit status that ctest reports as a skipped test.
export const SKIP = 77;

// The tools of `names` that are not on PATH.
export function missingTools(names) {
  return names.filter((name) => {
    try {
      execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
      return false;
    } catch {
      return true;
    }
  });
}

// An image of raw RGB bytes, as tests/browser/screenshots.mjs reads images.
function rgbImage(width, height, rgb) {
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
  }
  return rgbaImage(width, height, rgba);
}

// The share of an image's pixels for which `test(r, g, b)` holds.
export function shareOf(image, test) {
  let n = 0;
  for (let i = 0; i < image.rgba.length; i += 4) if (test(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2])) n++;
  return n / (image.width * image.height);
}

// How many distinct colours every 7th pixel of an image shows.
function colourCount(image) {
  const seen = new Set();
  for (let i = 0; i < image.rgba.length; i += 28) seen.add((image.rgba[i] << 16) | (image.rgba[i + 1] << 8) | image.rgba[i + 2]);
  return seen.size;
}

// Whether any process of the group `pgid` is still there.
function groupAlive(pgid) {
  try {
    process.kill(-pgid, 0);
    return true;
  } catch (e) {
    return e.code !== 'ESRCH';
  }
}

export class ShellSession {
  // Starts Xvfb and the shell (`orvanta` with `args`) on it, and waits for the shell's window.
  // `artifacts`: a folder for the screenshots that save() writes.
  static async start({ orvanta, args = [], artifacts }) {
    const session = new ShellSession(artifacts);
    try {
      await session.#startDisplay();
      session.#startShell(orvanta, args);
      await session.#findWindow();
    } catch (err) {
      await session.close();
      throw err;
    }
    return session;
  }

  constructor(artifacts) {
    this.artifacts = artifacts;
    this.work = mkdtempSync(join(tmpdir(), 'orvanta-shell-session-'));
    this.processes = [];  // newest last; ended newest first
    this.groups = [];     // process groups of the shells started, ended whole
    this.stdout = '';
    this.stderr = '';
  }

  // Lines that the shell wrote to its standard output so far.
  stdoutLines() {
    return this.stdout.split('\n').filter((l) => l.length > 0);
  }

  async #startDisplay() {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    this.processes.push(xvfb);
    let log = '';
    xvfb.stderr.on('data', (d) => { log += d; });
    const display = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`Xvfb did not start: ${log}`)), 10000);
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(text.trim());
        }
      });
      xvfb.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`Xvfb exited with ${code}: ${log}`));
      });
    });
    // A fresh home: the shell's per-user folders and WebKit's website data land in the work folder;
    // no session or accessibility bus of the developer's desktop.
    const home = join(this.work, 'home');
    const runtime = join(this.work, 'runtime');
    mkdirSync(home, { recursive: true });
    mkdirSync(runtime, { recursive: true });
    chmodSync(runtime, 0o700);
    this.env = { ...process.env, DISPLAY: `:${display}`, HOME: home, XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache'), XDG_RUNTIME_DIR: runtime,
      NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11', LC_ALL: 'C.UTF-8' };
    delete this.env.DBUS_SESSION_BUS_ADDRESS;
    delete this.env.WAYLAND_DISPLAY;
  }

  #startShell(orvanta, args) {
    // A group of its own: the shell's web processes are in it too, and go with it at the end.
    const shell = spawn(orvanta, args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    this.processes.push(shell);
    this.groups.push(shell.pid);
    this.shell = shell;
    shell.stdout.on('data', (d) => { this.stdout += d; });
    shell.stderr.on('data', (d) => { this.stderr += d; });
    this.exited = new Promise((resolve) => shell.on('exit', (code, signal) => resolve({ code, signal })));
  }

  // Runs an X tool on the session's display; its standard output as text.
  x(tool, args) {
    return execFileSync(tool, args, { env: this.env, encoding: 'utf8', timeout: 30000 });
  }

  async #findWindow() {
    // GTK also maps nothing for its hidden leader window; the visible one is ours. A window that
    // goes away while the search looks at it (BadWindow) ends that search: it is made again.
    let found;
    for (let attempt = 1; !found; attempt++) {
      try {
        found = this.x('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^orvanta']).trim().split('\n');
      } catch (err) {
        if (attempt >= 5 || !String(err.stderr ?? '').includes('BadWindow')) throw err;
        await sleep(200);
      }
    }
    if (!found[0]) throw new Error(`no window appeared; stderr:\n${this.stderr}`);
    this.window = found[0];
  }

  // fn() on the window; when the window found has gone (a busy machine can show GTK's first X window
  // of the shell before the one it keeps), the shell's window is looked for again, up to twice.
  #onWindow(fn) {
    for (let attempt = 1; ; attempt++) {
      try {
        return fn();
      } catch (err) {
        const gone = /BadDrawable|BadWindow|No such window/.test(`${err.message}\n${err.stderr ?? ''}`);
        if (!gone || attempt > 2) throw err;
        let found = [];
        try {
          found = this.x('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^orvanta']).trim().split('\n');
        } catch {
          // none within the tool's time: said below
        }
        if (!found[0] || found[0] === this.window) {
          throw new Error(`the shell's window ${this.window} went away and no other showed (${err.message.trim()}); ` +
                          `the shell's stderr ends:\n${this.stderr.slice(-3000)}`);
        }
        this.window = found[0];
      }
    }
  }

  // {width, height} of the window's inside.
  size() {
    return this.#onWindow(() => {
      const info = this.x('xwininfo', ['-id', this.window]);
      return { width: Number(/Width: (\d+)/.exec(info)[1]), height: Number(/Height: (\d+)/.exec(info)[1]) };
    });
  }

  // The window as the screen shows it now.
  shot() {
    return this.#onWindow(() => {
      const { width, height } = this.size();
      const rgb = execFileSync('import', ['-window', this.window, '-depth', '8', 'rgb:-'],
        { env: this.env, maxBuffer: 64 << 20, timeout: 30000 });
      if (rgb.length !== width * height * 3) throw new Error(`import gave ${rgb.length} bytes for ${width}x${height}`);
      return rgbImage(width, height, rgb);
    });
  }

  // Writes `image` as ARTIFACTS/NAME.png, for a person to look at.
  save(image, name) {
    mkdirSync(this.artifacts, { recursive: true });
    writeFileSync(join(this.artifacts, `${name}.png`), encodePng(image.width, image.height, image.rgba));
  }

  // Waits for the scene: most of the window neither the splash screen's background nor black, the
  // page's grey or the web view's first white, and in many colours (a blank page has a few).
  // Answers the first shot of it.
  async waitForScene(timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    const plain = (r, g, b) => (r === 4 && g === 9 && b === 10) || (r === g && g === b && (r === 0 || r === 51 || r === 255));
    while (Date.now() < end) {
      const image = this.shot();
      if (shareOf(image, (r, g, b) => !plain(r, g, b)) > 0.4 && colourCount(image) > 500) return image;
      await sleep(50);
    }
    throw new Error(`the scene did not show within ${timeoutMs} ms; stderr:\n${this.stderr}`);
  }

  // A click of the primary button at window pixel (x, y), held as briefly as a person holds it.
  click(x, y) {
    this.x('xdotool', ['mousemove', '--window', this.window, String(Math.round(x)), String(Math.round(y)),
                       'sleep', '0.05', 'mousedown', '1', 'sleep', '0.08', 'mouseup', '1']);
  }

  // Presses and releases a key (an X key name: "Right", "6", "d") for the focused window.
  press(key) {
    this.x('xdotool', ['key', key]);
  }

  // Presses the primary button at `from`, moves through `steps` points to `to`, releases there.
  drag(from, to, steps = 10) {
    const args = ['mousemove', '--window', this.window, String(from.x), String(from.y), 'mousedown', '1'];
    for (let i = 1; i <= steps; i++) {
      const x = Math.round(from.x + ((to.x - from.x) * i) / steps), y = Math.round(from.y + ((to.y - from.y) * i) / steps);
      args.push('sleep', '0.03', 'mousemove', '--window', this.window, String(x), String(y));
    }
    args.push('sleep', '0.1', 'mouseup', '1');
    this.x('xdotool', args);
  }

  // Resizes the window's inside and waits until the X server reports the new size.
  async resize(width, height) {
    this.x('xdotool', ['windowsize', this.window, String(width), String(height)]);
    const end = Date.now() + 10000;
    while (Date.now() < end) {
      const s = this.size();
      if (s.width === width && s.height === height) return;
      await sleep(50);
    }
    throw new Error(`the window did not take the size ${width}x${height}: ${JSON.stringify(this.size())}`);
  }

  // Starts `watcher` (x11_region_watch) on a box of the window for up to `ms`: answers
  // {changes, stop()}, where changes fills with {at (ms since the watch began), hash, panel (share
  // of the panels' colour), mean ([r, g, b] of the box)}, one per change of the box's pixels.
  watchRegion(watcher, { x0, y0, x1, y1 }, ms) {
    const watch = spawn(watcher, [this.window, String(x0), String(y0), String(x1 - x0), String(y1 - y0), String(ms)],
                        { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    this.processes.push(watch);
    const changes = [];
    let text = '';
    watch.stdout.on('data', (d) => {
      text += d;
      let end;
      while ((end = text.indexOf('\n')) >= 0) {
        const [at, hash, panel, mean] = text.slice(0, end).split(' ');
        changes.push({ at: Number(at), hash, panel: Number(panel), mean: [0, 2, 4].map((i) => parseInt(mean.slice(i, i + 2), 16)) });
        text = text.slice(end + 1);
      }
    });
    watch.stderr.on('data', (d) => { this.stderr += d; });
    return { changes, stop: () => watch.kill('SIGTERM') };
  }

  // Ends what the session started, newest first, by process id; removes its folder. A shell still
  // running is ended with its whole group (its web processes): the group's id is its own process
  // id, which cannot be taken by another process while the shell is alive and not yet reaped.
  async close() {
    const ended = [];
    for (const p of [...this.processes].reverse()) {
      if (p.exitCode !== null || p.signalCode !== null) continue;
      const gone = new Promise((resolve) => p.once('exit', resolve));
      if (this.groups.includes(p.pid)) {
        process.kill(-p.pid, 'SIGTERM');
        ended.push(p.pid);
      } else {
        p.kill('SIGTERM');
      }
      const timer = setTimeout(() => p.kill('SIGKILL'), 5000);
      await gone;
      clearTimeout(timer);
    }
    // The group's other members keep its id in use while they last: wait for them, a while.
    for (const group of ended) {
      for (const end = Date.now() + 5000; groupAlive(group) && Date.now() < end;) await sleep(50);
    }
    rmSync(this.work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
