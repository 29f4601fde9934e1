// The fight HUD, the training panel, the round banners and controller rumble on the real page,
// driven step by step through window.ZORV.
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

/**
 * Starts a match with the intro skipped and the HUD visible as match start leaves it
 * (the menus are not part of this page's test: the HUD is revealed here directly).
 */
async function fight(mode, p1 = 6, p2 = 4) {
  await page.evaluate(([mode, p1, p2]) => {
    const Z = window.ZORV;
    Z.select(0, p1);
    Z.select(1, p2);
    Z.start(mode);
    Z.skipCinematic();
    window.ZORV_BANNER.hide();
    document.getElementById('hud').hidden = false;
    document.body.classList.add('playing');
    document.getElementById('training-panel').hidden = mode !== 'training';
    document.getElementById('arena-name').textContent = 'AEGEAN MEADOW';
    document.getElementById('mode-label').textContent = mode === 'training' ? 'TRAINING' : 'LOCAL VERSUS';
    Z.render(1 / 60);
  }, [mode, p1, p2]);
}

/** Applies field values to the game record (`game`) and fighters (`f0`, `f1`), draws one frame. */
async function drawWith(fields) {
  await page.evaluate((fields) => {
    const g = window.ZORV.game;
    for (const [k, v] of Object.entries(fields.game ?? {})) g[k] = v;
    for (const i of [0, 1]) {
      for (const [k, v] of Object.entries(fields[`f${i}`] ?? {})) g.fighters[i][k] = v;
    }
    window.ZORV.render(1 / 60);
  }, fields);
}

const classesOf = (selector) => page.evaluate((s) => [...document.querySelector(s).classList], selector);
const text = (selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);

/** Steps until `predicate` (evaluated against ZORV.game) holds; at most `limit` steps. */
async function stepUntil(predicate, limit = 2000) {
  const ok = await page.evaluate(([source, limit]) => {
    const holds = new Function('g', `return (${source});`);
    for (let i = 0; i < limit; i++) {
      if (holds(window.ZORV.game)) return true;
      window.ZORV.step(1);
    }
    return holds(window.ZORV.game);
  }, [predicate, limit]);
  assert.ok(ok, `never reached: ${predicate}`);
}

/** Waits until the banner has shown everything it holds; returns the last `count` cards shown. */
async function lastCardsShown(count) {
  await page.waitForFunction(() => !window.ZORV_BANNER.current && window.ZORV_BANNER.waiting.length === 0,
    null, { timeout: 15000, polling: 100 });
  return page.evaluate((count) => window.ZORV_BANNER.history.slice(-count), count);
}

describe('fight HUD', () => {
  test('health, danger and timer states at their thresholds', async () => {
    await fight('local');
    const cases = [
      { hp: [250, 1000], low: true, ko: false, danger: true },
      { hp: [251, 1000], low: false, ko: false, danger: false },
      { hp: [0, 1000], low: false, ko: true, danger: false },
      { hp: [1, 1000], low: true, ko: false, danger: true },
    ];
    for (const c of cases) {
      await drawWith({ f0: { hp: c.hp[0] }, f1: { hp: c.hp[1] } });
      const area = await classesOf('#health-area1');
      assert.equal(area.includes('v11-low'), c.low, `low at ${c.hp[0]}`);
      assert.equal(area.includes('v11-ko'), c.ko, `K.O. at ${c.hp[0]}`);
      assert.equal((await classesOf('body')).includes('pro-danger'), c.danger, `danger at ${c.hp[0]}`);
      assert.equal(await page.evaluate(() => document.getElementById('health1').style.width), `${c.hp[0] / 10}%`);
    }
    // The damage strip trails the health and drains toward it.
    const strip = await page.evaluate(() => parseFloat(document.getElementById('damage1').style.width));
    assert.ok(strip > 0.1 && strip < 100, `damage strip at ${strip}%`);

    for (const [timer, shown, urgent] of [[601, '11', false], [600, '10', true], [1, '1', true], [0, '0', false]]) {
      await drawWith({ game: { timer } });
      assert.equal(await text('#timer'), shown, `timer ${timer}`);
      assert.equal((await classesOf('#timer')).includes('pro-urgent'), urgent, `urgency at ${timer}`);
    }
  });

  test('combo readout: nothing for one hit, count and damage from two, gone 100 frames later', async () => {
    await fight('local');
    const frame = await page.evaluate(() => window.ZORV.game.frame);
    const cases = [
      { count: 1, at: frame, expect: '' },
      { count: 2, at: frame, expect: '2 HIT COMBO38 DAMAGE' },
      { count: 5, at: frame - 99, expect: '5 HIT COMBO38 DAMAGE' },
      { count: 5, at: frame - 100, expect: '' },
    ];
    for (const c of cases) {
      await drawWith({ f0: { comboCount: c.count, comboTotal: 38, comboAt: c.at } });
      assert.equal(await text('#combo1'), c.expect, `${c.count} hits, ${frame - c.at} frames ago`);
    }
  });

  test('meter, pips, call-outs, labels and the match-state line', async () => {
    await fight('local');
    await drawWith({
      f0: { meter: 99.99, rounds: 1, feedback: 'COUNTER HIT', feedbackAt: 0 },
      f1: { meter: 42.7, rounds: 0 },
      game: { frame: 64 },
    });
    assert.equal(await text('#meter-label1'), 'FULL METER');
    assert.equal(await text('#meter-label2'), '42%');
    assert.ok((await classesOf('.meter1')).includes('ready'));
    assert.ok(!(await classesOf('.meter2')).includes('ready'));
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#pips1 .pip')].map((p) => p.classList.contains('won'))), [true, false]);
    assert.equal(await text('#feedback1'), 'COUNTER HIT');
    assert.equal(await text('#pro-match-state'), 'MATCH POINT · PLAYER I');
    assert.equal(await text('#hud-name1'), 'ARISTOTLE');
    assert.equal(await text('#input-label1'), 'PLAYER I · KEYBOARD');
    assert.equal(await text('#input-label2'), 'PLAYER II · KEYBOARD');

    await drawWith({ f1: { rounds: 1 }, game: { frame: 65 } });
    assert.equal(await text('#feedback1'), '', 'the call-out is gone 65 frames after it was set');
    assert.equal(await text('#pro-match-state'), 'FINAL ROUND');
    assert.ok((await classesOf('#pro-match-state')).includes('final'));
  });

  test('the round winner is announced once, 80 frames into the ending, by full name', async () => {
    await fight('local', 10, 4); // Marcus Aurelius against Plato
    await drawWith({ f1: { hp: 0 } });
    await page.evaluate(() => window.ZORV.step(1));
    await stepUntil("g.phase === 'ending' && g.phaseFrame === 80");
    const winnerCards = () => page.evaluate(() => {
      const b = window.ZORV_BANNER;
      return [b.current, ...b.waiting].filter((c) => c && c.small === 'ROUND WINNER');
    });
    await drawWith({});
    assert.deepEqual(await winnerCards(), [], 'not before frame 81');
    await page.evaluate(() => { window.ZORV.step(1); window.ZORV.render(1 / 60); });
    const cards = await winnerCards();
    assert.equal(cards.length, 1);
    assert.deepEqual(cards[0], { small: 'ROUND WINNER', big: 'MARCUS AURELIUS', foot: '', duration: 1.4 });
    for (let i = 0; i < 3; i++) await page.evaluate(() => { window.ZORV.step(1); window.ZORV.render(1 / 60); });
    assert.equal((await winnerCards()).length, 1, 'shown once per round');
  });

  test('round two opens with ROUND 2, ROUND II and FIGHT twice', async () => {
    await fight('local');
    await drawWith({ f1: { hp: 0 } });
    await stepUntil("g.phase === 'intro' && g.round === 2");
    await stepUntil("g.phase === 'fight'");
    const shown = await lastCardsShown(4);
    assert.deepEqual(shown, [
      { small: 'FIRST TO TWO ROUNDS', big: 'ROUND 2', foot: '', duration: 1.1 },
      { small: 'FIRST TO TWO ROUNDS', big: 'ROUND II', foot: 'MATCH POINT POSSIBLE', duration: 0.56 },
      { small: '', big: 'FIGHT', foot: '', duration: 0.65 },
      { small: '', big: 'FIGHT', foot: '', duration: 0.46 },
    ]);
  });
});

describe('banner queue', () => {
  test('only round-framing cards pass; a long big text gets the smaller type', async () => {
    await fight('local');
    const cases = [
      { phase: 'fight', big: 'ROUND 3', shown: true },
      { phase: 'fight', big: 'ROUNDHOUSE', shown: false },
      { phase: 'fight', big: 'k.o.', shown: true },
      { phase: 'fight', big: 'THROW ESCAPE', shown: false },
      { phase: 'fight', big: 'SOCRATES', shown: false },
      { phase: 'fight', big: '', shown: false },
      { phase: 'ending', big: 'MARCUS', shown: true },
      { phase: 'ending', big: 'THALES OF MILETUS', shown: true, size: 0.044 * 1280 },
      { phase: 'ending', big: 'DRAW', shown: true, size: 0.08 * 1280 },
    ];
    for (const c of cases) {
      const r = await page.evaluate(({ phase, big }) => {
        const b = window.ZORV_BANNER;
        b.hide();
        window.ZORV.game.phase = phase;
        b.show('', big, '', 5);
        const strong = document.querySelector('#banner strong');
        return { current: b.current?.big ?? null, size: parseFloat(getComputedStyle(strong).fontSize) };
      }, c);
      assert.equal(r.current, c.shown ? c.big : null, `"${c.big}" in ${c.phase}`);
      if (c.size) assert.ok(Math.abs(r.size - c.size) < 1, `"${c.big}" at ${r.size}px`);
    }
    await page.evaluate(() => window.ZORV_BANNER.hide());
  });

  test('a sixth card queued behind four waiting drops the oldest waiting one', async () => {
    await fight('local');
    await page.evaluate(() => {
      const b = window.ZORV_BANNER;
      b.hide();
      for (let n = 1; n <= 6; n++) b.show('', `ROUND ${n}`, '', 0.1);
    });
    assert.deepEqual(await page.evaluate(() => window.ZORV_BANNER.waiting.map((c) => c.big)),
      ['ROUND 3', 'ROUND 4', 'ROUND 5', 'ROUND 6']);
    const shown = await lastCardsShown(5);
    assert.deepEqual(shown.map((c) => c.big), ['ROUND 1', 'ROUND 3', 'ROUND 4', 'ROUND 5', 'ROUND 6']);
    assert.ok(shown.every((c) => c.duration === 0.32), 'durations are at least 0.32 s');
  });
});

describe('controllers', () => {
  test('a rank-3 hit rumbles the victim at 0.59 for 101 ms and the attacker at 0.225 for 45 ms', async () => {
    await fight('local');
    const r = await page.evaluate(() => {
      const effects = [[], []];
      const pad = (index, id) => ({
        index, id, connected: true, mapping: 'standard',
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
        axes: [0, 0, 0, 0],
        vibrationActuator: {
          playEffect(type, params) { effects[index].push({ type, ...params }); return Promise.resolve('complete'); },
        },
      });
      const pads = [
        pad(0, 'Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 02fd)'),
        pad(1, 'DualSense Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)'),
      ];
      navigator.getGamepads = () => pads;
      document.body.classList.remove('playing');
      const Z = window.ZORV;
      Z.input.poll(100);
      const chip = document.getElementById('connection');
      const status = {
        chip: chip.textContent,
        chipShown: getComputedStyle(chip).display !== 'none',
        hasPad: document.body.classList.contains('v11-has-pad'),
        toast: document.getElementById('toast').textContent,
      };
      Z.render(1 / 60);
      status.labels = [document.getElementById('input-label1').textContent, document.getElementById('input-label2').textContent];

      // Player 1 lands a rank-3 blow on player 2 standing right in front of him.
      const g = Z.game;
      g.fighters[0].x = -0.45;
      g.fighters[1].x = 0.45;
      const seen = Z.events.length;
      Z.step(1, [{ actions: ['rk'] }]);
      Z.step(40);
      const hits = Z.events.slice(seen).filter((e) => e.type === 'hit');
      navigator.getGamepads = () => [];
      Z.input.poll(101);
      return { status, hits: hits.map((e) => ({ rank: e.rank, fighter: e.fighter, attacker: e.attacker })), effects };
    });
    assert.deepEqual(r.status, {
      chip: 'P1 · Xbox Wireless Controller   ·   P2 · DualSense Wireless Controller',
      chipShown: true,
      hasPad: true,
      toast: 'Two controllers connected.',
      labels: ['PLAYER I · GAMEPAD', 'PLAYER II · GAMEPAD'],
    });
    assert.deepEqual(r.hits, [{ rank: 3, fighter: 1, attacker: 0 }]);
    const [attacker] = r.effects[0];
    const [victim] = r.effects[1];
    assert.equal(victim.type, 'dual-rumble');
    assert.ok(Math.abs(victim.strongMagnitude - 0.59) < 1e-9, `victim at ${victim.strongMagnitude}`);
    assert.equal(victim.duration, 101);
    assert.ok(Math.abs(attacker.strongMagnitude - 0.225) < 1e-9, `attacker at ${attacker.strongMagnitude}`);
    assert.equal(attacker.duration, 45);
  });
});

describe('training panel', () => {
  test('the suggested string: hand-picked for the first five fighters, else from the string routes', async () => {
    for (const [char, route] of [[1, '1 › d/f+1 › 2'], [4, '1 › d/f+1 › f+3'], [6, '1 › 2 › f+3 › 4'], [7, '1 › 2 › f+2 › 3']]) {
      await fight('training', char, 4);
      assert.equal(await text('#train-route'), route, `fighter ${char}`);
    }
    assert.equal(await text('#timer'), '∞');
    assert.equal(await text('#round-label'), 'PRACTICE');
    assert.equal(await text('#input-label2'), 'TRAINING DUMMY');
    assert.equal(await text('#train-frames'), 'LAND A HIT TO MEASURE');
  });

  test('the dummy button cycles stand, guard all, sparring and back, setting the game flags', async () => {
    await fight('training');
    await drawWith({ game: { trainingGuard: false, trainingCPU: false } });
    const seen = [await text('#dummy-button')];
    for (let k = 0; k < 3; k++) {
      seen.push(await page.evaluate(() => {
        document.getElementById('dummy-button').click();
        const g = window.ZORV.game;
        return [document.getElementById('dummy-button').textContent, g.trainingGuard, g.trainingCPU];
      }));
    }
    assert.deepEqual(seen, [
      'DUMMY: STAND',
      ['DUMMY: GUARD ALL', true, false],
      ['DUMMY: SPARRING', false, true],
      ['DUMMY: STAND', false, false],
    ]);
  });
});

describe('screenshots', () => {
  async function fightScene(width, height, name) {
    await page.setViewportSize({ width, height });
    await fight('local', 10, 3);
    await page.evaluate(() => {
      // The stepped page's clock stands still, so an earlier test's toast would never fade.
      document.getElementById('toast').classList.remove('show');
      const Z = window.ZORV;
      const g = Z.game;
      g.fighters[0].x = -0.8;
      g.fighters[1].x = 0.8;
      Z.step(30);
      Object.assign(g.fighters[0], { hp: 640, displayHP: 700, meter: 100, rounds: 1, comboCount: 4, comboTotal: 86, comboAt: g.frame, feedback: 'COUNTER HIT', feedbackAt: g.frame });
      Object.assign(g.fighters[1], { hp: 230, displayHP: 330, meter: 37, rounds: 0 });
      g.timer = 2700;
      Z.render(1 / 60);
    });
    // Pulsing states are drawn at rest: software compositing of endless animations is slow.
    await page.screenshot({ path: outputPath(name), timeout: 120000, animations: 'disabled' });
  }

  async function trainingScene(width, height, name) {
    await page.setViewportSize({ width, height });
    await fight('training', 6, 4);
    await page.evaluate(() => {
      const Z = window.ZORV;
      const g = Z.game;
      g.fighters[0].x = -0.45;
      g.fighters[1].x = 0.45;
      Z.step(1, [{ actions: ['lp'] }]);
      Z.step(10);
      Z.step(1, [{ actions: ['rp'] }]);
      Z.step(24);
      g.trainingGuard = true;
      Z.render(1 / 60);
    });
    // Pulsing states are drawn at rest: software compositing of endless animations is slow.
    await page.screenshot({ path: outputPath(name), timeout: 120000, animations: 'disabled' });
  }

  test('mid-fight and training at 1280x720 and 844x390', async () => {
    await fightScene(1280, 720, 'hud-fight.png');
    await fightScene(844, 390, 'hud-fight-phone.png');
    await trainingScene(1280, 720, 'hud-training.png');
    await trainingScene(844, 390, 'hud-training-phone.png');
    await page.setViewportSize({ width: 1280, height: 720 });
  });
});
