// Every move of every fighter, started the way the page starts it (an action in an input record
// handed to the WebAssembly engine), begins with its own key and lands on a standing opponent
// at some distance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';

const KEYS = ['lp', 'rp', 'lk', 'rk', 'bothK', 'df1', 'df2', 'f2', 'f3', 'f4', 'special', 'rise', 'super', 'throw', 'throwR'];
const DISTANCES = [0.55, 0.75, 0.95, 1.3, 1.8, 2.6];
const CONTACT = new Set(['hit', 'grab', 'projectileHit']);

async function loadEngine() {
  const require = createRequire(import.meta.url);
  return require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
}

/** Starts `key` for fighter 0 with the opponent `distance` metres ahead; the events it caused. */
function tryMove(engine, char, key, distance) {
  const sim = new engine.Sim(3);
  try {
    sim.setGameField('cinematics', 'false');
    assert.equal(sim.start('local', char, 0, 1, 1), '');
    assert.equal(sim.setFighterField(0, 'meter', '100'), '');
    assert.equal(sim.setFighterField(1, 'x', JSON.stringify(-1.75 + distance)), '');
    for (let i = 0; i < 3; i++) sim.step();
    sim.drainEvents();
    sim.setInput(0, 0, 0, 0, false, false, false, key);
    const events = [];
    for (let i = 0; i < 200; i++) {
      sim.step();
      const text = sim.drainEvents();
      if (text) events.push(...JSON.parse(text));
    }
    return events;
  } finally {
    sim.delete();
  }
}

test('every fighter starts and lands every move of the move list', async () => {
  const engine = await loadEngine();
  const roster = JSON.parse(engine.rosterJson());
  assert.equal(roster.length, 12);
  const problems = [];
  for (let char = 0; char < roster.length; char++) {
    for (const key of KEYS) {
      let started = false;
      let landed = false;
      for (const distance of DISTANCES) {
        const events = tryMove(engine, char, key, distance);
        const attack = events.find((e) => e.type === 'attack');
        started ||= attack?.move?.key === key;
        if (events.some((e) => CONTACT.has(e.type))) { landed = true; break; }
      }
      if (!started) problems.push(`${roster[char].name} ${key}: did not start`);
      else if (!landed) problems.push(`${roster[char].name} ${key}: never made contact`);
    }
  }
  assert.deepEqual(problems, []);
});
