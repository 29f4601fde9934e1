// CPU cost of one busy effects frame (game/stages/effects_busy.h) in the WebAssembly build under
// Node (not a test: prints figures).
//   ZORV_ENGINE_JS=build/wasm/game/engine.js node game/stages/bench/effects_wasm_bench.mjs
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { ROOT } from '../../../tests/support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
const FRAMES = 1200;
// CPU time beside the wall clock: on a shared machine the wall clock also counts the time other
// processes held the core (the CPU figure includes the 240 warm-up frames of each run).
const runs = [0, 1, 2].map(() => {
  const cpu = process.cpuUsage();
  const r = engine.effectsBenchFrame(FRAMES);
  const used = process.cpuUsage(cpu);
  return { ...r, cpu: (used.user + used.system) / 1000 / (FRAMES + 240) };
});
const best = runs.reduce((a, b) => (b.ms < a.ms ? b : a));
const cpu = Math.min(...runs.map((r) => r.cpu));
console.log(`effects busy frame (wasm): ${best.ms.toFixed(3)} ms per frame wall, ${cpu.toFixed(3)} ms CPU (best of 3 x ${FRAMES}); ` +
  `${best.records.toFixed(0)} records, ${best.particles} particles, ${best.surface} surface particles; ` +
  `peak ${best.peakParticles} particles, ${best.peakRecords} records; load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
