// Cost of one simulation step in the WebAssembly build under Node (not a test: prints figures).
//   node tests/determinism/bench_step.mjs
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();

function measure(label, steps, body) {
  const sim = new engine.Sim(7);
  sim.setGameField('cinematics', 'false');
  sim.start('local', 6, 2, 4, 5);
  for (let i = 0; i < 2000; i++) body(sim, i); // warm up
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < steps; i++) body(sim, i);
  const ns = Number(process.hrtime.bigint() - t0) / steps;
  console.log(`${label}: ${ns.toFixed(0)} ns/step`);
  sim.delete();
}

const N = 200000;
measure('wasm step (neutral inputs, fight phase)', N, (sim) => {
  sim.step();
  if (sim.drainEvents()) { /* round ends restart the flow */ }
});
measure('wasm step with two input records through the bindings', N, (sim, i) => {
  const x = (i >> 5) & 1 ? 1 : -1;
  sim.setInput(0, x, 0, 0, false, false, false, i % 17 === 0 ? 'lp' : '');
  sim.setInput(1, -x, 0, 0, false, (i & 64) !== 0, false, '');
  sim.step();
  sim.drainEvents();
});
