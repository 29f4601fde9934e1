// Scripted matches shared by the native and the WebAssembly runs. A script is a text file:
//   line 1:  <mode> <cinematics 0|1> <char0> <palette0> <char1> <palette1> <steps> [<stage> [<level>]]
//            (without a stage id the match is played on the first stage; <level> is the CPU's
//            difficulty 0-2 in a "cpu" match, whose player 2 lines the CPU replaces)
//   then one line per step:  <player 1 input> | <player 2 input>
//   an input:  <x> <y> <z> <flags> <actions>   flags: 1 jump, 2 guard, 4 blockAll;
//              actions: comma-separated names or "-"
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';

const ACTIONS = ['lp', 'rp', 'lk', 'rk', 'bothP', 'bothK', 'throw', 'throwR', 'super',
  'special', 'rise', 'df1', 'df2', 'f2', 'f3', 'f4'];

function mulberry32(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Held directions change every few steps like a player's; buttons are short presses. A
 *  `lean` adds that many extra "screen right" picks, so that both players drift toward the
 *  right-hand wall and the walled stages see wall contacts. */
function inputStream(rand, lean = 0) {
  const xs = [-1, -1, -0.5, 0, 0, 0.35, 1, 1, ...Array(lean).fill(1)];
  let hold = 0;
  let dir = { x: 0, y: 0, z: 0, flags: 0 };
  return () => {
    if (hold-- <= 0) {
      hold = 4 + Math.floor(rand() * 40);
      const pick = (list) => list[Math.floor(rand() * list.length)];
      dir = {
        x: pick(xs),
        y: pick([0, 0, 0, -1, -0.6]),
        z: pick([0, 0, 0, 0, 1, -1, 0.4]),
        flags: (rand() < 0.12 ? 1 : 0) | (rand() < 0.15 ? 2 : 0),
      };
    }
    const actions = [];
    if (rand() < 0.1) actions.push(ACTIONS[Math.floor(rand() * ACTIONS.length)]);
    if (rand() < 0.02) actions.push(ACTIONS[Math.floor(rand() * ACTIONS.length)]);
    return { ...dir, actions };
  };
}

const fmt = (i) => `${i.x} ${i.y} ${i.z} ${i.flags} ${i.actions.length ? i.actions.join(',') : '-'}`;

export function makeScript({ seed, mode, cinematics = 1, chars = [6, 2, 4, 5], steps, stage, lean = 0, level }) {
  const rand = mulberry32(seed);
  const p1 = inputStream(rand, lean);
  const p2 = inputStream(rand, lean);
  const tail = `${stage ? ` ${stage}` : ''}${stage && level !== undefined ? ` ${level}` : ''}`;
  const lines = [`${mode} ${cinematics} ${chars.join(' ')} ${steps}${tail}`];
  for (let i = 0; i < steps; i++) lines.push(`${fmt(p1())} | ${fmt(p2())}`);
  return lines.join('\n') + '\n';
}

// The walled-stage scripts lean right and use seeds whose players reach the walls (splats on
// Ephesus and Giza, wall contacts in the cave).
export const SCRIPTS = [
  { name: 'local-cinematic', seed: 11, mode: 'local', cinematics: 1, chars: [6, 2, 4, 5], steps: 4000 },
  { name: 'local-plain', seed: 23, mode: 'local', cinematics: 0, chars: [0, 0, 1, 1], steps: 3000 },
  { name: 'training', seed: 37, mode: 'training', cinematics: 1, chars: [3, 3, 5, 4], steps: 2500 },
  { name: 'ephesus-walls', seed: 43, mode: 'local', cinematics: 0, chars: [1, 0, 6, 1], steps: 3000, stage: 'ephesus', lean: 8 },
  { name: 'giza-walls', seed: 53, mode: 'local', cinematics: 0, chars: [3, 0, 10, 1], steps: 3000, stage: 'giza', lean: 8 },
  { name: 'cave-walls', seed: 76, mode: 'local', cinematics: 0, chars: [3, 0, 10, 1], steps: 3000, stage: 'cave', lean: 8 },
  // Against the CPU at each level: its decisions run on both sides of the comparison.
  { name: 'cpu-easy', seed: 81, mode: 'cpu', cinematics: 0, chars: [5, 0, 11, 1], steps: 3000, stage: 'aegean', level: 0 },
  { name: 'cpu-normal', seed: 82, mode: 'cpu', cinematics: 1, chars: [1, 0, 10, 1], steps: 3600, stage: 'ephesus', level: 1, lean: 4 },
  { name: 'cpu-hard', seed: 83, mode: 'cpu', cinematics: 0, chars: [8, 0, 3, 1], steps: 3000, stage: 'giza', level: 2, lean: 4 },
];

function parseInput(text) {
  const [x, y, z, flags, actions] = text.trim().split(/\s+/);
  return { x: +x, y: +y, z: +z, flags: +flags, actions: actions === '-' ? '' : actions };
}

// One engine instance per module file for the whole run: every instance hooks the process's
// error listeners.
const engines = new Map();
function loadEngine(path) {
  if (!engines.has(path)) engines.set(path, createRequire(import.meta.url)(path)());
  return engines.get(path);
}

/** Runs a script in the WebAssembly build under Node; checksum of every 30th frame. */
export async function runWasm(script, enginePath = process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js')) {
  const engine = await loadEngine(enginePath);
  const [head, ...rows] = script.trimEnd().split('\n');
  const [mode, cinematics, c0, p0, c1, p1, , stage, level] = head.split(' ');
  const sim = new engine.Sim(1);
  sim.setGameField('cinematics', cinematics === '1' ? 'true' : 'false');
  const stageErr = stage ? sim.setGameField('stage', JSON.stringify(stage)) : '';
  if (stageErr) throw new Error(stageErr);
  const levelErr = level !== undefined ? sim.setGameField('difficulty', String(+level)) : '';
  if (levelErr) throw new Error(levelErr);
  const err = sim.start(mode, +c0, +p0, +c1, +p1);
  if (err) throw new Error(err);
  const sums = [];
  rows.forEach((row, i) => {
    row.split('|').forEach((part, player) => {
      const r = parseInput(part);
      sim.setInput(player, r.x, r.y, r.z, !!(r.flags & 1), !!(r.flags & 2), !!(r.flags & 4), r.actions);
    });
    sim.step();
    sim.drainEvents();
    if ((i + 1) % 30 === 0) sums.push(`${i + 1} ${sim.checksum()}`);
  });
  sim.delete();
  return sums;
}
