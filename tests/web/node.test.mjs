// The web engine in node, without a browser: the cheap check. The same route, seed and frame
// count give a screenshot byte for byte equal to the native engine's, and the command line is
// read as on the desktop (a 32-bit target once rejected every --seed).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { buildDir, missing, route, runNative, runWasm, tempDir, webDir } from './support.mjs';

const skip = missing() || false;
const game = path.join(webDir, 'game');

test('the route gives the native screenshot byte for byte', { skip }, async () => {
  const dir = tempDir('node');
  const native = path.join(dir, 'native.png');
  const frames = '300';   // the player has walked into the mill
  const common = ['--headless', '--mute', '--seed', '1000', '--frames', frames];
  const n = runNative([...common, '--input', route, '--screenshot', native, path.join(buildDir, 'main')], dir);
  assert.equal(n.status, 0, n.stderr);
  const w = await runWasm([...common, '--input', '/route.txt', '--screenshot', '/shot.png', '/game'], game,
                          { '/route.txt': route });
  assert.equal(w.status, 0, w.stderr);
  assert.doesNotMatch(w.stdout, /"box"/, 'a box was shown');
  const wasmShot = Buffer.from(w.FS.readFile('/shot.png'));
  fs.writeFileSync(path.join(dir, 'wasm.png'), wasmShot);
  assert.ok(wasmShot.equals(fs.readFileSync(native)), `screenshots differ: ${dir}/native.png and wasm.png`);
});

test('numbers on the command line are 64-bit wide on a 32-bit target', { skip }, async () => {
  const cases = [
    { seed: '5', status: 0 },
    { seed: '4294967295', status: 0 },
    { seed: '4294967296', status: 2 },
    { seed: '-1', status: 2 },
  ];
  for (const c of cases) {
    const r = await runWasm(['--headless', '--mute', '--frames', '2', '--seed', c.seed, '/game'], game);
    assert.equal(r.status, c.status, `--seed ${c.seed}: ${r.stderr}`);
  }
});

test('a muted run opens its silent sound output without threads', { skip }, async () => {
  // The box "Can't initialize digital sound system" would be printed as a box line.
  const r = await runWasm(['--headless', '--mute', '--frames', '30', '--dump-state', '-', '/game'], game);
  assert.equal(r.status, 0, r.stderr);
  assert.doesNotMatch(r.stdout, /"box"/);
  assert.doesNotMatch(r.stderr, /sound output/);
  assert.match(r.stdout, /"StreamHandle": [1-9]/, 'the map music did not open');
});
