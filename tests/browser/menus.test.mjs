// The title menu and the character select, played the way a player would: keys, pointer and
// the automation object. One page serves every case (boot under software WebGL is slow); each
// case starts from a known screen. Screenshots in tests/output/menu-*.png are for people.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;
let page;
let errors;

// Every text the toast line shows, collected in the page.
const clearNotices = () => page.evaluate(() => { window.__notices = []; });
const readNotices = () => page.evaluate(() => window.__notices.slice());

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  ({ page, errors } = await openReadyPage(browser, server.url, { width: 1280, height: 720 }));
  await page.evaluate(() => {
    window.__notices = [];
    const line = document.getElementById('toast');
    new MutationObserver(() => { if (line.textContent) window.__notices.push(line.textContent); })
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
  await page.waitForFunction(() => document.body.dataset.screen === 'main' && !document.getElementById('home').hidden,
    null, { timeout: 180000 });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Lobby state, the engine's two menu fighters and what the cards show. */
const lobby = () => page.evaluate(() => ({
  ...ZORV.lobby,
  screen: ZORV.screen,
  dataScreen: document.body.dataset.screen,
  phase: ZORV.game.phase,
  picks: ZORV.game.fighters.map((f) => [f.char, f.palette]),
  cards: [1, 2].map((n) => document.getElementById(`p${n}-name`).textContent),
}));

const press = async (...keys) => { for (const k of keys) await page.keyboard.press(k); };
const focusedId = () => page.evaluate(() => document.activeElement?.id || null);
const setViewport = (width, height) => page.setViewportSize({ width, height });

async function toTitle() {
  await page.evaluate(() => ZORV.menu());
}

async function toSelect(mode) {
  await page.evaluate((m) => ZORV.characterSelect(m), mode);
}

describe('title menu', () => {
  test('shows the five numbered modes, the toolbar and a fighter from the roster', async () => {
    await toTitle();
    const view = await page.evaluate(() => {
      const text = (id) => document.getElementById(id)?.textContent ?? null;
      const modes = Array.from(document.querySelectorAll('#home .mode-button')).map((b) => [
        b.id, b.querySelector('.mode-num').textContent, b.querySelector('.mode-title').textContent,
      ]);
      const shownPortrait = document.querySelector('#roster-showcase .showcase-portrait.on');
      return {
        modes,
        focus: document.activeElement?.id,
        toolbar: Array.from(document.querySelectorAll('#toolbar button'))
          .filter((b) => b.getClientRects().length).map((b) => b.id),
        name: text('showcase-name'),
        epithet: text('showcase-epithet'),
        quote: text('showcase-quote'),
        style: text('showcase-style'),
        portrait: shownPortrait?.src.slice(0, 22),
        dots: document.querySelectorAll('#showcase-dots span').length,
        litDots: document.querySelectorAll('#showcase-dots span.on').length,
        roster: ZORV.roster,
      };
    });
    assert.deepEqual(view.modes, [
      ['main-story', '01', 'STORY MODE'],
      ['main-cpu', '02', 'VERSUS COMPUTER'],
      ['main-local', '03', 'LOCAL VERSUS'],
      ['main-online', '04', 'ONLINE VERSUS'],
      ['main-training', '05', 'TRAINING'],
    ]);
    assert.equal(view.focus, 'main-cpu');
    for (const id of ['audio-enable', 'help-button', 'settings-button', 'fullscreen-button']) {
      assert.ok(view.toolbar.includes(id), `${id} on the toolbar`);
    }
    const shown = view.roster.find((f) => view.style === f.style);
    assert.ok(shown, `showcase style line "${view.style}" belongs to a roster fighter`);
    assert.match(view.epithet, /^[A-Z' -]+ · [A-Z]+$/);
    assert.match(view.quote, /^“.+”$/);
    assert.equal(view.portrait, 'data:image/png;base64,');
    assert.deepEqual([view.dots, view.litDots], [12, 1]);
    await page.screenshot({ path: outputPath('menu-title.png') });
  });

  test('story and online open their own screens, and back returns to the title menu', async () => {
    for (const [id, layer] of [['main-story', 'story'], ['main-online', 'online']]) {
      await toTitle();
      await page.click(`#${id}`);
      assert.equal(await page.evaluate((l) => !document.getElementById(l).hidden, layer), true, id);
      await page.keyboard.press('Escape');
      await page.waitForFunction((l) => document.getElementById(l).hidden && !document.getElementById('home').hidden,
        layer, { timeout: 30000 });
      assert.equal((await lobby()).dataScreen, 'main');
    }
  });

  test('every press asks for audio, but a suspended context keeps one set of gesture listeners', async () => {
    const seen = await page.evaluate(async () => {
      const context = ZORV.sound.ctx;
      await context.suspend();
      let added = 0;
      let removed = 0;
      const add = window.addEventListener;
      const remove = window.removeEventListener;
      window.addEventListener = function (type, fn, options) {
        if (type === 'keydown') added++;
        return add.call(this, type, fn, options);
      };
      window.removeEventListener = function (type, fn, options) {
        if (type === 'keydown') removed++;
        return remove.call(this, type, fn, options);
      };
      try {
        for (let k = 0; k < 5; k++) ZORV.sound.unlock();
        await context.resume();
        await new Promise((resolve) => setTimeout(resolve, 100));
        return { added, removed, state: context.state };
      } finally {
        window.addEventListener = add;
        window.removeEventListener = remove;
      }
    });
    // At most one set is added (none when boot's request still waits), and once the context
    // runs again that set is gone (checked where the browser lets it run).
    assert.ok(seen.added <= 1, `added ${seen.added}`);
    if (seen.state === 'running') assert.equal(seen.removed, 1);
  });

  test('directional focus moves to the nearest button by along + 2.3 × cross', async () => {
    await setViewport(1280, 720);
    await toTitle();
    // [start, key, expected]: TRAINING's nearest neighbour below is CREDITS, whose centre is
    // almost straight under it, not HOW TO PLAY under its left edge; nothing lies left of
    // HOW TO PLAY, so the focus stays.
    const cases = [
      ['main-help', 'KeyA', 'main-help'],
      ['main-cpu', 'KeyS', 'main-local'],
      ['main-cpu', 'ArrowUp', 'main-story'],
      ['main-training', 'KeyS', 'main-credits'],
      ['main-help', 'KeyD', 'main-options'],
      ['main-credits', 'KeyW', 'main-training'],
    ];
    for (const [from, key, expected] of cases) {
      await page.focus(`#${from}`);
      await press(key);
      assert.equal(await focusedId(), expected, `${key} from ${from}`);
    }
    const marked = await page.evaluate(() => Array.from(document.querySelectorAll('.navfocus')).map((e) => e.id));
    assert.deepEqual(marked, ['main-training']);
    // The pointer takes over: hovering the button clears the device mark.
    await page.hover('#main-training');
    assert.equal(await page.evaluate(() => document.querySelectorAll('.navfocus').length), 0);
  });
});

describe('character select', () => {
  test('local versus from the title: both players choose and lock with their own keys', async () => {
    await toTitle();
    await press('KeyS', 'Space'); // VERSUS COMPUTER → LOCAL VERSUS, confirm
    let s = await lobby();
    assert.deepEqual([s.screen, s.dataScreen, s.mode, s.player, s.locked, s.phase], ['select', 'select', 'local', 0, [false, false], 'menu']);
    assert.deepEqual(s.picks, [[6, 2], [4, 5]]); // the default selection, standing in the engine
    const labels = await page.evaluate(() => ['selection-mode', 'rival-label', 'choose-p2', 'enter-arena-label', 'lobby-status']
      .map((id) => document.getElementById(id).textContent));
    assert.deepEqual(labels, ['LOCAL VERSUS', 'PLAYER II', 'SELECT PLAYER II', 'CHOOSE ARENA',
      'G / H change garment · Enter to fight']);
    assert.equal(await page.isVisible('#lock2'), true);
    assert.equal(await page.isVisible('#help-button'), false); // the footer offers it here

    await press('KeyD', 'KeyE'); // Player I: Aristotle → Epicurus, next palette
    await press('ArrowLeft', 'Minus'); // Player II: Plato → Heraclitus, previous palette
    s = await lobby();
    assert.deepEqual(s.picks, [[7, 7], [3, 1]]);
    assert.deepEqual(s.cards, ['EPICURUS', 'HERACLITUS']);

    await clearNotices();
    await press('Enter');
    assert.ok((await readNotices()).includes('Lock in both fighters first. P1: J / A button. P2: 7 / A button.'));
    assert.equal((await lobby()).dataScreen, 'select');

    await press('KeyJ', 'Digit7');
    s = await lobby();
    assert.deepEqual(s.locked, [true, true]);
    const ready = await page.evaluate(() => ({
      locks: [1, 2].map((n) => document.getElementById(`lock${n}`).textContent),
      status: document.getElementById('lobby-status').textContent,
      tags: [7, 3].map((c, p) => document.querySelector(`.roster-box[data-char="${c}"] .slot-tag.p${p + 1}`).classList.contains('locked')),
    }));
    assert.deepEqual(ready, {
      locks: ['READY ✓ · CHANGE', 'READY ✓ · CHANGE'],
      status: 'G / H change garment · Enter to fight',
      tags: [true, true],
    });
    // A locked player's keys no longer move his cursor; back takes his lock off first.
    await press('KeyD');
    assert.deepEqual((await lobby()).picks[0], [7, 7]);
    await press('Backspace');
    assert.deepEqual((await lobby()).locked, [false, true]);
    await press('KeyJ');
    await page.screenshot({ path: outputPath('menu-select.png') });

    await press('Enter');
    s = await lobby();
    // On to the arena select, or straight into the match where the page has none.
    assert.ok(['stage', 'play'].includes(s.dataScreen), s.dataScreen);
    await toTitle();
    s = await lobby();
    assert.deepEqual([s.screen, s.dataScreen, s.phase, s.locked], ['main', 'main', 'menu', [false, false]]);
    assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);
  });

  test('in VS COMPUTER confirming the rival moves the cursor to him instead of locking', async () => {
    await toSelect('cpu');
    assert.equal(await page.isVisible('#lock2'), false);
    await press('KeyV', 'KeyJ');
    let s = await lobby();
    assert.deepEqual([s.player, s.locked], [1, [false, false]]);
    assert.equal(await page.textContent('#select-instruction'), 'Click a face for the rival');
    await press('KeyV');
    await page.evaluate(() => ZORV.lockPlayer(1));
    s = await lobby();
    assert.deepEqual([s.player, s.locked], [1, [false, false]]);
    await page.evaluate(() => ZORV.lockPlayer(0));
    assert.deepEqual((await lobby()).locked, [true, false]);
  });

  test('choosing a fighter, by pointer or card button, resets his palette and unlocks the slot', async () => {
    await page.evaluate(() => { ZORV.select(0, 6); ZORV.select(1, 4); });
    await toSelect('local');
    await press('KeyE', 'KeyJ');
    let s = await lobby();
    assert.deepEqual([s.picks[0], s.locked[0]], [[6, 3], true]);
    await page.click('.roster-box[data-char="5"]'); // Socrates for the player the tabs point at
    s = await lobby();
    assert.deepEqual([s.picks[0], s.locked[0], s.cards[0]], [[5, 4], false, 'SOCRATES']);
    const card = await page.evaluate(() => ['p1-epithet', 'p1-style', 'p1-signature', 'p1-stance', 'p1-palette']
      .map((id) => document.getElementById(id).textContent));
    assert.deepEqual(card, ['THE QUESTIONER · ATHENS', 'Clinch · quick checks and reversals', 'SIGNATURE · THE HEMLOCK',
      'Socratic compact guard', 'LAUREL LINEN · ONE-SHOULDER EXOMIS']);

    await page.click('#choose-p2');
    await page.click('.swatch[data-player="1"][data-palette="0"]');
    await press('Minus'); // Player II's previous palette wraps to the last
    assert.deepEqual((await lobby()).picks[1], [4, 10]);
    await page.click('#lock2');
    assert.deepEqual((await lobby()).locked, [false, true]);
    await page.click('#p2-next'); // Plato → Socrates, Plato's own palette gone, lock off
    s = await lobby();
    assert.deepEqual([s.picks[1], s.locked[1], s.player], [[5, 4], false, 1]);
  });

  test('the cursor wraps round the grid and skips fighters story mode keeps locked', async () => {
    await setViewport(1280, 720);
    await toSelect('cpu');
    // [from, key, to] for Player I with four columns and twelve fighters.
    const free = [[9, 'KeyS', 1], [1, 'KeyW', 9], [11, 'KeyD', 0], [0, 'KeyA', 11], [4, 'KeyS', 8]];
    // With the four hidden philosophers (8–11) locked every direction steps over them.
    const hidden = [[4, 'KeyS', 0], [7, 'KeyD', 0], [0, 'KeyA', 7], [3, 'KeyW', 7]];
    const run = async (cases) => {
      for (const [from, key, to] of cases) {
        await page.evaluate((c) => ZORV.chooseFighter(0, c), from);
        await press(key);
        assert.equal((await lobby()).picks[0][0], to, `${key} from ${from}`);
      }
    };
    await run(free);
    await page.evaluate(() => { window.ZORV_STORY = { isLocked: (c) => c >= 8 }; ZORV.select(1, 4); });
    try {
      await run(hidden);
      const marks = await page.evaluate(() => {
        const box = document.querySelector('.roster-box[data-char="9"]');
        return [box.classList.contains('locked-fighter'), box.querySelector('.roster-name').textContent,
          box.querySelector('.roster-role').textContent];
      });
      assert.deepEqual(marks, [true, 'LOCKED', 'STORY MODE']);
      await clearNotices();
      await page.click('.roster-box[data-char="10"]');
      assert.equal((await lobby()).picks[0][0], 7);
      assert.ok((await readNotices()).includes('MARCUS is locked · defeat him in Story Mode to unlock him.'));
      for (let i = 0; i < 12; i++) {
        await press('KeyR');
        assert.ok((await lobby()).picks[0][0] < 8);
      }
    } finally {
      await page.evaluate(() => { delete window.ZORV_STORY; ZORV.select(1, 4); });
    }
  });

  test('the automation object publishes the lobby and refreshes it on select', async () => {
    await toSelect('training');
    await page.evaluate(() => { ZORV.select(0, 6); ZORV.select(1, 11, 3); });
    const view = await page.evaluate(() => ({
      lobby: ZORV.lobby,
      p2: document.getElementById('p2-name').textContent,
      rival: document.getElementById('rival-label').textContent,
      arena: document.getElementById('enter-arena-label').textContent,
      fighters: ZORV.game.fighters.map((f) => [f.char, f.palette, f.x]),
    }));
    assert.deepEqual(view.lobby, { mode: 'training', player: 0, locked: [false, false] });
    assert.deepEqual([view.p2, view.rival, view.arena], ['THOTH', 'TRAINING PARTNER', 'CHOOSE TRAINING ARENA']);
    assert.deepEqual(view.fighters, [[6, 2, -1.78], [11, 3, 1.78]]);
    await page.evaluate(() => ZORV.chooseMode('cpu'));
    assert.equal((await lobby()).mode, 'cpu');
    await press('Escape');
    const s = await lobby();
    assert.deepEqual([s.dataScreen, await focusedId()], ['main', 'main-cpu']);
  });

  test('phone-sized screens lay the grid out wider and navigation follows it', async () => {
    await setViewport(844, 390);
    try {
      await toTitle();
      await page.waitForTimeout(500);
      await page.screenshot({ path: outputPath('menu-title-844x390.png') });
      await toSelect('local');
      const columns = await page.evaluate(() =>
        getComputedStyle(document.getElementById('roster-grid')).gridTemplateColumns.split(' ').length);
      await page.evaluate(() => ZORV.chooseFighter(0, 9));
      await press('KeyS');
      assert.equal((await lobby()).picks[0][0], (9 + columns) % 12);
      await page.evaluate(() => ZORV.chooseFighter(0, 6));
      await page.screenshot({ path: outputPath('menu-select-844x390.png') });
      const overflow = await page.evaluate(() => Array.from(document.querySelectorAll('#menu button, #home button'))
        .filter((b) => b.getClientRects().length)
        .filter((b) => { const r = b.getBoundingClientRect(); return r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight; })
        .map((b) => b.id || b.className));
      assert.deepEqual(overflow, []);
    } finally {
      await setViewport(1280, 720);
    }
  });

  test('garments: a row on each card, G and H cycle them, only the changed visual rebuilds, the match wears them', async () => {
    await page.evaluate(() => { ZORV.select(0, 6); ZORV.select(1, 3); }); // Aristotle (chiton), Heraclitus (bare)
    await toSelect('cpu');
    const rows = await page.evaluate(() => [0, 1].map((p) => {
      const row = document.getElementById(`v11-garments-${p}`);
      return [row.className, row.getAttribute('role'), row.getAttribute('aria-label'), row.previousElementSibling.id,
        row.closest('.fighter-card').classList.contains(p ? 'right' : 'left'),
        Array.from(row.querySelectorAll('button'), (b) => b.textContent).join(' '),
        Array.from(row.querySelectorAll('button.selected'), (b) => b.dataset.garment).join(' ')];
    }));
    assert.deepEqual(rows, [
      ['v11-garments', 'group', 'Player 1 garment', 'p1-palette', true, 'CHITON EXOMIS BARE SASH', 'chiton'],
      ['v11-garments', 'group', 'Player 2 garment', 'p2-palette', true, 'CHITON EXOMIS BARE SASH', 'bare'],
    ]);
    assert.deepEqual(await page.evaluate(() => [ZORV_GARMENTS.list, ZORV_GARMENTS.defaults.join('')]),
      [['chiton', 'exomis', 'bare', 'sash'], 'chitonchitonchitonbareexomisexomischitonchitonchitonexomischitonsash']);
    const worn = () => page.evaluate(() => { ZORV.render(1 / 60); return ZORV.visuals.map((v) => [v.garment, v.rebuilds]); });
    const [[, first], [, second]] = await worn();
    assert.deepEqual((await worn()).map(([g]) => g), ['chiton', 'bare']);

    await page.keyboard.down('KeyG');
    await page.keyboard.down('KeyG'); // a key repeat: ignored
    await page.keyboard.up('KeyG');
    await press('Control+KeyH'); // a chord: ignored
    assert.deepEqual(await worn(), [['exomis', first + 1], ['bare', second]]);
    assert.match(await page.textContent('#p1-palette'), / LINEN · ONE-SHOULDER EXOMIS$/);
    assert.equal(await page.textContent('#lobby-status'), 'G / H change garment · Enter to fight');
    await press('KeyH');
    await page.click('#v11-garments-0 button[data-garment="bare"]');
    assert.deepEqual(await worn(), [['bare', first + 2], ['sash', second + 1]]);
    assert.deepEqual(await page.evaluate(() => window.selection.map((s) => s.garment)), ['bare', 'sash']);

    await page.evaluate(() => ZORV.start('cpu'));
    assert.deepEqual((await worn()).map(([g]) => g), ['bare', 'sash']);
    await page.screenshot({ path: outputPath('menu-garments-match.png') });
    await toTitle();
  });

  test('no page errors', () => {
    assert.deepEqual(errors.map(String), []);
  });
});
