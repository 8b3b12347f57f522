// The native programs, headless, as the reference the page is held against. Each run gets a
// data folder of its own, so that nothing it writes (zrvsetup's keys) reaches the run folder.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { readPng } from './png.mjs';

const dataFiles = ['title.raw', 'cube.raw', 'zorvane.kbd'];

export function checkNativeFolder(dir) {
  for (const name of ['zorvane', 'zrvsetup', 'zrvintro', ...dataFiles]) {
    if (!existsSync(path.join(dir, name))) throw new Error(`the native run folder ${dir} has no ${name}`);
  }
}

// Runs `program` with the key script `script` until `until` ('' for its end), and any further
// options; the screen at the end as { width, height, rgba }, and the exit status.
export function runNative(nativeDir, workDir, program, script, until, more = []) {
  const dir = mkdtempSync(path.join(workDir, `${program}-`));
  for (const name of dataFiles) copyFileSync(path.join(nativeDir, name), path.join(dir, name));
  writeFileSync(path.join(dir, 'keys.txt'), script);
  const args = ['--headless', '--input', 'keys.txt', '--screen-out', 'screen.png', '--data-dir', '.'];
  if (until) args.push('--until', until);
  args.push(...more);
  const run = spawnSync(path.resolve(nativeDir, program), args, { cwd: dir, encoding: 'utf8', timeout: 60000 });
  if (run.error) throw new Error(`native ${program}: ${run.error.message}`);
  return { status: run.status, stderr: run.stderr, screen: readPng(path.join(dir, 'screen.png')), dir };
}

// Plays the replay file `replay` with --replay; the screen at the end, and the exit status.
export function replayNative(nativeDir, workDir, replay) {
  const dir = mkdtempSync(path.join(workDir, 'replay-'));
  for (const name of dataFiles) copyFileSync(path.join(nativeDir, name), path.join(dir, name));
  const args = ['--headless', '--replay', replay, '--screen-out', 'screen.png', '--data-dir', '.'];
  const run = spawnSync(path.resolve(nativeDir, 'zorvane'), args, { cwd: dir, encoding: 'utf8', timeout: 60000 });
  if (run.error) throw new Error(`native zorvane --replay: ${run.error.message}`);
  return { status: run.status, stderr: run.stderr, screen: run.status === 0 ? readPng(path.join(dir, 'screen.png')) : null, dir };
}
