// The effects on the real page, driven by simulation steps: a blocked jab's blue sparks and
// shake, a landed hit's flash on the flash layer, pausing freezing sparks, dust and surface
// particles, the guard aura and the body's `guarding`, a throw on the meadow; screenshots
// mid-effect (a hit, a block, a slam on every surface, each signature effect, the three victory
// effects, the guard aura) and the draw calls and records of a busy frame.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { launchBrowser, outputPath, servePage, unlockRoster } from '../support/harness.mjs';

let server;
let browser;
/** One page for the whole file (boot is slow on a software renderer). */
let page;
const errors = [];

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(() => localStorage.clear());
  await unlockRoster(page);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && ZORV.diagnostics().ready), null, { timeout: 240000 });
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
  await page.evaluate(() => { ZORV.testing = true; });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/**
 * The scene as drawn (no overlays): a frame drawn without advancing anything, read back from the
 * canvas in the same task (page screenshots wait for the compositor, minutes on a busy machine).
 */
async function shot(name) {
  const data = await page.evaluate(() => {
    ZORV.render(0);
    return document.querySelector('#stage').toDataURL('image/png');
  });
  writeFileSync(outputPath(name), Buffer.from(data.slice(data.indexOf(',') + 1), 'base64'));
}

/** A local match on `stage` between two fighters standing `gap` metres apart, in the fight phase. */
async function fight(stage, p1 = 6, p2 = 4, gap = 0.9) {
  await page.evaluate(([s, a, b, d]) => {
    ZORV.setStage(s);
    ZORV.select(0, a);
    ZORV.select(1, b);
    ZORV.start('local');
    const g = ZORV.game;
    for (let k = 0; k < 20 && g.phase !== 'fight'; k++) ZORV.skipCinematic();
    for (let k = 0; k < 400 && g.phase !== 'fight'; k++) ZORV.step(1);
    ZORV.step(2);
    g.fighters[0].x = -d / 2;
    g.fighters[1].x = d / 2;
    g.fighters[0].z = g.fighters[1].z = 0;
    g.fighters[0].meter = g.fighters[1].meter = 100;
    ZORV.step(1);
    ZORV.effects.clear();
    ZORV.render(1 / 60);
  }, [stage, p1, p2, gap]);
}

/** A closer camera on the fight (the effects are small from the fight camera). */
async function close(eye = [0.4, 1.3, 2.6], at = [0, 0.9, 0]) {
  await page.evaluate(([e, a]) => window.ZORV_FIGHTERS.look(e, a), [eye, at]);
}

/** Steps until an event of `type` is raised (at most `limit` steps), each with `inputs`. */
const stepUntil = (type, inputs, limit = 40) => page.evaluate(([t, ins, n]) => {
  const seen = ZORV.events.length;
  for (let k = 0; k < n; k++) {
    ZORV.step(1, k === 0 ? ins : [{ guard: !!ins[0]?.guard }, { guard: !!ins[1]?.guard }]);
    const found = ZORV.events.slice(seen).find((e) => e.type === t);
    if (found) return found;
  }
  return null;
}, [type, inputs, limit]);

describe('effects', () => {
  test('a blocked jab throws 9 blue sparks and sets the shake to 0.023', async () => {
    await fight('aegean');
    await page.evaluate(() => ZORV.step(4, [{}, { guard: true }]));
    const block = await stepUntil('block', [{ actions: ['lp'] }, { guard: true }]);
    assert.ok(block, 'the jab was blocked');
    const after = await page.evaluate(() => {
      const items = ZORV.effects.items;
      return { shake: ZORV.effects.shake, blue: items.filter((p) => p.colour === '#a0daff' || p.colour === '#7abdeb').length };
    });
    assert.equal(after.blue, 9);
    assert.ok(Math.abs(after.shake - 0.023) < 1e-9, `shake ${after.shake}`);
    await page.evaluate(() => ZORV.render(1 / 60));
    await close([0.6, 1.6, 2.6], [0, 1.35, 0]);
    await shot('effects-block.png');
  });

  test('a landed hit raises the flash and the flash layer', async () => {
    await fight('aegean');
    const hit = await stepUntil('hit', [{ actions: ['rp'] }, {}]);
    assert.ok(hit, 'the punch landed');
    assert.equal(hit.kind, 'punch', 'the displayed game enriches the hit');
    const seen = await page.evaluate(() => {
      const flash = ZORV.effects.flash;
      ZORV.render(0);
      return { flash, layer: Number(getComputedStyle(document.getElementById('screen-flash')).opacity), items: ZORV.effects.items.length };
    });
    assert.ok(seen.flash >= 0.06, `flash ${seen.flash}`);
    assert.ok(seen.layer > 0, 'the flash layer shows');
    assert.ok(seen.items >= 12 + 2 + 6, 'the burst and the forward sparks');
    await close([0.6, 1.6, 2.6], [0, 1.35, 0]);
    await shot('effects-hit.png');
  });

  test('pausing freezes sparks, dust and surface particles; resuming continues them', async () => {
    await fight('giza');
    const frozen = await page.evaluate(() => {
      const g = ZORV.game;
      ZORV.effects.burst(0, 1.2, false, 3, 0, 'fire');
      g.emit('land', { fighter: 0, x: -0.45, z: 0, strength: 4 });
      ZORV.render(1 / 60);
      g.paused = true;
      const before = { items: ZORV.effects.items, surface: window.ZORV_SURFACES.list, shake: ZORV.effects.shake };
      for (let k = 0; k < 10; k++) ZORV.render(1 / 60);
      const during = { items: ZORV.effects.items, surface: window.ZORV_SURFACES.list, shake: ZORV.effects.shake };
      g.paused = false;
      ZORV.render(1 / 60);
      const resumed = { items: ZORV.effects.items, surface: window.ZORV_SURFACES.list };
      return { before, during, resumed };
    });
    assert.ok(frozen.before.items.length > 0 && frozen.before.surface.length > 0);
    assert.deepEqual(frozen.during, frozen.before);
    assert.notDeepEqual(frozen.resumed.items.map((p) => p.y), frozen.before.items.map((p) => p.y));
    assert.notDeepEqual(frozen.resumed.surface.map((p) => p.y), frozen.before.surface.map((p) => p.y));
  });

  test('the guard aura and the body class while a fighter guards', async () => {
    await fight('aegean');
    const guard = await page.evaluate(() => {
      ZORV.step(1, [{}, { guard: true }]);
      ZORV.render(1 / 60);
      const perfect = ZORV.effects.update(0).filter((r) => r.colour === '#dff8ff').length;
      ZORV.step(8, [{}, { guard: true }]);
      ZORV.render(1 / 60);
      const plain = ZORV.effects.update(0).filter((r) => r.colour === '#73cfff').length;
      return { perfect, plain, body: document.body.classList.contains('guarding') };
    });
    assert.deepEqual(guard, { perfect: 1, plain: 1, body: true });
    await close([1.4, 1.4, 2.2], [0.4, 1.1, 0]);
    await shot('effects-guard-aura.png');
    await page.evaluate(() => { ZORV.step(1, [{}, {}]); ZORV.render(1 / 60); });
    assert.equal(await page.evaluate(() => document.body.classList.contains('guarding')), false);
  });

  test('a throw on the meadow kicks up blades, clods, dust and motes; slams on every surface', async () => {
    await fight('aegean', 6, 4, 0.7);
    const impact = await stepUntil('throwImpact', [{ actions: ['throw'] }, {}], 200);
    assert.ok(impact, 'the throw slammed');
    const kinds = await page.evaluate(() => {
      ZORV.render(1 / 60);
      const count = {};
      for (const p of window.ZORV_SURFACES.list) count[p.kind] = (count[p.kind] ?? 0) + 1;
      return count;
    });
    assert.ok(kinds.blade >= 20 && kinds.chip >= 10 && kinds.dust >= 6 && kinds.mote >= 9, JSON.stringify(kinds));
    await close([0.3, 0.8, 2.2], [0, 0.3, 0]);
    await shot('effects-slam-aegean.png');
    for (const stage of ['giza', 'ephesus', 'cave', 'alexandria', 'colosseum']) {
      await fight(stage);
      const list = await page.evaluate(() => {
        ZORV.game.emit('throwImpact', { x: 0, z: 0, fighter: 1 });
        for (let k = 0; k < 6; k++) ZORV.render(1 / 60);
        return window.ZORV_SURFACES.list.map((p) => p.kind);
      });
      assert.ok(list.length > 20, `${stage}: ${list.length} surface particles`);
      await close([0.3, 0.8, 2.2], [0, 0.3, 0]);
      await shot(`effects-slam-${stage}.png`);
    }
  });

  // Each signature effect mid-move: fighter, move, attack frame relative to the move's start,
  // and what its records must hold.
  const SIGNATURES = [
    { name: 'thales-sphere', char: 0, key: 'special', at: 12, want: (r) => r.some((x) => x.mesh === 'ring') && r.some((x) => x.mesh === 'nun') },
    { name: 'pythagoras-tetractys', char: 2, key: 'special', at: 'projectile', gap: 5, want: (r) => r.filter((x) => x.mesh === 'tri').length >= 3 },
    { name: 'heraclitus-eyes', char: 3, key: 'special', at: 4, want: (r) => r.some((x) => x.colour === '#ff3a16') },
    { name: 'plato-astral', char: 4, key: 'special', at: 6, want: (r) => r.filter((x) => x.mesh === 'ghost').length === 3 },
    { name: 'socrates-hemlock', char: 5, key: 'special', at: 2, want: (r, items) => items.filter((p) => p.colour === '#7ee36e' || p.colour === '#3fb04a').length >= 15 },
    { name: 'plotinus-emanation', char: 8, key: 'special', at: 'projectile', gap: 5, want: (r) => r.some((x) => x.colour === '#e7dcff') },
    { name: 'plotinus-super', char: 8, key: 'super', at: 0, want: (r) => r.some((x) => x.mesh === 'orb' && x.colour === '#ffffff') },
    { name: 'julian-sun', char: 9, key: 'special', at: 0, want: (r) => r.some((x) => x.colour === '#ffd35c') },
    { name: 'marcus-parry', char: 10, key: 'special', at: null, want: (r) => r.some((x) => x.colour === '#ffe3a0') },
    { name: 'thoth-glyph', char: 11, key: 'special', at: 0, want: (r) => r.some((x) => x.colour === '#f2b233') },
    { name: 'thoth-super', char: 11, key: 'super', at: 0, want: (r) => r.some((x) => x.colour === '#e8efff') },
  ];

  test('each fighter\'s signature effect is drawn mid-move', async () => {
    for (const s of SIGNATURES) {
      await fight('aegean', s.char, s.char === 4 ? 6 : 4, s.gap ?? 1.6);
      const records = await page.evaluate(([key, at]) => {
        const g = ZORV.game;
        const f = g.fighters[0];
        if (!g.beginAttack(0, key)) return null;
        // A parry window opens at its own first frame; a thrown sign or an emanation is drawn
        // once it flies; the others run to `at` after the start.
        if (at === 'projectile') {
          for (let k = 0; k < 200 && g.projectiles.length === 0; k++) ZORV.step(1);
        } else {
          const target = at === null ? (f.attack.parry?.[0] ?? 0) + 1 : f.attack.start + at;
          for (let k = 0; k < 200 && f.attack && f.attackFrame < target; k++) ZORV.step(1);
        }
        ZORV.render(1 / 60);
        ZORV.step(1);
        ZORV.render(1 / 60);
        return { records: ZORV.effects.update(0), items: ZORV.effects.items };
      }, [s.key, s.at]);
      assert.ok(records, `${s.name}: the move started`);
      assert.ok(s.want(records.records, records.items),
        `${s.name}: ${JSON.stringify([...new Set(records.records.map((r) => r.mesh + r.colour))])}`);
      await close([0, 1.7, 4.6], [0, 1.2, 0]);
      await shot(`effects-signature-${s.name}.png`);
    }
  });

  test('the three victory effects', async () => {
    for (const [char, fx, colour] of [[0, 'water', '#7dd8ff'], [2, 'triangle', '#ffe88a'], [3, 'fire', '#ff4b1f']]) {
      await fight('aegean', char, 4, 1.6);
      const drawn = await page.evaluate(([v, c]) => {
        const f = ZORV.game.fighters[0];
        f.victoryFx = v;
        if (v === 'fire') f.burningEyes = 9999;
        ZORV.render(1 / 60);
        return ZORV.effects.update(0).filter((r) => r.colour === c).length;
      }, [fx, colour]);
      assert.ok(drawn > 0, `${fx}: drawn`);
      await close([-0.3, 1.6, 1.6], [-0.8, 1.45, 0]);
      await shot(`effects-victory-${fx}.png`);
    }
  });

  test('a busy frame: few draw calls per mesh and blend mode; the peak counts', async () => {
    await fight('giza', 3, 0, 0.9);
    const stats = await page.evaluate(() => {
      const g = ZORV.game;
      for (let k = 0; k < 30; k++) {
        g.emit('hit', { x: 0, y: 1.3, z: 0, rank: 3, fighter: 1, attacker: 0, kind: 'punch', element: 'fire', dx: 1, dz: 0 });
        g.emit('block', { x: 0, y: 1.1, z: 0, fighter: 1 });
        window.ZORV_SURFACES.kick(0, 0, 3);
        ZORV.step(1, [{ actions: k % 12 === 0 ? ['rk'] : [] }, {}]);
        ZORV.render(1 / 60);
      }
      return ZORV.effects.stats();
    });
    console.log(`busy frame: ${stats.records} records, ${stats.batched} batched, ${stats.drawCalls} draw calls; ` +
      `${stats.items} particles, ${stats.surface} surface; peak ${stats.peakItems} particles, ${stats.peakRecords} records`);
    assert.equal(stats.surface, 420);
    assert.ok(stats.drawCalls < 40, `${stats.drawCalls} draw calls for ${stats.records} records`);
    assert.equal(stats.droppedRecords, 0);
    await shot('effects-busy.png');
    assert.deepEqual(errors, []);
  });
});
