// The edited scene kept by the shell, as a person uses it under a private Xvfb display: the key I
// opens the light inspector, its keys take the blue out of area 0's first light and Enter saves;
// the shell writes the scene to Scene_Orvanta.saved.scene in its data folder. Started again with
// --scene on that file, the shell shows the edited picture; started with --scene on a damaged
// file, it shows the built-in scene.
// Usage: node scene.test.mjs   (ORVANTA_SHELL; ORVANTA_SHELL_OUTPUT: screenshots of the run). Exit
// status 77 (skipped) without Xvfb, xdotool or ImageMagick.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { repoRoot } from '../browser/harness.mjs';
import { meanDifferenceIn } from '../browser/screenshots.mjs';
import { missingTools, ShellSession, SKIP } from './x_session.mjs';

const missing = missingTools(['Xvfb', 'xdotool', 'xwininfo', 'import']);
if (missing.length) {
  console.log(`SKIP: not installed: ${missing.join(', ')}`);
  process.exit(SKIP);
}

const ORVANTA = process.env.ORVANTA_SHELL ?? join(repoRoot, 'build', 'native', 'shell', 'orvanta');
const OUTPUT = join(process.env.ORVANTA_SHELL_OUTPUT ?? join(repoRoot, 'build', 'shell-tests'), 'scene');
const W = 1280, H = 720;
// Area 0's lights, which hold still, left of the inspector's panel (top right). A light without
// its blue changes this box by a mean of about 2 of 255 per channel; the same picture twice by
// well under 0.5.
const LIT = { x0: 400, x1: 880, y0: 180, y1: 640 };
mkdirSync(OUTPUT, { recursive: true });

let session;
after(async () => {
  await session?.close();
});

async function started(args) {
  await session?.close();
  session = await ShellSession.start({ orvanta: ORVANTA, args, artifacts: OUTPUT });
  await session.waitForScene();
  await sleep(1500);  // past the first frames
  return session;
}

async function settledShot(name) {
  await sleep(500);
  const shot = session.shot();
  session.save(shot, name);
  return shot;
}

// A shot once two in a row agree in their lit part (the closed inspector gone from a window that
// a busy machine updates late), looked for over up to 20 s; the last shot taken when none do.
async function steadyShot(name) {
  let shot = await settledShot(name);
  for (const end = Date.now() + 20000; Date.now() < end;) {
    const next = await settledShot(name);
    if (meanDifferenceIn(next, shot, LIT) < 0.2) return next;
    shot = next;
  }
  return shot;
}

// A shot whose lit part is within `tolerance` of `reference`'s, looked for over up to 20 s (a busy
// machine shows the window's frames late); the last shot taken when none is.
async function shotLike(reference, tolerance, name) {
  let shot = await settledShot(name);
  for (const end = Date.now() + 20000; meanDifferenceIn(shot, reference, LIT) >= tolerance && Date.now() < end;)
    shot = await settledShot(name);
  return shot;
}

test('a scene saved from the inspector goes to the data folder, and --scene shows it again', async () => {
  await started([]);
  const builtIn = await settledShot('built-in');
  session.click(W / 2, H - 200);  // the game area takes the keys
  session.press('i');
  for (let i = 0; i < 3; ++i) session.press('Down');
  for (let i = 0; i < 17; ++i) session.press('minus');
  session.press('Return');
  const saved = join(session.env.XDG_DATA_HOME, 'com.quarvell.orvanta', 'Scene_Orvanta.saved.scene');
  for (const end = Date.now() + 30000; !existsSync(saved) && Date.now() < end;) await sleep(100);
  assert.ok(existsSync(saved), `the shell wrote ${saved}; its stderr:\n${session.stderr}`);
  const kept = join(OUTPUT, 'Scene_Orvanta.saved.scene');
  copyFileSync(saved, kept);
  assert.match(readFileSync(kept, 'utf8'), /"format": "orvanta\.scene"/);
  await settledShot('saved');  // the panel says where the shell saved it
  session.press('i');
  const edited = await steadyShot('edited');
  assert.ok(meanDifferenceIn(edited, builtIn, LIT) > 1, 'the edit shows');

  await started(['--scene', kept]);
  const reloaded = await shotLike(edited, 0.5, 'reloaded');
  const difference = meanDifferenceIn(reloaded, edited, LIT);
  assert.ok(difference < 0.5, `the saved scene looks as edited: mean difference ${difference.toFixed(2)}`);

  const damaged = join(OUTPUT, 'damaged.scene');
  writeFileSync(damaged, '{"format": "orvanta.scene", "version": 1, "name": "x", "nodes": [{"name": 5}]}');
  await started(['--scene', damaged]);
  const refused = await shotLike(builtIn, 0.5, 'damaged');
  const fromBuiltIn = meanDifferenceIn(refused, builtIn, LIT);
  assert.ok(fromBuiltIn < 0.5, `a damaged scene gives way to the built-in one: mean difference ${fromBuiltIn.toFixed(2)}`);
});
