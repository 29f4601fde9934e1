// In-between frames on the page: drawing at a display's cadence never changes the simulation,
// a jump is drawn at its true height between two steps, and the real frame loop, driven with
// made-up refresh times, draws every refresh at its own fraction of a step.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

let server;
let browser;
let page;
let errors;
let fightState;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 256, height: 144 } });
  const opened = await openReadyPage(context, server.url);
  page = opened.page;
  errors = opened.errors;
  assert.equal(opened.bootError, null);
  fightState = await page.evaluate(() => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    ZORV.setClothQuality(0);
    ZORV.select(0, 0);
    ZORV.select(1, 1);
    ZORV.start('local');
    ZORV.skipCinematic();
    for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
    const g = ZORV.game;
    // Far apart, so that nothing the script does makes contact.
    g.fighters[0].x = -2.4;
    g.fighters[1].x = 2.4;
    g.fighters[0].z = g.fighters[1].z = 0;
    ZORV.step(1);
    return ZORV.saveState();
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Walking, jumping and sidestepping, never near the rival: [p1, p2] inputs of step k.
const SCRIPT = `(k) => {
  const t = k % 160;
  const p1 = { x: t < 50 ? 1 : t < 70 ? 0 : -1, z: t >= 100 && t < 120 ? 1 : 0, jump: t === 60 || t === 130 };
  const p2 = { x: t < 80 ? 1 : -1, z: t >= 80 && t < 95 ? -1 : 0, jump: t === 20 };
  return [p1, p2];
}`;

test('a jumping fighter is drawn at alpha of the step\'s rise', async () => {
  const out = await page.evaluate((saved) => {
    ZORV.adoptState(saved);
    const g = ZORV.game;
    const f = g.fighters[0];
    ZORV.step(1, [{ jump: true }]);
    for (let k = 0; k < 40 && !(f.y > 0.05); k++) ZORV.step(1);
    const pelvis = () => ZORV_FIGHTERS.joints(0)[0][0][1];
    ZORV.render(1 / 60); // the refresh of that step: alpha 0
    const rows = [];
    for (let k = 0; k < 4 && f.y > 0; k++) {
      const y0 = f.y;
      const base = pelvis();
      const a0 = ZORV_MOTION.alpha;
      const rise = ZORV_MOTION.delta.fighters[0].y;
      ZORV.render(1 / 144);
      const a1 = ZORV_MOTION.alpha, p1 = pelvis();
      ZORV.render(1 / 144);
      const a2 = ZORV_MOTION.alpha, p2 = pelvis();
      const left = ZORV.game.fighters[0].y;
      ZORV.step(1);
      const next = f.y - y0;
      // The refresh that brings the drawing to the next step exactly.
      ZORV.render((1 - a2) / 60);
      rows.push({ a0, a1, a2, base, p1, p2, rise, next, left, y0, after: pelvis(), a3: ZORV_MOTION.alpha });
    }
    return rows;
  }, fightState);
  assert.ok(out.length >= 2, 'the fighter left the ground');
  for (const [k, r] of out.entries()) {
    assert.ok(r.a0 < 1e-9, `${k}: the step's own refresh drawn at ${r.a0}`);
    assert.ok(Math.abs(r.a1 - 60 / 144) < 1e-9 && Math.abs(r.a2 - 120 / 144) < 1e-9, `${k}: alphas ${r.a1} ${r.a2}`);
    assert.equal(r.left, r.y0, `${k}: the record holds the step's height between frames`);
    assert.ok(Math.abs(r.rise - r.next) < 0.01, `${k}: delta ${r.rise} vs the next step's ${r.next}`);
    for (const [a, p] of [[r.a1, r.p1], [r.a2, r.p2]]) {
      const want = r.base + a * r.rise;
      assert.ok(Math.abs(p - want) < 0.2 * Math.abs(r.rise) + 0.002,
        `${k}: pelvis at ${p.toFixed(4)}, expected ${want.toFixed(4)} (alpha ${a.toFixed(3)}, rise ${r.rise.toFixed(4)})`);
    }
  }
});

// A jump filmed one cell per refresh (tests/output/motion-jump-<hz>.png, six cells to a row)
// for people to compare: at 144 Hz each refresh shows its own height, at 60 Hz one per step.
test('a jump filmed at 144 Hz and at 60 Hz', async () => {
  const films = {};
  for (const hz of [144, 60]) {
    films[hz] = await page.evaluate(async ({ saved, hz }) => {
      ZORV.adoptState(saved);
      const g = ZORV.game;
      const f = g.fighters[0];
      ZORV.step(1);
      ZORV.render(1 / 60);
      const canvas = document.getElementById('stage');
      const refreshes = Math.round(hz * 0.25);
      const columns = 6, cellW = canvas.width, cellH = canvas.height;
      const strip = new OffscreenCanvas(cellW * columns, cellH * Math.ceil(refreshes / columns));
      const ctx = strip.getContext('2d');
      const heights = [];
      let loop = 0, steps = 0;
      for (let k = 0; k < refreshes; k++) {
        loop += 1 / hz;
        while (loop >= 1 / 60) {
          loop -= 1 / 60;
          ZORV.step(1, [{ jump: steps++ === 0 }]);
        }
        ZORV_FIGHTERS.look([f.x + 0.4, 1.2, 3.4], [f.x, 1.05, 0]);
        ZORV.render(1 / hz);
        ctx.drawImage(canvas, (k % columns) * cellW, Math.floor(k / columns) * cellH, cellW, cellH);
        heights.push({ pelvis: ZORV_FIGHTERS.joints(0)[0][0][1], y: f.y, state: f.state, alpha: ZORV_MOTION.alpha });
      }
      const blob = await strip.convertToBlob({ type: 'image/png' });
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = '';
      for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
      return { png: btoa(text), heights };
    }, { saved: fightState, hz });
    await writeFile(outputPath(`motion-jump-${hz}.png`), Buffer.from(films[hz].png, 'base64'));
    console.log(`jump at ${hz} Hz, pelvis per refresh: ${films[hz].heights.map((h) => h.pelvis.toFixed(3)).join(' ')}`);
  }
  // While airborne, every 144 Hz refresh draws the body at a height of its own.
  const air = films[144].heights.filter((h) => h.y > 0.02).slice(0, 24);
  assert.ok(air.length > 10, 'the fighter left the ground');
  for (let k = 1; k < air.length; k++) {
    assert.ok(Math.abs(air[k].pelvis - air[k - 1].pelvis) > 1e-4, `refresh ${k}: pelvis ${air[k - 1].pelvis} then ${air[k].pelvis}`);
  }
});

describe('the frame loop at a display\'s refresh rate', () => {
  // Runs the real frame loop for `frames` refreshes at `hz` (ZORV.refresh with made-up refresh
  // times) with p1 walking (keyboard), and reports per refresh the steps run, the fraction drawn
  // and the drawn pelvis.
  async function drive(hz, frames, setup = () => {}) {
    await page.evaluate((saved) => {
      ZORV.adoptState(saved);
      ZORV.step(1);
    }, fightState);
    await page.evaluate(setup);
    await page.keyboard.down('KeyD');
    const out = await page.evaluate(({ hz, frames }) => {
      const g = ZORV.game;
      // A paused refresh empties the loop's accumulator; the next puts 0.3 of a step in it, so
      // that no refresh falls on a step boundary.
      const t0 = 1e6;
      g.paused = true;
      ZORV.refresh(t0);
      g.paused = false;
      ZORV.refresh(t0 + 5);
      const rows = [];
      for (let k = 1; k <= frames; k++) {
        const before = g.frame;
        ZORV.refresh(t0 + 5 + (k * 1000) / hz);
        rows.push({
          steps: g.frame - before,
          alpha: ZORV_MOTION.alpha,
          x: ZORV_FIGHTERS.joints(0)[0][0][0],
          integral: Number.isInteger(g.visualFrame),
          phase: g.phase,
        });
      }
      return rows;
    }, { hz, frames });
    await page.keyboard.up('KeyD');
    return out;
  }

  const rates = [
    { hz: 60, stepsPerRefresh: [1], distinct: 1 },
    { hz: 120, stepsPerRefresh: [0, 1], distinct: 2 },
    { hz: 144, stepsPerRefresh: [0, 1], distinct: 5 },
  ];
  for (const { hz, stepsPerRefresh, distinct } of rates) {
    test(`${hz} Hz`, async () => {
      const rows = (await drive(hz, 30)).slice(2);
      for (const r of rows) {
        assert.ok(stepsPerRefresh.includes(r.steps), `${hz} Hz: ${r.steps} steps in one refresh`);
        assert.ok(r.integral, 'the record holds whole frames between refreshes');
        // The drawing's fraction is the loop's leftover time.
        assert.ok(r.alpha >= 0 && r.alpha < 1);
      }
      const fractions = new Set(rows.map((r) => r.alpha.toFixed(3)));
      assert.ok(fractions.size >= distinct, `${hz} Hz: fractions ${[...fractions].join(' ')}; ${JSON.stringify(rows.slice(0, 4))}`);
      // Walking: every refresh draws the pelvis somewhere new, also when no step ran.
      for (let k = 1; k < rows.length; k++) {
        assert.ok(Math.abs(rows[k].x - rows[k - 1].x) > 1e-4,
          `${hz} Hz refresh ${k}: pelvis ${rows[k - 1].x} → ${rows[k].x} (steps ${rows[k].steps}, alpha ${rows[k].alpha})`);
      }
      assert.ok(rows.at(-1).x - rows[0].x > 0.1, `${hz} Hz: walked from ${rows[0].x} to ${rows.at(-1).x}`);
    });
  }

  test('the first 48 frames of a knockout advance at 0.36', async () => {
    const rows = await drive(60, 20, () => {
      ZORV.game.phase = 'ending';
      ZORV.game.phaseFrame = 0;
    });
    const live = rows.filter((r) => r.phase === 'ending');
    assert.ok(live.length > 10, `${live.length} refreshes in the ending`);
    for (let k = 1; k < live.length; k++) {
      const advance = live[k].alpha - live[k - 1].alpha + live[k].steps;
      assert.ok(Math.abs(advance - 0.36) < 1e-6, `refresh ${k}: advanced ${advance.toFixed(4)} of a step`);
    }
  });
});

describe('drawing never changes the simulation', () => {
  const cadences = [
    { name: '144 Hz', dts: [1 / 144] },
    { name: 'uneven 60 Hz (12 and 21 ms)', dts: [0.012, 0.021] },
  ];
  for (const { name, dts } of cadences) {
    test(name, async () => {
      const out = await page.evaluate(({ saved, dts, script }) => {
        const inputs = new Function(`return (${script});`)();
        const g = ZORV.game;
        const run = (draw) => {
          ZORV.adoptState(saved);
          let loop = 0, steps = 0, changed = 0, frames = 0;
          const alphas = new Set();
          while (steps < 24) {
            const dt = dts[frames % dts.length];
            loop += dt;
            while (loop >= 1 / 60) {
              loop -= 1 / 60;
              ZORV.step(1, inputs(steps++));
            }
            if (draw) {
              const sum = ZORV.checksum();
              const plain = [g.visualFrame, g.fighters[0].x, g.fighters[0].y, g.fighters[1].stateTime];
              ZORV.render(dt);
              if (ZORV.checksum() !== sum) changed++;
              const back = [g.visualFrame, g.fighters[0].x, g.fighters[0].y, g.fighters[1].stateTime];
              if (back.some((v, i) => v !== plain[i])) changed++;
              alphas.add(ZORV_MOTION.alpha.toFixed(3));
            }
            frames++;
          }
          return { sum: ZORV.checksum(), changed, alphas: alphas.size, phase: g.phase, hp: g.fighters.map((f) => f.hp) };
        };
        const drawn = run(true);
        const plain = run(false);
        return { drawn, plain };
      }, { saved: fightState, dts, script: SCRIPT });
      assert.equal(out.drawn.changed, 0, 'a drawn frame left a shifted value behind');
      assert.equal(out.drawn.phase, 'fight');
      assert.deepEqual(out.drawn.hp, [out.plain.hp[0], out.plain.hp[1]]);
      assert.ok(out.drawn.alphas >= 2, `frames drawn at ${out.drawn.alphas} fraction only`);
      assert.equal(out.drawn.sum, out.plain.sum, 'drawing changed where the match went');
    });
  }
});

test('no page errors', () => {
  assert.deepEqual(errors.map(String), []);
});
