// Action poses on screen: a jab, a roundhouse, a throw and a knockdown for two different
// fighters, each filmed as a filmstrip (one frame every few steps, three to a row in one PNG,
// tests/output/poses-<sequence>-<fighter>.png) for people to look at. The drawn joints are
// checked for what a viewer would notice at once: limbs torn from their joints, feet through
// the floor, fists buried in the opponent.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

// Plotinus (a plain roundhouse) and Heraclitus (the kung-fu high kick).
const FIGHTERS = [
  { char: 8, name: 'plotinus' },
  { char: 3, name: 'heraclitus' },
];

// Each sequence: the attacker's action on the first step, the distance it starts from, how
// many steps to film, and every how many steps a frame is taken (only those are drawn: software
// WebGL is slow).
const SEQUENCES = {
  jab: { action: 'lp', gap: 1.0, steps: 22, every: 2 },
  roundhouse: { action: 'rk', gap: 1.1, steps: 44, every: 4 },
  throw: { action: 'throw', gap: 0.7, steps: 120, every: 8 },
  knockdown: { action: 'rise', gap: 0.6, steps: 84, every: 6 },
};

let server;
let browser;
let page;
let fightState;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 480, height: 270 });
  page = opened.page;
  assert.equal(opened.bootError, null);
  fightState = await page.evaluate((chars) => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    ZORV.select(0, chars[0]);
    ZORV.select(1, chars[1]);
    ZORV.start('local');
    ZORV.skipCinematic();
    for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
    return ZORV.saveState();
  }, FIGHTERS.map((f) => f.char));
  assert.equal(await page.evaluate(() => ZORV.game.phase), 'fight');
  assert.deepEqual(opened.errors, []);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Runs one sequence from the saved fight with `attacker` striking and returns the
// filmstrip (PNG data URL), the joints of every filmed frame and the events raised.
async function film(attacker, sequence) {
  return page.evaluate(({ saved, attacker, seq }) => {
    ZORV.adoptState(saved);
    const g = ZORV.game;
    const [a, d] = [g.fighters[attacker], g.fighters[1 - attacker]];
    a.x = (attacker === 0 ? -0.5 : 0.5) * seq.gap;
    d.x = -a.x;
    a.z = d.z = 0;
    const canvas = document.getElementById('stage');
    // Frames left to right and top to bottom, three to a row.
    const frames = Math.floor(seq.steps / seq.every) + 1;
    const columns = 3;
    const cellW = canvas.width, cellH = canvas.height;
    const strip = new OffscreenCanvas(cellW * Math.min(columns, frames), cellH * Math.ceil(frames / columns));
    const ctx = strip.getContext('2d');
    const shots = [];
    const before = ZORV.events.length;
    const drawn = () => {
      const mid = (g.fighters[0].x + g.fighters[1].x) / 2;
      ZORV_FIGHTERS.look([mid, 1.35, 3.7], [mid, 1.0, 0]);
      ZORV.render(1 / 60);
      // The WebGL canvas still holds this frame within the same task.
      const cell = shots.length;
      ctx.drawImage(canvas, (cell % columns) * cellW, Math.floor(cell / columns) * cellH);
      shots.push({
        joints: [0, 1].map((slot) => ZORV_FIGHTERS.joints(slot)),
        states: g.fighters.map((f) => f.state),
        y: g.fighters.map((f) => f.y),
      });
    };
    for (let step = 0; step <= seq.steps; step++) {
      if (step % seq.every === 0) drawn();
      const inputs = [null, null];
      if (step === 0) inputs[attacker] = { actions: [seq.action] };
      ZORV.step(1, inputs);
    }
    const events = ZORV.events.slice(before).map((e) => e.type);
    return strip.convertToBlob({ type: 'image/png' }).then(async (blob) => {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = '';
      for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
      return { png: btoa(text), shots, events };
    });
  }, { saved: fightState, attacker, seq: sequence });
}

const dist = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);

function segmentDistance(p, [a, b]) {
  const ab = b.map((v, i) => v - a[i]);
  const len2 = ab.reduce((s, v) => s + v * v, 0);
  const t = len2 > 0 ? Math.max(0, Math.min(1, ab.reduce((s, v, i) => s + v * (p[i] - a[i]), 0) / len2)) : 0;
  return dist(p, a.map((v, i) => v + ab[i] * t));
}

// Chains whose joints are shared points: [segment, next segment].
const LINKS = [[0, 1], [1, 2], [2, 3], [3, 4], [5, 6], [6, 7], [8, 9], [9, 10], [11, 12], [12, 13], [14, 15], [15, 16]];

function checkFrame(shot, label) {
  for (const [slot, joints] of shot.joints.entries()) {
    assert.ok(joints && joints.length === 17, `${label}: fighter ${slot} posed`);
    for (const seg of joints) for (const p of seg) assert.ok(p.every(Number.isFinite), `${label}: finite joints`);
    for (const [a, b] of LINKS) {
      assert.ok(dist(joints[a][1], joints[b][0]) < 1e-3, `${label}: segment ${a} torn from ${b}`);
    }
    // Arms and legs keep their bone lengths (the modifiers move joints, never stretch bones by much).
    for (const k of [5, 6, 8, 9, 11, 12, 14, 15]) {
      const length = dist(joints[k][0], joints[k][1]);
      assert.ok(length > 0.2 && length < 0.5, `${label}: segment ${k} is ${length.toFixed(3)} m long`);
    }
    const standing = !['down', 'ko', 'grabbed'].includes(shot.states[slot]) && shot.y[slot] < 0.03;
    if (standing) {
      for (const ankle of [joints[12][1], joints[15][1]]) {
        assert.ok(ankle[1] > 0.04, `${label}: fighter ${slot}'s ankle through the floor at ${ankle[1].toFixed(3)}`);
      }
    }
  }
}

describe('action poses on screen', () => {
  for (const [attacker, fighter] of FIGHTERS.entries()) {
    for (const [name, seq] of Object.entries(SEQUENCES)) {
      test(`${fighter.name}: ${name}`, async () => {
        const { png, shots, events } = await film(attacker, seq);
        await writeFile(outputPath(`poses-${name}-${fighter.name}.png`), Buffer.from(png, 'base64'));
        shots.forEach((shot, k) => checkFrame(shot, `${name} frame ${k}`));
        if (name === 'throw') assert.ok(events.includes('grab'), `the throw connects (${events.join(' ')})`);
        else assert.ok(events.includes('hit'), `the ${name} lands (${events.join(' ')})`);
        if (name === 'knockdown') {
          assert.ok(shots.some((s) => s.states[1 - attacker] === 'down'), 'the defender is knocked down');
        }
        if (name === 'jab') {
          // The fist (the jab is a left-hand strike) stops on the opponent's surface: it never
          // sinks deep into his torso.
          for (const shot of shots) {
            const fist = shot.joints[attacker][7][1];
            for (const k of [1, 2]) {
              const gap = segmentDistance(fist, shot.joints[1 - attacker][k]);
              assert.ok(gap > 0.12, `the fist is ${gap.toFixed(3)} m from the torso's axis`);
            }
          }
        }
      });
    }
  }
});
