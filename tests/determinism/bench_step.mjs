// Cost of one simulation step in the WebAssembly build under Node (not a test: prints figures).
//   node tests/determinism/bench_step.mjs
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();

function measure(label, steps, body, mode = 'local') {
  const sim = new engine.Sim(7);
  sim.setGameField('cinematics', 'false');
  sim.setGameField('difficulty', '2');
  sim.start(mode, 6, 2, 4, 5);
  for (let i = 0; i < 2000; i++) body(sim, i); // warm up
  const t0 = process.hrtime.bigint();
  const c0 = process.cpuUsage();
  for (let i = 0; i < steps; i++) body(sim, i);
  const ns = Number(process.hrtime.bigint() - t0) / steps;
  const cpu = process.cpuUsage(c0);
  const cpuNs = ((cpu.user + cpu.system) * 1000) / steps;
  // On a shared machine the process time is the steadier figure.
  console.log(`${label}: ${ns.toFixed(0)} ns/step (process time ${cpuNs.toFixed(0)} ns/step)`);
  sim.delete();
}

const N = Number(process.env.STEPS || 200000);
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

// The CPU opponent: the same scripted player 1 against player 2 standing still, then against
// the CPU on HARD (its decision runs inside each step). Hit points are topped up so the round
// goes on.
function scriptedPlayer(sim, i) {
  const t = i % 150;
  sim.setInput(0, t < 70 ? 1 : t < 110 ? 0 : -1, 0, 0, false, t >= 70 && t < 90, false, i % 23 === 0 ? 'lp' : '');
  sim.setInput(1, 0, 0, 0, false, false, false, '');
  if (i % 600 === 0) {
    sim.setFighterField(0, 'hp', '1000');
    sim.setFighterField(1, 'hp', '1000');
    sim.setGameField('timer', '5940');
  }
  sim.step();
  sim.drainEvents();
}
measure('wasm step without the CPU (scripted player vs standing player 2)', N, scriptedPlayer, 'local');
measure('wasm step with the CPU on HARD (scripted player vs CPU)', N, scriptedPlayer, 'cpu');

// In-between frames: the two snapshots around each step of the displayed game, and the shift
// and restore around each drawn frame (both fighters walking, so every field group moves).
{
  const sim = new engine.Sim(7);
  sim.display();
  sim.setGameField('cinematics', 'false');
  sim.start('local', 6, 2, 4, 5);
  sim.finishIntro();
  const walk = (i) => {
    const x = (i >> 6) & 1 ? 1 : -1;
    sim.setInput(0, x, 0, 0, false, false, false, '');
    sim.setInput(1, -x, 0, 0, false, false, false, '');
  };
  const time = (label, n, body) => {
    for (let i = 0; i < 2000; i++) body(i);
    const c0 = process.cpuUsage();
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < n; i++) body(i);
    const ns = Number(process.hrtime.bigint() - t0) / n;
    const cpu = process.cpuUsage(c0);
    console.log(`${label}: ${ns.toFixed(0)} ns (process time ${(((cpu.user + cpu.system) * 1000) / n).toFixed(0)} ns)`);
  };
  time('wasm step of the displayed game, plain (recorded for the K.O. replay)', N, (i) => { walk(i); sim.step(); sim.drainEvents(); });
  {
    // The same walk in a game that is not displayed: nothing recorded, no observers.
    const side = new engine.Sim(7);
    side.setGameField('cinematics', 'false');
    side.start('local', 6, 2, 4, 5);
    side.finishIntro();
    time('wasm step of a game not displayed (no recording)', N, (i) => {
      const x = (i >> 6) & 1 ? 1 : -1;
      side.setInput(0, x, 0, 0, false, false, false, '');
      side.setInput(1, -x, 0, 0, false, false, false, '');
      side.step();
      side.drainEvents();
    });
    side.delete();
  }
  time('wasm step inside the in-between snapshots', N, (i) => {
    walk(i);
    engine.motionBeforeStep();
    sim.step();
    engine.motionAfterStep();
    sim.drainEvents();
  });
  time('wasm in-between shift + restore per drawn frame', N, () => {
    engine.motionShift(1 / 144, 1);
    engine.motionRestore();
  });
  sim.delete();
}
