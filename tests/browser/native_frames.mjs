// Native images of the demonstration for the browser and shell tests, rendered at test time by
// orvanta-frame (ORVANTA_FRAME, default build/native/tools/frame/orvanta-frame) from the built
// front end (ORVANTA_WEB_MOBILE, default web-mobile/): the lit world as the native engine draws
// it after three frames, at any window size, in any area or with the stored camera, with any of the
// lighting switches off, or as the light-budget view. The on-screen controls are left out and the moving obstacles and lights
// held still, so a test compares the world clear of the panels and of what moves. Rendered at
// test time, they follow the scene's content as it changes; tools/frame/frame_tool_test.cpp holds
// the renderer itself to its committed images.
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { repoRoot } from './harness.mjs';
import { readImage } from './screenshots.mjs';

const run = promisify(execFile);
const frameTool = () => process.env.ORVANTA_FRAME ?? join(repoRoot, 'build', 'native', 'tools', 'frame', 'orvanta-frame');
const webMobile = () => process.env.ORVANTA_WEB_MOBILE ?? join(repoRoot, 'web-mobile');

// Each of `views` ({width, height, area (omitted: the stored camera), off: ['lighting', 'ambient',
// 'normals', 'shadows'], budget: true for the light-budget view}) as an image, rendered side by
// side into `dir` (kept there as PNG files).
export async function nativeFrames(views, dir) {
  mkdirSync(dir, { recursive: true });
  return Promise.all(views.map(async (v) => {
    const off = v.off ?? [];
    const name = `native-${v.width}x${v.height}-${v.area === undefined ? 'start' : `area${v.area}`}` +
                 off.map((s) => `-no-${s}`).join('') + (v.budget ? '-budget' : '') + '.png';
    const out = join(dir, name);
    const args = ['--web-mobile', webMobile(), '--size', `${v.width}x${v.height}`, '--frames', '3',
                  '--controls', 'off', '--behaviours', 'off', '--out', out];
    if (v.area !== undefined) args.push('--area', String(v.area));
    for (const s of off) args.push(`--${s}`, 'off');
    if (v.budget) args.push('--budget', 'on');
    // ORVANTA_NATIVE_LAUNCHER: a command that runs the tool ("|" between its words; the sanitizer
    // build preloads its runtime and Mesa's driver so), set by ctest where the build has one.
    const launcher = (process.env.ORVANTA_NATIVE_LAUNCHER ?? '').split('|').filter(Boolean);
    const [command, ...rest] = [...launcher, frameTool(), ...args];
    await run(command, rest, { timeout: 120000 });
    return readImage(readFileSync(out));
  }));
}
