// The stage scenery on the real page: each arena built for a match from the stage table and
// photographed (fight camera, wide shot, reverse shot where scenery stands behind the camera),
// the cave's light and shadow projection on the match, on the arena-select preview and back on
// the meadow, the scenery's clock (drawn frames only, still while paused) and the Colosseum's
// cheer after a K.O.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;
/** One page for the whole file (boot is slow on a software renderer). */
let page;
const errors = [];

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(() => localStorage.clear());
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && ZORV.diagnostics().ready), null, { timeout: 240000 });
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const shot = (name) => page.screenshot({ path: outputPath(name), timeout: 180000 });

// The fight camera at the opening distance, then each stage's wide and reverse shots.
const FIGHT = [[0, 1.486, 6.75], [0, 1.1, 0]];
const STAGES = [
  { id: 'aegean', pieces: { 'meadow ground': 1, 'galley hull': 5, 'galley oars': 5, foam: 1, sea: 1, 'grass tufts': 1 },
    wide: [[0, 9, 26], [0, 2, -20]], reverse: [[0, 5, -9], [0, 8, 40]] },
  { id: 'giza', pieces: { 'giza ground': 1, pyramids: 1, sphinx: 1, 'ring blocks': 1, 'standing stones': 1, 'sun halo': 1 },
    wide: [[0, 9, 26], [0, 4, -60]] },
  { id: 'ephesus', pieces: { 'ephesus ground': 1, paving: 1, 'temple marble': 1, 'star of Artemis': 1, 'fire outer': 7, 'fire core': 7 },
    wide: [[0, 9, 26], [0, 2, -40]] },
  { id: 'cave', pieces: { 'cave ground': 1, 'shadow wall': 1, parapet: 1, 'flame puff': 13, 'prisoners left': 1, 'prisoners right': 1 },
    wide: [[0, 6.5, 20], [0, 2.5, -10]] },
  { id: 'alexandria', pieces: { 'quay ground': 1, lighthouse: 1, 'galley hull': 4, 'beacon flame': 6, sphinx: 2, mouseion: 1 },
    wide: [[0, 8, 16], [-10, 6, -60]], reverse: [[0, 3, -8], [0, 4, 22]] },
  { id: 'colosseum', pieces: { 'colosseum ground': 1, 'crowd 1': 1, 'crowd heads 6': 1, velarium: 1, awning: 1, throne: 1 },
    wide: [[0, 9, 26], [0, 4, -20]] },
];

const look = ([eye, at]) => page.evaluate(([e, a]) => {
  window.ZORV_FIGHTERS.look(e, a);
  ZORV.render(0.016);
  ZORV.render(0.016);
}, [eye, at]);

describe('stage scenery', () => {
  // First, while the game still stands in its boot-time menu phase.
  test('the cave lights its arena-select preview; the meadow brings the default light back', async () => {
    const state = await page.evaluate(() => ({ lighting: ZORV.renderer.lighting(), vp: ZORV.renderer.lightVP(), arena: ZORV.arena.id }));
    assert.deepEqual({ lighting: state.lighting, arena: state.arena }, { lighting: null, arena: 'aegean' });
    const defaultVP = state.vp;
    await page.evaluate(() => {
      ZORV.testing = false;
      ZORV_STAGESELECT.open();
      ZORV_STAGESELECT.select(3);
    });
    await page.waitForFunction(() => ZORV.arena.id === 'cave' && !document.getElementById('ss-fade').classList.contains('on'),
      null, { timeout: 120000 });
    const preview = await page.evaluate(() => {
      ZORV.testing = true;
      ZORV.render(0.016);
      return { phase: ZORV.game.phase, lighting: ZORV.renderer.lighting(), vp: ZORV.renderer.lightVP(), cave: window.ZORV_CAVE.light };
    });
    await shot('scenery-cave-preview.png');
    assert.equal(preview.phase, 'menu');
    assert.ok(preview.lighting, 'the cave light is in use on the preview');
    assert.deepEqual(preview.lighting.fireCol, preview.cave.fireCol);
    assert.deepEqual(preview.lighting.key, preview.cave.key);
    assert.deepEqual(preview.vp, preview.cave.lightVP);
    assert.notDeepEqual(preview.vp, defaultVP);

    await page.evaluate(() => {
      ZORV.testing = false;
      ZORV_STAGESELECT.select(0);
    });
    await page.waitForFunction(() => ZORV.arena.id === 'aegean' && !document.getElementById('ss-fade').classList.contains('on'),
      null, { timeout: 120000 });
    const back = await page.evaluate(() => {
      ZORV.testing = true;
      ZORV.render(0.016);
      const out = { lighting: ZORV.renderer.lighting(), vp: ZORV.renderer.lightVP() };
      ZORV_STAGESELECT.close(true);
      return out;
    });
    assert.deepEqual(back, { lighting: null, vp: defaultVP });
  });

  test('each arena is built for a match from the stage table and photographed', async () => {
    for (const stage of STAGES) {
      const state = await page.evaluate((id) => {
        ZORV.testing = true;
        ZORV.setStage(id);
        ZORV.start('local');
        ZORV.render(0.016);
        const pieces = window.ZORV_ARENA.pieces();
        const count = {};
        for (const p of pieces) count[p.name] = (count[p.name] ?? 0) + 1;
        return {
          arena: ZORV.arena.id,
          simStage: ZORV.game.stage,
          count,
          statues: pieces.filter((p) => p.name === 'sphinx').map((p) => p.triangles),
          colours: pieces.every((p) => /^#[0-9a-f]{6}$/.test(p.colour)),
          triangles: ZORV.renderer.stats().triangles,
        };
      }, stage.id);
      assert.equal(state.arena, stage.id);
      assert.equal(state.simStage, stage.id);
      assert.ok(state.colours, stage.id);
      assert.ok(state.triangles > 0, stage.id);
      for (const [name, n] of Object.entries(stage.pieces)) assert.equal(state.count[name], n, `${stage.id}: ${name}`);
      // The statue is the embedded asset, not its stand-in box.
      for (const t of state.statues) assert.ok(t > 1000, `${stage.id}: sphinx of ${t} triangles`);
      await look(FIGHT);
      await shot(`scenery-${stage.id}-fight.png`);
      await look(stage.wide);
      await shot(`scenery-${stage.id}-wide.png`);
      if (stage.reverse) {
        await look(stage.reverse);
        await shot(`scenery-${stage.id}-reverse.png`);
      }
    }
    assert.deepEqual(errors, []);
  });

  test('the cave lights the match with its fire; the meadow brings the default light back', async () => {
    const cave = await page.evaluate(() => {
      ZORV.setStage('cave');
      ZORV.start('local');
      ZORV.render(0.016);
      ZORV.render(0.05);
      return { lighting: ZORV.renderer.lighting(), vp: ZORV.renderer.lightVP(), light: ZORV.arena.light, arenaVP: ZORV.arena.lightVP };
    });
    assert.ok(cave.lighting);
    assert.deepEqual(cave.lighting.fire, cave.light.fire);
    assert.deepEqual(cave.lighting.ambLo, [0.06, 0.05, 0.045]);
    assert.ok(cave.light.flicker > 0.6 && cave.light.flicker < 1.04);
    assert.deepEqual(cave.vp, cave.arenaVP);
    const meadow = await page.evaluate(() => {
      ZORV.setStage('aegean');
      ZORV.start('local');
      ZORV.render(0.016);
      return { lighting: ZORV.renderer.lighting(), vp: ZORV.renderer.lightVP() };
    });
    assert.equal(meadow.lighting, null);
    assert.notDeepEqual(meadow.vp, cave.vp);
  });

  test('the scenery moves with drawn frames and stands still while paused', async () => {
    const run = await page.evaluate(() => {
      ZORV.setStage('aegean');
      ZORV.start('local');
      const a = ZORV.arena;
      const s0 = a.snapshot();
      ZORV.render(0.5);
      const s1 = a.snapshot();
      ZORV.step(30);  // simulation steps alone do not move the scenery
      const s2 = a.snapshot();
      ZORV.game.paused = true;
      ZORV.render(0.5);
      const s3 = a.snapshot();
      ZORV.game.paused = false;
      ZORV.render(0.25);
      return { s0, s1, s2, s3, s4: a.snapshot() };
    });
    assert.equal(run.s0.ships.length, 5);
    assert.ok(Math.abs(run.s1.time - run.s0.time - 0.5) < 1e-9);
    // The first galley sails east at 0.30 m/s, the second west at 0.23.
    assert.ok(Math.abs(run.s1.ships[0].x - run.s0.ships[0].x - 0.15) < 1e-9);
    assert.ok(Math.abs(run.s1.ships[1].x - run.s0.ships[1].x + 0.115) < 1e-9);
    assert.deepEqual(run.s1.ships.map((s) => s.heading), [0, Math.PI, 0, Math.PI, 0]);
    assert.notEqual(run.s1.ships[0].stroke, run.s0.ships[0].stroke);
    assert.deepEqual(run.s2, run.s1);
    assert.deepEqual(run.s3, run.s1);
    assert.ok(Math.abs(run.s4.time - run.s1.time - 0.25) < 1e-9);
  });

  test('a K.O. on the Colosseum raises the cheer, which then falls', async () => {
    const run = await page.evaluate(() => {
      ZORV.setStage('colosseum');
      ZORV.start('local');
      const g = ZORV.game;
      ZORV.step(300);
      const before = window.ZORV_COLOSSEUM.cheer;
      for (let k = 0; k < 120 && g.fighters[0].state !== 'idle'; k++) ZORV.step(1);
      g.fighters[0].x = -0.5;
      g.fighters[1].x = 0.5;
      g.fighters[1].hp = 1;
      for (let k = 0; k < 40 && g.phase === 'fight'; k++) ZORV.step(1, [{ actions: k === 0 ? ['lp'] : [] }, {}]);
      const ko = ZORV.events.some((e) => e.type === 'ko');
      const raised = window.ZORV_COLOSSEUM.cheer;
      ZORV.render(1);
      return { before, ko, raised, later: window.ZORV_COLOSSEUM.cheer, phase: g.phase };
    });
    await shot('scenery-colosseum-cheer.png');
    assert.equal(run.ko, true);
    assert.ok(run.before < 1);
    assert.equal(run.raised, 1);
    assert.ok(Math.abs(run.later - 0.55) < 1e-9, `cheer ${run.later}`);
    assert.deepEqual(errors, []);
  });
});
