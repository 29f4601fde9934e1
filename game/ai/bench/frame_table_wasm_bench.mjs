// Cost of measuring frame tables in the WebAssembly build under Node (not a test: prints
// figures): every fighter's table measured afresh (every measured key on block and on hit), past
// the engine's per-page cache, and the page's cached path once.
//   node game/ai/bench/frame_table_wasm_bench.mjs
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../../../tests/support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();

const ROSTER = JSON.parse(engine.rosterJson()).length;

function time(label, repeats, body) {
  body();  // warm up
  const t0 = process.hrtime.bigint();
  const cpu0 = process.cpuUsage();
  for (let i = 0; i < repeats; i++) body();
  const cpu = process.cpuUsage(cpu0);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6 / repeats;
  // CPU time as well: on a shared machine the wall clock includes waiting for a core.
  console.log(`${label}: ${ms.toFixed(1)} ms wall, ${((cpu.user + cpu.system) / 1000 / repeats).toFixed(1)} ms CPU`);
}

time('wasm frame table, one character (Thales)', 5, () => engine.frameTableFresh(0));
time(`wasm frame tables, whole roster (${ROSTER} fighters)`, 3, () => {
  for (let c = 0; c < ROSTER; c++) engine.frameTableFresh(c);
});
// The page's cached path: the first request of each table builds it.
const t0 = process.hrtime.bigint();
for (let c = 0; c < ROSTER; c++) engine.frameTable(c);
console.log(`wasm frameTable() first requests, whole roster: ${(Number(process.hrtime.bigint() - t0) / 1e6).toFixed(1)} ms`);
