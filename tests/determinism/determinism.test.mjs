// The same scripted matches run natively and in the WebAssembly build must pass through
// bit-identical states (checksums of every 30th step).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';
import { makeScript, runWasm, SCRIPTS } from './scripts.mjs';

const NATIVE = process.env.ZORV_REPLAY || join(ROOT, 'build/native/tests/replay_script');

for (const plan of SCRIPTS) {
  test(`native and WebAssembly agree: ${plan.name}`, async () => {
    const dir = mkdtempSync(join(tmpdir(), 'zorv-det-'));
    try {
      const script = makeScript(plan);
      const file = join(dir, `${plan.name}.txt`);
      writeFileSync(file, script);
      const native = execFileSync(NATIVE, [file], { encoding: 'utf8' }).trim().split('\n');
      const wasm = await runWasm(script);
      assert.equal(native.length, Math.floor(plan.steps / 30));
      const firstDiff = native.findIndex((line, i) => line !== wasm[i]);
      assert.equal(firstDiff, -1, `first divergence at ${native[firstDiff]} vs ${wasm[firstDiff]}`);
      // The run must not be trivially constant: the state changes along the script.
      assert.ok(new Set(native.map((l) => l.split(' ')[1])).size > native.length / 2);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
}

test('native and WebAssembly measure identical frame tables', async () => {
  const { createRequire } = await import('node:module');
  const require = createRequire(import.meta.url);
  const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
  for (const char of [0, 5, 11]) {
    const native = execFileSync(NATIVE, ['--frame-table', String(char)], { encoding: 'utf8' }).trim();
    const wasm = engine.frameTableFresh(char);
    assert.ok(JSON.parse(native).length >= 15, `table of ${char}`);
    assert.equal(wasm, native, `table of fighter ${char}`);
  }
});

test('the WebAssembly skirt solves constraints in pairs exactly as one by one', async () => {
  const { createRequire } = await import('node:module');
  const require = createRequire(import.meta.url);
  const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
  for (const quality of [1, 2]) {
    const paired = engine.fightersClothWalk(quality, 240, true);
    assert.match(paired, /^[0-9a-f]{16}$/);
    assert.equal(paired, engine.fightersClothWalk(quality, 240, false), `cloth quality ${quality}`);
  }
  // The fingerprint does see the skirt move: a shorter walk ends elsewhere.
  assert.notEqual(engine.fightersClothWalk(2, 239, true), engine.fightersClothWalk(2, 240, true));
});
