// The CPU opponent on the real page: window.ZORV_CPU, VS COMPUTER at EASY and HARD against an
// idle player, and the training dummy sparring. One booted page, driven step by step.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 1280, height: 720 });
  assert.equal(opened.bootError, null);
  page = opened.page;
  await page.evaluate(() => { window.ZORV.testing = true; });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Starts `mode` with Socrates against Plato at `level`, past the intro. */
async function startAt(mode, level, sparring = false) {
  await page.evaluate(({ mode, level, sparring }) => {
    const Z = window.ZORV;
    Z.select(0, 5);
    Z.select(1, 4);
    Z.start(mode);
    Z.skipCinematic();
    window.ZORV_BANNER?.hide();
    Z.game.difficulty = level;
    if (sparring) Z.game.trainingCPU = true;
  }, { mode, level, sparring });
}

/**
 * Steps `n` with player I idle; the CPU's started moves and the damage it dealt. Player I's health
 * is topped up before each step, so that a stronger CPU does not end the round sooner and get
 * fewer steps counted than a weaker one.
 */
function play(n) {
  return page.evaluate((n) => {
    const Z = window.ZORV;
    let moves = 0;
    let damage = 0;
    let guards = 0;
    for (let i = 0; i < n && Z.game.phase === 'fight'; i++) {
      const cpu = Z.game.fighters[1];
      const id = cpu.atkId;
      Z.game.fighters[0].hp = 1000;
      const hp = Z.game.fighters[0].hp;
      Z.step(1);
      if (cpu.atkId !== id) moves++;
      damage += Math.max(0, hp - Z.game.fighters[0].hp);
      if (cpu.state === 'guard' || cpu.blocking) guards++;
    }
    return { moves, damage, guards, mind: window.ZORV_CPU.mind(), seen: window.ZORV_CPU.perceived() };
  }, n);
}

describe('CPU opponent', () => {
  test('ZORV_CPU publishes the level table and the kits', async () => {
    const { levels, kit } = await page.evaluate(() => ({
      levels: window.ZORV_CPU.AIP,
      kit: window.ZORV_CPU.kit(5),
    }));
    assert.deepEqual(levels.map((l) => l.name), ['EASY', 'NORMAL', 'HARD']);
    assert.deepEqual(levels.map((l) => l.delay), [24, 15, 9]);
    assert.deepEqual(levels.map((l) => l.gap), [[30, 24], [17, 12], [9, 9]]);
    assert.ok(kit.length >= 10);
    assert.ok(kit.every((k) => k.reach > 0 && typeof k.entry.startup === 'number'));
    assert.deepEqual(kit.filter((k) => !k.choosable).map((k) => k.key), ['d1', 'd2']);
  });

  test('VS COMPUTER: the CPU approaches and fights; HARD keeps its guard up far more than EASY', async () => {
    await page.evaluate(() => { window.ZORV.start('local'); window.ZORV.skipCinematic(); });
    assert.equal(await page.evaluate(() => window.ZORV_CPU.mind()), null);

    // Guarding is a random decision, and one 900-step bout varies a lot (EASY 0-68 steps, HARD
    // 40-232 on this page): three bouts per level are summed.
    const results = {};
    for (const level of [0, 2]) {
      results[level] = { guards: 0, moves: 0 };
      for (let bout = 0; bout < 3; bout++) {
        await startAt('cpu', level);
        const r = await play(900);
        assert.ok(r.mind, 'a mind while the CPU plays');
        assert.ok(r.seen && typeof r.seen.x === 'number', 'a perceived rival');
        assert.ok(r.moves > 3, `the CPU attacks (level ${level}: ${r.moves} moves)`);
        results[level].guards += r.guards;
        results[level].moves += r.moves;
      }
      await page.evaluate(() => window.ZORV.render(1 / 60));
      await page.screenshot({ path: outputPath(`cpu-vs-computer-${level === 0 ? 'easy' : 'hard'}.png`) });
    }
    // Against a player who does nothing HARD keeps its guard up within his reach (guardUp 0.45 at
    // a free decision every 9-17 steps); EASY rarely does (0.08 every 30-53 steps). The exact
    // rates are the native CPU tests' to pin; here the whole page must show the difference.
    assert.ok(results[2].guards > results[0].guards * 1.2,
      `HARD guards more than EASY (${results[2].guards} vs ${results[0].guards} steps over three bouts; ` +
      `moves ${results[2].moves} vs ${results[0].moves})`);
  });

  test('training: the dummy spars in its sparring setting only', async () => {
    await startAt('training', 1);
    const still = await play(400);
    assert.equal(still.moves, 0);
    assert.equal(still.mind, null);
    await startAt('training', 1, true);
    const spar = await play(900);
    assert.ok(spar.moves > 2, `the sparring dummy attacks (${spar.moves})`);
    assert.ok(spar.mind);
    await page.evaluate(() => window.ZORV.render(1 / 60));
    await page.screenshot({ path: outputPath('cpu-training-sparring.png') });
  });
});
