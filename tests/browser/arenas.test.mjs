// The six arenas on the real page: each built for a match and seen from the fight camera's
// opening position, the stage choice and its repair, and the walls' fading.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openWith(stored = {}) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript((entries) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, stored);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && ZORV.diagnostics().ready, null, { timeout: 180000 });
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
  return { page, errors, close: () => context.close() };
}

// The fight camera at the opening distance (fighters about 3 m apart, 960 × 540).
const FIGHT_EYE = [0, 1.486, 6.75];
const FIGHT_AT = [0, 1.1, 0];

const STAGES = [
  { id: 'aegean', fog: [0xb9, 0xcf, 0xd0], walls: 0 },
  { id: 'giza', fog: [0xe3, 0xcf, 0xa6], walls: 14 },
  { id: 'ephesus', fog: [0xd3, 0xcb, 0xbb], walls: 8 },
  { id: 'cave', fog: [0x2a, 0x21, 0x1a], walls: 4 },
  { id: 'alexandria', fog: [0xe2, 0xc9, 0xa4], walls: 0 },
  { id: 'colosseum', fog: [0xd8, 0xd0, 0xbf], walls: 0 },
];

describe('arenas', () => {
  test('each stage builds for a match with its fog, walls and data-stage', async () => {
    const { page, errors, close } = await openWith();
    assert.deepEqual(await page.evaluate(() => ZORV.stages), STAGES.map((s) => s.id));
    for (const stage of STAGES) {
      const state = await page.evaluate(([id, eye, at]) => {
        ZORV.testing = true;
        ZORV.setStage(id);
        ZORV.start('local');
        const r = ZORV.renderer;
        window.ZORV_FIGHTERS.look(eye, at);  // holds against the director until its shot changes
        ZORV.render(0.016);
        return {
          stage: ZORV.stage,
          arena: ZORV.arena.id,
          fog: Array.from(r.fog).map((c) => Math.round(c * 255)),
          dataStage: document.body.dataset.stage,
          walls: window.ZORV_ARENA.walls ? window.ZORV_ARENA.walls.edges.length : 0,
          simStage: JSON.parse(ZORV.game.stage === undefined ? '""' : JSON.stringify(ZORV.game.stage)),
          objects: r.objectCount(),
        };
      }, [stage.id, FIGHT_EYE, FIGHT_AT]);
      assert.deepEqual(
        { ...state, objects: state.objects > 0 },
        { stage: stage.id, arena: stage.id, fog: stage.fog, dataStage: stage.id, walls: stage.walls, simStage: stage.id, objects: true },
        stage.id,
      );
      await page.screenshot({ path: outputPath(`arena-${stage.id}.png`) });
    }
    assert.deepEqual(errors, []);
    await close();
  });

  test('unknown stage choices: ignored when chosen, repaired when stored', async () => {
    const { page, errors, close } = await openWith({ 'zorv-settings-0.4': JSON.stringify({ stage: 'atlantis' }) });
    const state = await page.evaluate(() => {
      const stored = ZORV.stage;
      ZORV.setStage('giza');
      ZORV.setStage('nowhere');
      return { stored, chosen: ZORV.stage, written: JSON.parse(localStorage.getItem('zorv-settings-0.4')).stage };
    });
    assert.deepEqual(state, { stored: 'aegean', chosen: 'giza', written: 'giza' });
    assert.deepEqual(errors, []);
    await close();
  });

  test('behind the Giza ring the nearest sections fade out fast and come back slowly', async () => {
    const { page, errors, close } = await openWith();
    const fades = await page.evaluate(() => {
      ZORV.testing = true;
      ZORV.setStage('giza');
      ZORV.start('local');
      const r = ZORV.renderer;
      const A = window.ZORV_ARENA;
      const walls = A.walls;
      r.eye = [0, 2, 11];
      const near = walls.edges.map((e, i) => (e.n[0] * 0 + e.n[1] * 11 - e.c > -1.2 ? i : -1)).filter((i) => i >= 0);
      const run = (frames) => { let f; for (let k = 0; k < frames; k++) f = A.fadeWalls(0.016); return f; };
      const out = run(8); // 0.128 s
      r.eye = [0, 2, 0];
      const midway = run(9); // 0.144 s
      const back = run(10); // 0.304 s in all
      return { near: near.length, gone: near.every((i) => out[i] === 0), others: out.filter((f) => f === 1).length,
        returning: near.every((i) => midway[i] > 0.4 && midway[i] < 0.6), back: back.every((f) => f === 1), sections: out.length };
    });
    assert.ok(fades.near > 0);
    assert.deepEqual({ ...fades, near: undefined }, {
      near: undefined, gone: true, others: fades.sections - fades.near, returning: true, back: true, sections: 14,
    });
    assert.deepEqual(errors, []);
    await close();
  });
});
