// The arena select, the loading card and starting a match, on the real page: browsing and
// leaving the arena select, fate, the loading card's skip rules and quotation draw, the rematch
// and the palette rule for mirror matches.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage, unlockRoster } from '../support/harness.mjs';

let server;
let browser;
/** One page for the whole file (boot is slow on a software renderer); each test sets up what it needs. */
let page;
const errors = [];

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(() => localStorage.clear());
  await unlockRoster(page);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && ZORV.diagnostics().ready), null, { timeout: 240000 });
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 20000 });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Every test starts with no arena select and no loading card up, whatever the last one left. */
const reset = () => page.evaluate(() => {
  ZORV_STAGESELECT.close(false);
  ZORV_LOADQ.finish();
});

const shot = (name) => page.screenshot({ path: outputPath(name), timeout: 180000 });

const screenState = (page) => page.evaluate(() => ({
  open: ZORV_STAGESELECT.isOpen,
  index: ZORV_STAGESELECT.index,
  stage: ZORV.stage,
  arena: ZORV.arena.id,
  dataScreen: document.body.dataset.screen,
  stored: JSON.parse(localStorage.getItem('zorv-settings-0.4') || '{}').stage ?? null,
}));

/** Waits until the CSS animations under `selector` have run (infinite ones aside). */
const animationsSettled = (selector) => page.waitForFunction((sel) => [...document.querySelectorAll(sel)]
  .every((el) => el.getAnimations({ subtree: true }).every((a) => a.playState === 'finished' || a.effect.getTiming().iterations === Infinity)), selector);

/** Waits until the previewed arena has been adopted (a fresh build waits behind the fade). */
const previewSettled = (page) =>
  page.waitForFunction(() => ZORV.arena.id === ZORV.stage && !document.getElementById('ss-fade').classList.contains('on'));

// Taken first, while the game still stands in its boot-time menu phase behind the screens.
describe('screenshots', () => {
  test('arena select and loading card at 1280x720 and 844x390', async () => {
    await reset();
    const sizes = [['', { width: 1280, height: 720 }], ['-phone', { width: 844, height: 390 }]];
    await page.evaluate(() => {
      ZORV.setStage('aegean');
      ZORV.select(0, 5);
      ZORV.select(1, 3);
      ZORV_STAGESELECT.open();
    });
    await page.keyboard.press('ArrowRight'); // giza
    await previewSettled(page);
    for (const [suffix, viewport] of sizes) {
      await page.setViewportSize(viewport);
      await animationsSettled('#stage-select');
      await shot(`stage-select${suffix}.png`);
    }
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft'); // fate
    await animationsSettled('#stage-select');
    await shot('stage-select-fate-phone.png');
    await page.evaluate(() => ZORV_STAGESELECT.close(true));
    for (const [suffix, viewport] of sizes) {
      await page.setViewportSize(viewport);
      // The card's closing timer is held back so that a slow screenshot still finds it up.
      await page.evaluate(() => {
        const plain = window.setTimeout;
        window.setTimeout = (fn, ms, ...rest) => plain(fn, ms >= 2000 ? 3600000 : ms, ...rest);
        try {
          ZORV_LOADQ.run('cave', () => {});
        } finally {
          window.setTimeout = plain;
        }
      });
      await page.waitForFunction(() => document.getElementById('lq').classList.contains('ready'));
      await animationsSettled('#lq');
      await shot(`loading-card${suffix}.png`);
      await page.evaluate(() => ZORV_LOADQ.finish());
    }
    await page.setViewportSize(sizes[0][1]);
    assert.deepEqual(errors, []);
  });
});

describe('arena select', () => {
  test('opens on the stored arena; keys and pad actions move with wrap; back keeps the highlighted arena', async () => {
    await reset();
    await page.evaluate(() => {
      ZORV.testing = false;
      ZORV.setStage('ephesus');
      ZORV_STAGESELECT.open();
    });
    const opened = await page.evaluate(() => ({
      list: ZORV_STAGESELECT.LIST,
      cards: document.querySelectorAll('#ss-cards .ss-card').length,
      selected: document.querySelector('#ss-cards .ss-card.selected .ss-card-name').textContent,
      previewOpen: document.getElementById('stage-select').classList.contains('open'),
      go: document.querySelector('#ss-go .ss-go-label').textContent,
    }));
    assert.deepEqual(opened, {
      list: ['aegean', 'giza', 'ephesus', 'cave', 'alexandria', 'colosseum', 'fate'],
      cards: 7, selected: 'EPHESUS', previewOpen: true, go: 'BEGIN THE BOUT',
    });
    assert.deepEqual(await screenState(page),
      { open: true, index: 2, stage: 'ephesus', arena: 'ephesus', dataScreen: 'stage', stored: 'ephesus' });

    // Each move from the last index, as keys (read by the screen itself) or as pad actions.
    const moves = [
      { key: 'ArrowRight', index: 3, stage: 'cave' },
      { key: 'KeyS', index: 4, stage: 'alexandria' },
      { key: 'Numpad6', index: 5, stage: 'colosseum' },
      { pad: 'right', index: 6, stage: 'colosseum' }, // fate: the stored arena stays
      { key: 'ArrowDown', index: 0, stage: 'aegean' }, // wraps
      { key: 'ArrowLeft', index: 6, stage: 'aegean' },
      { key: 'KeyW', index: 5, stage: 'colosseum' },
      { pad: 'up', index: 4, stage: 'alexandria' },
      { key: 'Numpad8', index: 3, stage: 'cave' },
    ];
    for (const move of moves) {
      if (move.key) await page.keyboard.press(move.key);
      else await page.evaluate((a) => ZORV.input.onMenu(a, 0, 'pad'), move.pad);
      if (move.index !== 6) await previewSettled(page);
      const s = await screenState(page);
      assert.deepEqual({ index: s.index, stage: s.stage, stored: s.stored, arena: s.arena },
        { index: move.index, stage: move.stage, stored: move.stage, arena: move.stage }, JSON.stringify(move));
    }

    await page.keyboard.press('Escape');
    assert.deepEqual(await screenState(page),
      { open: false, index: 3, stage: 'cave', arena: 'cave', dataScreen: 'select', stored: 'cave' });
    // The keys belong to the input manager again once the screen is closed.
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => ZORV.stage), 'cave');
    assert.deepEqual(errors, []);
  });

  test('fate keeps the preview and draws an arena only when the bout begins', async () => {
    await reset();
    await page.evaluate(() => {
      ZORV.testing = true; // no loading card: the bout starts at once
      ZORV.setStage('aegean');
      ZORV_STAGESELECT.open();
    });
    await page.keyboard.press('KeyR');
    const browsing = await screenState(page);
    assert.deepEqual({ index: browsing.index, stage: browsing.stage, arena: browsing.arena },
      { index: 6, stage: 'aegean', arena: 'aegean' });
    const started = await page.evaluate(() => {
      const draws = [0.99, 0.5];
      Math.random = () => draws.shift() ?? 0;
      ZORV_STAGESELECT.go();
      return {
        stage: ZORV.stage, arena: ZORV.arena.id, open: ZORV_STAGESELECT.isOpen, screen: ZORV.screen,
        dataScreen: document.body.dataset.screen, phase: ZORV.game.phase,
        stored: JSON.parse(localStorage.getItem('zorv-settings-0.4')).stage,
        playing: document.body.classList.contains('playing'), menuMode: ZORV.input.menuMode,
      };
    });
    assert.deepEqual(started, {
      stage: 'colosseum', arena: 'colosseum', open: false, screen: 'play', dataScreen: 'play',
      phase: 'intro', stored: 'colosseum', playing: true, menuMode: false,
    });
    assert.deepEqual(errors, []);
  });

  test('previewed arenas come back from the cache at once; a match on another arena frees them', async () => {
    await reset();
    // A press on the open screen, and whether the new preview had to be built behind the fade.
    const browse = (code) => page.evaluate((key) => {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { code: key, bubbles: true, cancelable: true }));
      return { stage: ZORV.stage, arena: ZORV.arena.id, fade: document.getElementById('ss-fade').classList.contains('on') };
    }, code);
    const matchOn = (stage) => page.evaluate((id) => {
      ZORV_STAGESELECT.close(false);
      ZORV.testing = true;
      ZORV.setStage(id);
      ZORV.start('local');
      ZORV_STAGESELECT.open();
    }, stage);

    await page.evaluate(() => { ZORV.testing = true; ZORV.setStage('colosseum'); ZORV.start('local'); });
    await matchOn('cave'); // built on a cleared object list: nothing cached
    assert.deepEqual(await browse('ArrowLeft'), { stage: 'ephesus', arena: 'cave', fade: true });
    await previewSettled(page);
    assert.deepEqual(await browse('ArrowRight'), { stage: 'cave', arena: 'cave', fade: false });
    await matchOn('giza');
    assert.deepEqual(await browse('ArrowLeft'), { stage: 'aegean', arena: 'giza', fade: true });
    await previewSettled(page);
    assert.deepEqual(await browse('ArrowRight'), { stage: 'giza', arena: 'giza', fade: false });
    assert.deepEqual(await browse('ArrowRight'), { stage: 'ephesus', arena: 'giza', fade: true });
    assert.deepEqual(errors, []);
  });
});

describe('loading card', () => {
  test('an early skip is swallowed, a later one starts the bout on the chosen arena', async () => {
    await reset();
    await page.evaluate(() => {
      ZORV.testing = false;
      ZORV.setStage('aegean');
      ZORV.select(0, 3);
      ZORV.select(1, 10);
      ZORV_STAGESELECT.open();
    });
    await page.keyboard.press('ArrowRight'); // giza, built behind the fade
    await previewSettled(page);
    // The bout is begun and every kind of skip tried in the same task, well inside 900 ms.
    const shown = await page.evaluate(() => {
      const press = (code) => document.body.dispatchEvent(new KeyboardEvent('keydown', { code, bubbles: true, cancelable: true }));
      press('Enter');
      press('Space');
      ZORV.input.onMenu('confirm', 0, 'pad');
      document.getElementById('lq').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
      const text = (id) => document.getElementById(id).textContent;
      return {
        active: ZORV_LOADQ.active, dataScreen: document.body.dataset.screen, stage: text('lq-stage'),
        names: [text('lq-p1-name'), text('lq-p2-name')], status: text('lq-status'),
        known: ZORV_LOADQ.QUOTES.some((q) => q.text === text('lq-text') && q.speaker === text('lq-speaker')),
      };
    });
    assert.deepEqual(shown, {
      active: true, dataScreen: 'loading', stage: 'GIZA PLATEAU', names: ['HERACLITUS', 'MARCUS'],
      status: 'BUILDING THE ARENA', known: true,
    });
    // The first press after the card turns skippable (at 900 ms, before its 2.3 s minimum hold).
    const status = await page.evaluate(() => new Promise((resolve) => {
      const card = document.getElementById('lq');
      const seen = new MutationObserver(() => {
        if (!card.classList.contains('ready')) return;
        seen.disconnect();
        const text = document.getElementById('lq-status').textContent;
        document.body.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyL', bubbles: true, cancelable: true }));
        resolve(text);
      });
      seen.observe(card, { attributes: true, attributeFilter: ['class'] });
    }));
    assert.equal(status, 'PRESS ANY BUTTON');
    const finished = await page.evaluate(() => ({
      active: ZORV_LOADQ.active, phase: ZORV.game.phase, screen: ZORV.screen, arena: ZORV.arena.id,
      dataScreen: document.body.dataset.screen, shown: document.getElementById('lq').classList.contains('on'),
      fighters: ZORV.game.fighters.map((f) => f.char), frame: ZORV.game.frame < 30,
    }));
    assert.deepEqual(finished, {
      active: false, phase: 'intro', screen: 'play', arena: 'giza', dataScreen: 'play', shown: false, fighters: [3, 10], frame: true,
    });
    assert.deepEqual(errors, []);
  });

  test('pick never repeats the last quotation and favours the fighters and the arena', async () => {
    await reset();
    const cases = [
      // Aristotle and Plato on the meadow: their seven quotations hold 25.6 of 47.6 weight.
      { chars: [6, 4], stage: 'aegean', speakers: ['Aristotle', 'Plato'], share: 25.6 / 47.6 },
      // Thales and Parmenides in the cave: the three cave passages hold 18 of 54.
      { chars: [0, 1], stage: 'cave', sources: 'Republic VII', share: 18 / 54 },
      // Same passages elsewhere: 0.6 of 36.
      { chars: [0, 1], stage: 'giza', sources: 'Republic VII', share: 0.6 / 36 },
    ];
    const results = await page.evaluate((list) => {
      let seed = 12345;
      Math.random = () => ((seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 4294967296);
      return list.map(({ chars, stage, speakers, sources }) => {
        let repeats = 0;
        let hits = 0;
        let last = null;
        const n = 4000;
        for (let i = 0; i < n; i++) {
          const q = ZORV_LOADQ.pick(chars, stage);
          if (q === last) repeats++;
          last = q;
          if (speakers ? speakers.includes(q.speaker) : q.source.includes(sources)) hits++;
        }
        return { repeats, share: hits / n };
      });
    }, cases);
    results.forEach((r, i) => {
      assert.equal(r.repeats, 0, `case ${i}`);
      // The quotation just shown is left out of each draw, so the shares only approach the weights.
      assert.ok(Math.abs(r.share - cases[i].share) < 0.05, `case ${i}: ${r.share} vs ${cases[i].share}`);
    });
    const table = await page.evaluate(() => ({
      size: ZORV_LOADQ.QUOTES.length,
      cave: ZORV_LOADQ.QUOTES.filter((q) => q.stage === 'cave').length,
      complete: ZORV_LOADQ.QUOTES.every((q) => q.text && q.speaker && q.source && Number.isInteger(q.char) && q.char >= -1 && q.char < 12),
    }));
    assert.deepEqual(table, { size: 29, cave: 3, complete: true });
    assert.deepEqual(errors, []);
  });
});

describe('starting a match', () => {
  test('a rematch keeps the arena and passes neither the arena select nor the loading card', async () => {
    await reset();
    const state = await page.evaluate(async () => {
      ZORV.setStage('ephesus');
      ZORV.start('training');
      const arena = ZORV.arena;
      const objects = ZORV.renderer.objectCount();
      ZORV.step(30);
      ZORV.start(); // the rematch: current mode and arena
      return {
        sameArena: ZORV.arena === arena, objects: ZORV.renderer.objectCount() === objects, mode: ZORV.game.mode,
        frame: ZORV.game.frame, selectOpen: ZORV_STAGESELECT.isOpen, card: ZORV_LOADQ.active,
        screen: ZORV.screen, trainingPanelHidden: document.getElementById('training-panel')?.hidden ?? null,
      };
    });
    assert.deepEqual(state, {
      sameArena: true, objects: true, mode: 'training', frame: 0, selectOpen: false, card: false,
      screen: 'play', trainingPanelHidden: false,
    });
    assert.deepEqual(errors, []);
  });

  test('the same fighter in the same palette: player 2 takes the next palette', async () => {
    await reset();
    const cases = [
      { picks: [[6, 2], [6, 2]], palettes: [2, 3] },
      { picks: [[6, 10], [6, 10]], palettes: [10, 0] }, // wraps
      { picks: [[6, 2], [6, 3]], palettes: [2, 3] },
      { picks: [[5, 4], [4, 4]], palettes: [4, 4] }, // different fighters may share a palette
    ];
    for (const c of cases) {
      const palettes = await page.evaluate((picks) => {
        picks.forEach(([char, palette], p) => ZORV.select(p, char, palette));
        ZORV.start('local');
        return ZORV.game.fighters.map((f) => f.palette);
      }, c.picks);
      assert.deepEqual(palettes, c.palettes, JSON.stringify(c.picks));
    }
    assert.deepEqual(errors, []);
  });
});

