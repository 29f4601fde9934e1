// Falling, lying and getting up, and the keyed full-body moves, on screen: each sequence is
// filmed as a filmstrip (tests/output/ragdoll-<sequence>.png, three frames to a row) for
// people to look at, and the drawn joints are checked for what a viewer notices at once:
// segments torn apart, a body through the floor, a fighter standing while the game says he is
// down. The get-up's one write into the simulation is checked on the live record.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

const HERACLITUS = 3, PLATO = 4, SOCRATES = 5, EPICURUS = 7, MARCUS = 10;

let server;
let browser;
let page;
let errors;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 480, height: 270 });
  page = opened.page;
  errors = opened.errors;
  assert.equal(opened.bootError, null);
  await page.evaluate(() => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    // The films are of the live fall: a K.O. replay would draw the recorded fight instead.
    ZORV_REPLAY.enabled = false;
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Starts a local fight between two fighters and returns its saved state.
async function fight(p1, p2) {
  return page.evaluate(([a, b]) => {
    ZORV.select(0, a);
    ZORV.select(1, b);
    ZORV.start('local');
    ZORV.skipCinematic();
    for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
    return ZORV.saveState();
  }, [p1, p2]);
}

// Films `steps` steps from the saved fight: inputs(step) gives [p1, p2] input records; a frame
// is drawn every `every` steps. Returns the PNG, per frame the joints, states, heights and
// visual fields, and what the live record looked like at the first get-up frame.
async function film(saved, { gap = 0.9, hp = null, meter = null, steps, every, inputs, attacker = 0 }) {
  return page.evaluate(({ saved, gap, hp, meter, steps, every, attacker, inputsSrc }) => {
    const inputsOf = new Function('step', `return (${inputsSrc})(step);`);
    ZORV.adoptState(saved);
    // Every step is posed by the film itself, so frames are drawn from the record as it stands
    // (a drawing between two steps would pose the rig a fraction of a step back).
    ZORV_MOTION.standAside(true);
    const g = ZORV.game;
    const [a, d] = [g.fighters[attacker], g.fighters[1 - attacker]];
    a.x = (attacker === 0 ? -0.5 : 0.5) * gap;
    d.x = -a.x;
    a.z = d.z = 0;
    if (hp !== null) d.hp = hp;
    if (meter !== null) a.meter = meter;
    const canvas = document.getElementById('stage');
    const frames = Math.floor(steps / every) + 1;
    const columns = 3;
    const cellW = canvas.width, cellH = canvas.height;
    const strip = new OffscreenCanvas(cellW * Math.min(columns, frames), cellH * Math.ceil(frames / columns));
    const ctx = strip.getContext('2d');
    const shots = [];
    let placed = null;
    const wasGetup = [false, false];
    // Every step is posed (the fall runs on the pose clock); only every `every`-th is drawn.
    const posed = () => {
      const before = g.fighters.map((f) => ({ x: f.x, z: f.z }));
      ZORV_FIGHTERS.pose();
      g.fighters.forEach((f, slot) => {
        if (f.state === 'getup' && !wasGetup[slot] && !placed) {
          placed = { slot, before: before[slot], after: { x: f.x, z: f.z }, rival: { x: g.fighters[1 - slot].x, z: g.fighters[1 - slot].z } };
        }
        wasGetup[slot] = f.state === 'getup';
      });
    };
    const drawn = () => {
      const mid = (g.fighters[0].x + g.fighters[1].x) / 2;
      const midZ = (g.fighters[0].z + g.fighters[1].z) / 2;
      ZORV_FIGHTERS.look([mid, 1.5, midZ + 3.9], [mid, 0.8, midZ]);
      ZORV.render(1 / 60);
      const cell = shots.length;
      ctx.drawImage(canvas, (cell % columns) * cellW, Math.floor(cell / columns) * cellH);
      const visuals = ZORV.visuals;
      shots.push({
        joints: [0, 1].map((slot) => ZORV_FIGHTERS.joints(slot)),
        states: g.fighters.map((f) => f.state),
        y: g.fighters.map((f) => f.y),
        keyed: visuals.map((v) => v && v.keyedWeight),
        ragdoll: visuals.map((v) => v && v.ragdoll),
        getup: visuals.map((v) => v && v.getup),
      });
    };
    try {
      for (let step = 0; step <= steps; step++) {
        posed();
        if (step % every === 0) drawn();
        ZORV.step(1, inputsOf(step));
      }
    } finally {
      // A failing film must not leave the next one drawn without in-between frames.
      ZORV_MOTION.standAside(false);
    }
    return strip.convertToBlob({ type: 'image/png' }).then(async (blob) => {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = '';
      for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
      return { png: btoa(text), shots, placed };
    });
  }, { saved, gap, hp, meter, steps, every, attacker, inputsSrc: inputs.toString() });
}

const dist = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
const LINKS = [[0, 1], [1, 2], [2, 3], [3, 4], [5, 6], [6, 7], [8, 9], [9, 10], [11, 12], [12, 13], [14, 15], [15, 16]];

function checkFrame(shot, label) {
  for (const [slot, joints] of shot.joints.entries()) {
    assert.ok(joints && joints.length === 17, `${label}: fighter ${slot} posed`);
    for (const seg of joints) for (const p of seg) assert.ok(p.every(Number.isFinite), `${label}: finite joints`);
    for (const [a, b] of LINKS) {
      assert.ok(dist(joints[a][1], joints[b][0]) < 0.02, `${label}: segment ${a} torn from ${b}`);
    }
    for (const seg of joints) for (const p of seg) assert.ok(p[1] > -0.02, `${label}: fighter ${slot} through the floor (${p[1].toFixed(3)})`);
    if (shot.states[slot] === 'down' && shot.ragdoll[slot]?.asleep) {
      const pelvis = joints[0][0];
      assert.ok(pelvis[1] < 0.4, `${label}: fighter ${slot} lies, pelvis at ${pelvis[1].toFixed(2)} m`);
    }
    if (shot.states[slot] === 'down' || shot.states[slot] === 'ko') {
      assert.ok(shot.ragdoll[slot], `${label}: fighter ${slot} is down and has a ragdoll`);
      if (shot.ragdoll[slot].age > 1) {
        assert.ok(joints[4][1][1] < 0.9, `${label}: fighter ${slot} drawn upright while down`);
      }
    }
  }
}

async function save(name, png) {
  await writeFile(outputPath(`ragdoll-${name}.png`), Buffer.from(png, 'base64'));
}

describe('falling, lying and getting up', () => {
  let saved;
  before(async () => {
    saved = await fight(HERACLITUS, PLATO);
  });

  test('knockdown, lying, get-up: he rises at arm\'s length where he fell', async () => {
    const { png, shots, placed } = await film(saved, {
      gap: 0.6, steps: 150, every: 10, inputs: (s) => (s === 0 ? [{ actions: ['rise'] }, null] : [null, null]),
    });
    await save('knockdown-getup', png);
    shots.forEach((shot, k) => checkFrame(shot, `knockdown frame ${k}`));
    assert.ok(shots.some((s) => s.states[1] === 'down'), 'the defender is knocked down');
    assert.ok(shots.some((s) => s.ragdoll[1]?.asleep || s.states[1] === 'getup'), 'he comes to rest');
    assert.ok(placed, 'he gets up');
    const gap = Math.hypot(placed.after.x - placed.rival.x, placed.after.z - placed.rival.z);
    assert.ok(gap >= 1.0 - 1e-6, `he rises ${gap.toFixed(3)} m from the rival`);
    assert.ok(shots.some((s) => s.getup[1]), 'the get-up routine runs');
  });

  test('a K.O. fall', async () => {
    const { png, shots } = await film(saved, {
      gap: 0.6, hp: 1, steps: 120, every: 10, inputs: (s) => (s === 0 ? [{ actions: ['rise'] }, null] : [null, null]),
    });
    await save('ko', png);
    shots.forEach((shot, k) => checkFrame(shot, `ko frame ${k}`));
    assert.ok(shots.some((s) => s.states[1] === 'ko'), 'the defender is knocked out');
    const kinds = shots.map((s) => s.ragdoll[1]?.kind).filter(Boolean);
    assert.ok(kinds.length > 0 && kinds.every((k) => k === kinds[0]), `one fall (${kinds.join(' ')})`);
  });

  test('a tech roll', async () => {
    const { png, shots } = await film(saved, {
      gap: 0.6, steps: 110, every: 10,
      inputs: (s) => (s === 0 ? [{ actions: ['rise'] }, null] : [null, s > 4 ? { actions: ['lp'] } : null]),
    });
    await save('tech-roll', png);
    shots.forEach((shot, k) => checkFrame(shot, `tech frame ${k}`));
  });
});

describe('keyed full-body moves', () => {
  const MOVES = [
    { name: 'crab-heel', chars: [HERACLITUS, PLATO], input: { y: -1, actions: ['lk'] }, crouch: true },
    { name: 'sweep', chars: [PLATO, HERACLITUS], input: { y: -1, actions: ['rk'] }, crouch: true },
    { name: 'windmill', chars: [HERACLITUS, PLATO], input: { y: -1, actions: ['bothK'] }, crouch: true },
    { name: 'slap', chars: [EPICURUS, PLATO], input: { actions: ['rp'] } },
    { name: 'upward-slap', chars: [EPICURUS, PLATO], input: { actions: ['df2'] } },
    { name: 'windmill-slaps', chars: [EPICURUS, PLATO], input: { actions: ['f2'] } },
    { name: 'hemlock', chars: [SOCRATES, PLATO], input: { actions: ['bothP'] }, meter: 100 },
    { name: 'parry', chars: [MARCUS, PLATO], input: { actions: ['bothP'] }, meter: 100 },
  ];
  for (const move of MOVES) {
    for (const attacker of [0, 1]) {
      test(`${move.name} from side ${attacker + 1}`, async () => {
        const chars = attacker === 0 ? move.chars : [...move.chars].reverse();
        const saved = await fight(chars[0], chars[1]);
        const input = JSON.stringify(move.input);
        const crouch = move.crouch ? JSON.stringify({ y: -1 }) : 'null';
        const inputs = new Function('return ' + `(s) => { const i = s === 4 ? ${input} : (s < 4 ? ${crouch} : null); return ${attacker} === 0 ? [i, null] : [null, i]; }`)();
        const { png, shots } = await film(saved, { gap: 1.6, steps: 72, every: 8, attacker, inputs, meter: move.meter ?? null });
        await save(`${move.name}-p${attacker + 1}`, png);
        shots.forEach((shot, k) => checkFrame(shot, `${move.name} frame ${k}`));
        const peak = Math.max(...shots.map((s) => s.keyed[attacker] || 0));
        assert.ok(peak > 0.9, `the keyed move drives the body (peak weight ${peak})`);
      });
    }
  }
  test('no page errors', () => assert.deepEqual(errors, []));
});
