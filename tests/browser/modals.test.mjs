// The modal layer on the real page: pause and the stack above it, the match result that cannot
// be dismissed, settings that apply and survive a reload, the commands list from the engine's
// move records, and screenshots of every modal.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage, outputPath, servePage } from '../support/harness.mjs';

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

/** A fresh page (empty storage), frame loop frozen so that steps are the test's own. */
async function freshPage(viewport = { width: 1280, height: 720 }) {
  const { page, errors, bootError } = await openReadyPage(browser, server.url, viewport);
  assert.equal(bootError, null);
  await page.evaluate(() => {
    localStorage.clear();
    window.ZORV.testing = true;
  });
  return { page, errors };
}

/** Starts a match of `mode` and steps it into the fight phase. */
async function startFight(page, mode = 'local') {
  await page.evaluate((m) => {
    window.ZORV.start(m);
    window.ZORV.skipCinematic();
    for (let i = 0; i < 400 && window.ZORV.game.phase !== 'fight'; i++) window.ZORV.step(1);
  }, mode);
  assert.equal(await page.evaluate(() => window.ZORV.game.phase), 'fight');
}

const modalState = (page) => page.evaluate(() => ({
  modal: window.ZORV_MODALS.modal,
  stack: window.ZORV_MODALS.stack,
  overlayShown: !document.getElementById('modal-overlay').hidden,
  shown: [...document.querySelectorAll('#modal-overlay > section')].filter((s) => !s.hidden).map((s) => s.id),
  paused: window.ZORV.game.paused,
  menuMode: window.ZORV.input.menuMode,
}));

/** Runs steps and tells whether the game's frame moved. */
const advances = (page) => page.evaluate(() => {
  const before = window.ZORV.game.frame;
  window.ZORV.step(5);
  return window.ZORV.game.frame !== before;
});

/** Steps a local match to its result: player 1 already has a round and wins the next on time. */
async function playToResult(page, stats) {
  await startFight(page);
  return page.evaluate((s) => {
    const g = window.ZORV.game;
    g.stats = { ...g.stats, ...s };
    g.fighters[0].rounds = 1;
    g.fighters[1].hp = 400;
    g.timer = 2;
    for (let i = 0; i < 3000 && g.phase !== 'match'; i++) window.ZORV.step(1);
    return g.phase;
  }, stats);
}

describe('modals', () => {
  test('pause: settings on top returns to pause and stays paused; the last close resumes the fight', async () => {
    const { page, errors } = await freshPage();
    await startFight(page);
    await page.keyboard.press('Escape');
    assert.deepEqual(await modalState(page), {
      modal: 'pause', stack: [], overlayShown: true, shown: ['pause-modal'], paused: true, menuMode: true,
    });
    await page.evaluate(() => window.ZORV.render(0));
    await page.screenshot({ path: outputPath('modal-pause.png') });

    await page.click('#pause-settings');
    assert.deepEqual(await modalState(page), {
      modal: 'settings', stack: ['pause'], overlayShown: true, shown: ['settings-modal'], paused: true, menuMode: true,
    });
    await page.click('#settings-modal .primary.close-modal');
    assert.deepEqual(await modalState(page), {
      modal: 'pause', stack: [], overlayShown: true, shown: ['pause-modal'], paused: true, menuMode: true,
    });
    assert.equal(await advances(page), false);

    // Losing focus asks for a forced pause: an open modal stays open.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await modalState(page)).modal, 'pause');

    await page.click('#pause-resume');
    assert.deepEqual(await modalState(page), {
      modal: null, stack: [], overlayShown: false, shown: [], paused: false, menuMode: false,
    });
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    assert.equal(await advances(page), true);

    // Out of the fight, a forced pause (lost focus) opens the pause menu too.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await modalState(page)).modal, 'pause');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('match result: counters are the game statistics, and neither Start nor a close dismisses it', async () => {
    const { page, errors } = await freshPage();
    const stats = { hits: 17, blocks: 5, throws: 3, counters: 2, punishes: 4, sidesteps: 9 };
    assert.equal(await playToResult(page, stats), 'match');
    const shown = await page.evaluate(() => ({
      modal: window.ZORV_MODALS.modal,
      winner: document.getElementById('winner-name').textContent,
      counters: [...document.querySelectorAll('.match-counter')].map((c) => [c.querySelector('span').textContent, Number(c.querySelector('b').textContent)]),
      stats: window.ZORV.game.stats,
    }));
    assert.equal(shown.modal, 'match');
    assert.equal(shown.winner, 'ARISTOTLE');
    const fields = { HITS: 'hits', BLOCKS: 'blocks', THROWS: 'throws', COUNTERS: 'counters', PUNISHES: 'punishes', SIDESTEPS: 'sidesteps' };
    assert.deepEqual(shown.counters.map(([label]) => label), Object.keys(fields));
    for (const [label, value] of shown.counters) assert.equal(value, shown.stats[fields[label]], label);
    await page.evaluate(() => window.ZORV.render(0));
    await page.screenshot({ path: outputPath('modal-match.png') });

    // Start on a controller (menu input), Enter and Escape on the keyboard, a pause request
    // and a plain close: the result is still up.
    await page.evaluate(() => {
      const input = window.ZORV.input;
      const pad = (start) => ({
        index: 0, id: 'Test pad (STANDARD GAMEPAD)', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, (_, k) => ({ pressed: start && k === 9, value: start && k === 9 ? 1 : 0 })),
      });
      input.poll(100, [pad(false)]);
      input.poll(100.1, [pad(true)]);
      input.poll(100.2, [pad(false)]);
    });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.evaluate(() => { window.ZORV.input.onPause(); window.ZORV_MODALS.close(); });
    const after = await modalState(page);
    assert.equal(after.modal, 'match');
    assert.deepEqual(after.shown, ['match-modal']);
    assert.equal(after.overlayShown, true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('every settings control applies, persists, and survives a reload', async () => {
    const { page, errors } = await freshPage();
    await startFight(page, 'training');
    await page.keyboard.press('Escape');
    await page.click('#pause-settings');

    const click = (id) => page.click(`#${id}`);
    const slide = (id, value) => page.evaluate(([i, v]) => {
      const el = document.getElementById(i);
      el.value = String(v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    }, [id, value]);
    // control, action, stored (settings field or storage key), label element, label, live value
    const ROWS = [
      ['difficulty-button', () => click('difficulty-button'), { difficulty: 2 }, 'difficulty-button', 'CPU: HARD', ['ZORV.game.difficulty', 2]],
      ['quality-button', () => click('quality-button'), { quality: 0 }, 'quality-button', 'RENDER SCALE: LOW', ['ZORV.renderer.quality', 0]],
      ['v11-post-button', () => click('v11-post-button'), { 'zorv.v11.postfx': '0' }, 'v11-post-button', 'CINEMATIC LIGHTING: OFF', ['ZORV.renderer.postEnabled', false]],
      ['cinematic-button', () => click('cinematic-button'), { cinematics: false }, 'cinematic-button', 'CINEMATICS: OFF', ['ZORV.game.cinematics', false]],
      ['cloth-button (balanced → rigged)', () => click('cloth-button'), { clothQuality: 0 }, 'cloth-button', 'CLOTH: RIGGED · FASTEST', ['ZORV.renderer.clothQuality', 0]],
      ['cloth-button (rigged → high)', () => click('cloth-button'), { clothQuality: 2 }, 'cloth-button', 'CLOTH: SIMULATED · HIGH', ['ZORV.renderer.clothQuality', 2]],
      ['shadow-button', () => click('shadow-button'), { shadows: false }, 'shadow-button', 'SHADOWS: OFF', ['ZORV.renderer.shadows', false]],
      ['sound-button', () => click('sound-button'), { muted: true }, 'sound-button', 'SOUND: OFF', ['ZORV.sound.muted', true]],
      ['v11-announcer-button', () => click('v11-announcer-button'), { 'zorv.v11.announcer': '0' }, 'v11-announcer-button', 'ANNOUNCER VOICE: OFF', null],
      ['volume-up', () => click('volume-up'), { volume: 0.5 }, 'volume-label', 'VOLUME 50%', ['ZORV.sound.volume', 0.5]],
      ['volume-down ×4', async () => { for (let i = 0; i < 4; i++) await click('volume-down'); }, { volume: 0.1 }, 'volume-label', 'VOLUME 10%', ['ZORV.sound.volume', 0.1]],
      ['music-button', () => click('music-button'), { musicEnabled: false }, 'music-button', 'MUSIC: OFF', ['ZORV.sound.musicEnabled', false]],
      ['music-level', () => slide('music-level', 20), { musicVolume: 0.2 }, 'music-level-value', '20%', ['ZORV.sound.musicVolume', 0.2]],
      ['sfx-level', () => slide('sfx-level', 35), { sfxVolume: 0.35 }, 'sfx-level-value', '35%', ['ZORV.sound.sfxVolume', 0.35]],
      ['replay-button', () => click('replay-button'), { 'zorv.v14.replay': '0' }, 'replay-button', 'K.O. REPLAY: OFF', null],
    ];

    const read = (labelId, live) => page.evaluate(([l, expr]) => {
      let stored = {};
      try { stored = JSON.parse(localStorage.getItem('zorv-settings-0.4')); } catch { /* none */ }
      const keys = Object.fromEntries(['zorv.v11.postfx', 'zorv.v11.announcer', 'zorv.v14.replay'].map((k) => [k, localStorage.getItem(k)]));
      return { stored: { ...stored, ...keys }, label: document.getElementById(l).textContent, live: expr ? eval(expr) : null };
    }, [labelId, live ? live[0] : null]);
    const check = (name, got, expect, label, live) => {
      for (const [field, value] of Object.entries(expect)) assert.equal(got.stored[field], value, `${name}: stored ${field}`);
      assert.equal(got.label, label, `${name}: label`);
      if (live) assert.equal(got.live, live[1], `${name}: applied ${live[0]}`);
    };

    for (const [name, act, expect, labelId, label, live] of ROWS) {
      await act();
      check(name, await read(labelId, live), expect, label, live);
    }
    assert.equal(await page.evaluate(() => window.ZORV_MODALS.modal), 'settings');

    await page.reload();
    await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 120000 });
    // Later rows of the same control supersede earlier ones.
    const finalRows = ROWS.filter(([, , , labelId], i) => !ROWS.slice(i + 1).some((r) => r[3] === labelId));
    for (const [name, , expect, labelId, label, live] of finalRows) {
      check(`${name} after reload`, await read(labelId, live), expect, label, live);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('commands: the device glyphs, the fighter\'s moves from the engine, the full view; the match is untouched', async () => {
    const { page, errors } = await freshPage();
    await startFight(page);
    await page.keyboard.press('Escape');
    const before = await page.evaluate(() => window.ZORV.checksum());
    await page.click('#pause-commands');
    const simple = await page.evaluate(() => {
      const rows = [...document.querySelectorAll('#cmd-moves .cmd-row')].map((r) => [
        r.querySelector('.cmd-keys').textContent.replace(/\s+/g, ' ').trim(),
        r.querySelector('.cmd-name').textContent,
        r.querySelector('.cmd-tag').textContent,
      ]);
      return {
        modal: window.ZORV_MODALS.modal,
        stack: window.ZORV_MODALS.stack,
        name: document.getElementById('cmd-fighter-name').textContent,
        rows,
        fullHidden: document.getElementById('cmd-full').hidden,
        checksum: window.ZORV.checksum(),
        dev: window.ZORV_CMDLIST.dev,
      };
    });
    assert.equal(simple.modal, 'help');
    assert.deepEqual(simple.stack, ['pause']);
    assert.equal(simple.fullHidden, true);
    assert.equal(simple.checksum, before, 'reading the move records leaves the match as it was');
    assert.equal(simple.name, 'ARISTOTLE');
    assert.equal(simple.dev, 'kb', 'no controller at load: keyboard');
    assert.equal(simple.rows.length, 19);
    // Aristotle's rows with keyboard glyphs: name and tag from the engine's move records.
    const byKeys = Object.fromEntries(simple.rows.map(([keys, name, tag]) => [keys, [name, tag]]));
    const EXPECTED = [
      ['J', 'FIRST PREMISE', 'HIGH'],
      ['Q', 'GOLDEN MEAN', 'MID · 3 HITS'],
      ['S+D + K', 'RISING PREMISE', 'MID · LAUNCH'],
      ['S + I', 'FULL-CIRCLE SWEEP', 'LOW · KNOCKDOWN'],
      ['S + O', 'WINDMILL', 'LOW · 3 HITS'],
      ['S + Q', 'RISING PREMISE', 'MID · KNOCKDOWN'],
      ['E', 'LEVER OF REASON', 'THROW'],
      ['S + E', 'LOW TAKEDOWN', 'THROW'],
      ['R', 'FINAL CAUSE', 'MID · KNOCKDOWN'],
    ];
    for (const [keys, name, tag] of EXPECTED) assert.deepEqual(byKeys[keys], [name, tag], keys);

    await page.evaluate(() => window.ZORV.render(0));
    await page.screenshot({ path: outputPath('modal-help-simple.png') });

    // The pad tab swaps every glyph and is remembered.
    await page.click('#cmd-dev-pad');
    const pad = await page.evaluate(() => ({
      stored: localStorage.getItem('zorv-cmd-dev'),
      first: document.querySelector('#cmd-moves .cmd-keys').textContent.trim(),
      walk: document.querySelector('#cmd-basics .cmd-sub').textContent,
    }));
    assert.deepEqual(pad, { stored: 'pad', first: 'X', walk: 'Left stick or d-pad' });

    // The full view: the picker switches the table; every opening starts simple again.
    await page.click('#cmd-view-full');
    await page.click('#move-picker button[data-char="4"]');
    const full = await page.evaluate(() => ({
      title: document.getElementById('move-title').textContent,
      rows: document.querySelectorAll('#move-table tbody tr').length,
      first: [...document.querySelectorAll('#move-table tbody tr:first-child td')].map((td) => td.textContent),
      simpleName: document.getElementById('cmd-fighter-name').textContent,
    }));
    assert.equal(full.title, 'PLATO · Academy boxer-wrestler guard');
    assert.equal(full.simpleName, 'PLATO');
    assert.ok(full.rows >= 15, `${full.rows} rows`);
    assert.equal(full.first[0], '1');
    assert.match(full.first[3], /^i\d+$/);
    await page.screenshot({ path: outputPath('modal-help-full.png') });

    await page.click('#help-modal .primary.close-modal');
    assert.equal(await page.evaluate(() => window.ZORV_MODALS.modal), 'pause');
    assert.equal(await page.evaluate(() => window.ZORV.checksum()), before);
    await page.evaluate(() => window.ZORV.showMoves());
    const reopened = await page.evaluate(() => ({
      fullHidden: document.getElementById('cmd-full').hidden,
      name: document.getElementById('cmd-fighter-name').textContent,
    }));
    assert.deepEqual(reopened, { fullHidden: true, name: 'ARISTOTLE' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('screenshots: settings and credits on the title screen, the rotate card on a portrait phone', async () => {
    const { page, errors } = await freshPage();
    await page.evaluate(() => window.ZORV_MODALS.open('settings'));
    // Opening over the title screen leaves the menu phase running.
    assert.equal(await page.evaluate(() => window.ZORV.game.paused), false);
    await page.screenshot({ path: outputPath('modal-settings.png') });
    await page.evaluate(() => { window.ZORV_MODALS.close(); window.ZORV_MODALS.open('credits'); });
    await page.screenshot({ path: outputPath('modal-credits.png') });
    await page.close();

    const phone = await freshPage({ width: 390, height: 844 });
    const shown = () => phone.page.evaluate(() => getComputedStyle(document.getElementById('rotate-phone')).display !== 'none');
    assert.equal(await shown(), false, 'no card without the phone layout');
    await phone.page.evaluate(() => document.documentElement.classList.add('phone-build'));
    assert.equal(await shown(), true);
    await phone.page.screenshot({ path: outputPath('modal-rotate-phone.png') });
    await phone.page.setViewportSize({ width: 844, height: 390 });
    assert.equal(await shown(), false, 'landscape: no card');

    // A short landscape screen scales the title menu's content to fit: 390 px over the height it
    // needs, never below 0.55, and not at all when it fits.
    for (const [needed, scale] of [[600, 0.65], [1000, 0.55], [300, 1]]) {
      await phone.page.evaluate((h) => {
        document.getElementById('home-content')?.remove();
        const content = document.createElement('div');
        content.id = 'home-content';
        content.style.cssText = `position:fixed;left:0;top:0;width:300px;height:${h}px`;
        document.body.append(content);
      }, needed);
      await phone.page.waitForFunction((s) => {
        const t = document.getElementById('home-content').style.transform;
        return s === 1 ? t === '' : t === `scale(${s})`;
      }, scale, { timeout: 5000 });
    }
    assert.deepEqual([...errors, ...phone.errors], []);
    await phone.page.close();
  });
});
