// Story mode through its real pages, with keyboard and pointer; bouts are decided through
// window.ZORV (skip the intro, write the rounds and health, step to the result) rather than
// played out. One page serves every case; each case starts from reset story values.
// Screenshots in tests/output/story-*.png are for people.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;
let page;
let errors;

/** Waits for a (re)loaded page to reach the title menu and freezes its frame loop for the test. */
async function ready() {
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && window.ZORV.diagnostics().ready),
    null, { timeout: 300000 });
  assert.equal(await page.evaluate(() => window.ZORV_ERROR ?? null), null);
  await page.waitForFunction(() => document.body.dataset.screen === 'main' && !document.getElementById('home').hidden,
    null, { timeout: 180000 });
  await page.evaluate(() => {
    window.ZORV.testing = true;
    // Software WebGL: the low-quality path keeps the drawn intro close-ups cheap.
    window.ZORV.setQuality(false);
    window.__notices = [];
    const line = document.getElementById('toast');
    new MutationObserver(() => { if (line.textContent) window.__notices.push(line.textContent); })
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
}

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  // Boot under software WebGL on a busy machine can take minutes: the page gets a generous
  // navigation timeout of its own.
  page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.setDefaultNavigationTimeout(300000);
  errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(server.url);
  await ready();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** What the story layer shows now. */
const view = () => page.evaluate(() => {
  const q = (sel) => document.querySelector(`#story ${sel}`)?.textContent ?? null;
  return {
    open: window.ZORV_STORY.state.open,
    page: window.ZORV_STORY.state.page,
    shown: !document.getElementById('story').hidden,
    screen: document.body.dataset.screen,
    kicker: q('.story-kicker'),
    heading: q('.story-heading'),
    buttons: [...document.querySelectorAll('#story .story-actions button')].map((b) => b.textContent),
    focused: document.activeElement?.closest('#story') ? document.activeElement.textContent : null,
    unlocked: q('.story-unlocked'),
    text: document.getElementById('story-page').innerText,
  };
});

const stored = () => page.evaluate(() => ({
  unlocks: localStorage.getItem('zorv.unlocks.v1'),
  progress: localStorage.getItem('zorv.story.v1'),
}));

const shot = (name) => page.screenshot({ path: outputPath(`story-${name}.png`), timeout: 180000 });

/** Fresh story values, the title menu, the player's own settings and selection. */
async function fresh({ difficulty = 1, stage = 'ephesus', selection = [[0, 0], [4, 5]] } = {}) {
  await page.evaluate(({ difficulty, stage, selection }) => {
    window.ZORV.menu();
    window.ZORV_STORY.reset();
    window.ZORV.settings.difficulty = difficulty;
    window.ZORV.settings.stage = stage;
    selection.forEach(([c, p], i) => window.ZORV.select(i, c, p));
    window.__notices = [];
  }, { difficulty, stage, selection });
}

/** Skips the intro and decides the bout on time: the winner already has a round. */
async function decideBout(playerWins) {
  return page.evaluate((win) => {
    const Z = window.ZORV;
    const g = Z.game;
    Z.skipCinematic();
    for (let i = 0; i < 600 && g.phase !== 'fight'; i++) Z.step(1);
    const [w, l] = win ? [0, 1] : [1, 0];
    g.fighters[w].rounds = 1;
    g.fighters[l].hp = 300;
    g.timer = 2;
    for (let i = 0; i < 4000 && !window.ZORV_STORY.state.open; i++) Z.step(1);
    return window.ZORV_STORY.state.page;
  }, playerWins);
}

/** The bout now running: mode, arena, fighters and difficulty. */
const bout = () => page.evaluate(() => ({
  mode: window.ZORV.game.mode,
  stage: window.ZORV.game.stage,
  chars: window.ZORV.game.fighters.map((f) => f.char),
  palettes: window.ZORV.game.fighters.map((f) => f.palette),
  difficulty: window.ZORV.game.difficulty,
  inMatch: window.ZORV_STORY.state.inMatch,
}));

/** Begins a journey with `char` at `chapter` through the stored progress and the continue button. */
async function continueAt(char, chapter) {
  await page.evaluate(({ char, chapter }) => {
    localStorage.setItem('zorv.story.v1', JSON.stringify({ char, palette: null, chapter }));
    window.ZORV_STORY.load();
    window.ZORV_STORY.open();
  }, { char, chapter });
  await page.click('#story-continue');
}

describe('story values', () => {
  test('the stored-value reader, against what the title page offers', async () => {
    const BEGIN = ['BEGIN THE JOURNEY', 'MAIN MENU'];
    const cases = [
      { name: 'missing', unlocks: null, progress: null, buttons: BEGIN, count: 0 },
      { name: 'malformed JSON', unlocks: '[8,', progress: '{"char":', buttons: BEGIN, count: 0 },
      { name: 'wrong kinds', unlocks: '{"8":true}', progress: '[0,0,2]', buttons: BEGIN, count: 0 },
      { name: 'unknown and repeated ids', unlocks: '[8,8,"julian",3,"zeno",99,null]', progress: 'null', buttons: BEGIN, count: 2 },
      { name: 'fighter not a roster index', unlocks: '["thoth"]', progress: '{"char":12,"palette":0,"chapter":2}', buttons: BEGIN, count: 1 },
      { name: 'chapter out of range', unlocks: '[]', progress: '{"char":0,"palette":0,"chapter":6}', buttons: BEGIN, count: 0 },
      { name: 'fractional chapter', unlocks: '[]', progress: '{"char":0,"palette":0,"chapter":1.5}', buttons: BEGIN, count: 0 },
      { name: 'text chapter', unlocks: '[]', progress: '{"char":0,"palette":0,"chapter":"2"}', buttons: BEGIN, count: 0 },
      { name: 'chapter I is not offered', unlocks: '[]', progress: '{"char":0,"palette":0,"chapter":0}', buttons: BEGIN, count: 0 },
      { name: 'bad palette', unlocks: '[10,9]', progress: '{"char":4,"palette":99,"chapter":1}',
        buttons: ['CONTINUE · CHAPTER II AS PLATO', 'NEW JOURNEY', 'MAIN MENU'], count: 2, palette: 'own' },
      { name: 'valid', unlocks: '[8,9,10,11]', progress: '{"char":0,"palette":3,"chapter":3}',
        buttons: ['CONTINUE · CHAPTER IV AS THALES', 'NEW JOURNEY', 'MAIN MENU'], count: 4, palette: 3 },
    ];
    await fresh();
    for (const c of cases) {
      await page.evaluate(({ unlocks, progress }) => {
        const put = (k, v) => (v === null ? localStorage.removeItem(k) : localStorage.setItem(k, v));
        put('zorv.unlocks.v1', unlocks);
        put('zorv.story.v1', progress);
        window.ZORV_STORY.load();
        window.ZORV_STORY.open();
      }, c);
      const v = await view();
      assert.deepEqual(v.buttons, c.buttons, c.name);
      assert.equal(v.focused, c.buttons[0], c.name);
      assert.equal(v.unlocked, `UNLOCKED ${c.count} / 4 HIDDEN PHILOSOPHERS`, c.name);
      if (c.palette !== undefined) {
        await page.click('#story-continue');
        const palette = await page.evaluate(() => window.ZORV_STORY.state.palette);
        await page.click('#story-leave');
        // Plato's own palette, as the select screen gives it.
        const own = await page.evaluate(() => {
          window.ZORV.characterSelect('cpu');
          window.ZORV.chooseFighter(0, 4);
          return window.ZORV.game.fighters[0].palette;
        });
        assert.equal(palette, c.palette === 'own' ? own : c.palette, c.name);
      }
      // Reading never rewrites what it could not read.
      const after = await stored();
      assert.deepEqual(after, { unlocks: c.unlocks, progress: c.progress }, c.name);
      await page.evaluate(() => window.ZORV.menu());
    }
    assert.deepEqual(errors, []);
  });

  test('with storage that throws, unlocks and the journey still hold for the session', async () => {
    await fresh();
    await page.evaluate(() => {
      const fail = () => { throw new DOMException('denied', 'SecurityError'); };
      window.__storage = ['getItem', 'setItem', 'removeItem'].map((k) => [k, Storage.prototype[k]]);
      for (const [k] of window.__storage) Storage.prototype[k] = fail;
      window.ZORV_STORY.load();
    });
    try {
      assert.equal(await page.evaluate(() => window.ZORV_STORY.unlock(8)), true);
      assert.equal(await page.evaluate(() => window.ZORV_STORY.isLocked(8)), false);
      await page.click('#main-story');
      await page.click('#story-begin');
      await page.click('#story-set-out');
      await page.click('#story-fight');
      assert.equal(await decideBout(true), 'win');
      await page.click('#story-leave');
      await page.click('#main-story');
      const v = await view();
      assert.equal(v.buttons[0], 'CONTINUE · CHAPTER II AS THALES');
      assert.equal(v.unlocked, 'UNLOCKED 1 / 4 HIDDEN PHILOSOPHERS');
    } finally {
      await page.evaluate(() => {
        for (const [k, fn] of window.__storage) Storage.prototype[k] = fn;
        window.ZORV.menu();
      });
    }
    assert.deepEqual(errors, []);
  });
});

describe('journey', () => {
  test('Thales meets Pythagoras on the Aegean coast; a win stores chapter 1 and the reloaded page continues', async () => {
    await fresh({ selection: [[0, 0], [4, 5]] });
    await page.click('#main-story');
    let v = await view();
    assert.equal(v.shown, true);
    assert.equal(v.screen, 'story');
    assert.equal(v.kicker, 'STORY MODE');
    assert.equal(v.heading, 'THE GOLDEN CHAIN');
    assert.match(v.text, /SIX BOUTS · FROM THE AEGEAN TO THE PYRAMIDS/);
    // The chain: places before " · ", locked bosses hidden.
    const links = await page.evaluate(() => [...document.querySelectorAll('#story .story-link')].map((l) => ({
      name: l.querySelector('.story-link-name').textContent,
      place: l.querySelector('.story-link-place').textContent,
      cls: [...l.classList].filter((c) => c !== 'story-link').join(' '),
    })));
    assert.deepEqual(links.map((l) => l.name), ['PYTHAGORAS', 'PLATO', '???', '???', '???', '???']);
    assert.deepEqual(links.map((l) => l.place), ['THE AEGEAN COAST', "PLATO'S CAVE", 'ALEXANDRIA', 'ROME', 'EPHESUS', 'THE GIZA PLATEAU']);
    assert.equal(links[0].cls, 'next');
    await shot('title');

    // Keyboard: Enter on the primary button, the highlight starts on player 1's fighter.
    await page.keyboard.press('Enter');
    v = await view();
    assert.equal(v.page, 'choice');
    assert.equal(v.heading, 'CHOOSE YOUR PHILOSOPHER');
    assert.deepEqual(v.buttons, ['SET OUT', 'BACK']);
    const highlighted = () => page.evaluate(() => window.ZORV_STORY.state.pickIdx);
    assert.equal(await highlighted(), 0);
    await page.keyboard.press('ArrowLeft');  // wraps past the locked Thoth … Plotinus to Epicurus
    assert.equal(await highlighted(), 7);
    await page.keyboard.press('KeyD');
    assert.equal(await highlighted(), 0);
    await page.keyboard.press('ArrowDown');
    assert.equal(await highlighted(), 6);
    await page.keyboard.press('ArrowUp');
    assert.equal(await highlighted(), 0);
    // A locked tile answers with the toast and keeps the highlight.
    await page.click('#story .story-tile[data-char="9"]');
    assert.equal(await highlighted(), 0);
    assert.deepEqual(await page.evaluate(() => window.__notices.slice(-1)),
      ['JULIAN is locked · defeat him in Story Mode to unlock him.']);
    await shot('choice');
    await page.keyboard.press('Escape');
    assert.equal((await view()).page, 'title');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');  // SET OUT with Thales

    v = await view();
    assert.equal(v.page, 'chapter');
    assert.equal(v.kicker, 'CHAPTER I · THE AEGEAN COAST');
    assert.equal(v.heading, 'THE FIRST QUESTION');
    assert.deepEqual(v.buttons, ['FIGHT', 'LEAVE THE STORY']);
    const pythagoras = await page.evaluate(() => window.ZORV.roster[2].name);
    assert.equal(await page.textContent('#story .story-rival-line'), `YOUR RIVAL · ${pythagoras}`);
    // Pythagoras is the chapter's second opponent: his own first pre-fight line is quoted.
    const line = await page.evaluate(() => window.ZORV_DIALOGUE.LINES[2][0]);
    assert.equal(await page.textContent('#story .story-quote blockquote'), `“${line.text}”`);
    assert.equal(await page.textContent('#story .story-quote figcaption'), line.source.toUpperCase());
    assert.deepEqual(JSON.parse((await stored()).progress), { char: 0, palette: 0, chapter: 0 });
    await shot('chapter');

    await page.keyboard.press('Enter');
    const first = await bout();
    assert.deepEqual([first.mode, first.stage, first.chars, first.palettes[0], first.difficulty, first.inMatch],
      ['cpu', 'aegean', [0, 2], 0, 1, true]);
    assert.equal(await decideBout(true), 'win');
    v = await view();
    assert.equal(v.kicker, 'CHAPTER I · VICTORY');
    assert.equal(v.heading, 'THALES PREVAILS');
    assert.match(v.text, /The chain holds\. The road goes on\./);
    assert.deepEqual(v.buttons, ['CONTINUE · CHAPTER II', 'LEAVE THE STORY']);
    assert.equal(await page.evaluate(() => window.ZORV.game.paused), true);
    assert.deepEqual(JSON.parse((await stored()).progress), { char: 0, palette: 0, chapter: 1 });
    await shot('win');

    // The same page (and its storage) loaded again.
    await page.reload({ timeout: 300000 });
    await ready();
    await page.click('#main-story');
    assert.equal((await view()).buttons[0], 'CONTINUE · CHAPTER II AS THALES');
    assert.deepEqual(errors, []);
  });

  test('a loss offers TRY AGAIN on the same chapter; Plato meets Socrates in chapter II', async () => {
    await fresh();
    await continueAt(4, 1);
    assert.equal(await page.textContent('#story .story-rival-line'), `YOUR RIVAL · ${await page.evaluate(() => window.ZORV.roster[5].name)}`);
    await page.click('#story-fight');
    assert.deepEqual([(await bout()).chars, (await bout()).difficulty], [[4, 5], 1]);
    assert.equal(await decideBout(false), 'loss');
    const v = await view();
    assert.equal(v.kicker, 'CHAPTER II · DEFEAT');
    assert.equal(v.heading, 'THE ARGUMENT IS LOST');
    assert.match(v.text, /SOCRATES has the better of you, this time\. The chain can be taken up again\./);
    assert.deepEqual(v.buttons, ['TRY AGAIN', 'LEAVE THE STORY']);
    await shot('loss');
    await page.keyboard.press('Escape');  // nothing on a result page
    assert.equal((await view()).page, 'loss');
    await page.keyboard.press('Enter');
    assert.equal((await view()).kicker, 'CHAPTER II · PLATO\'S CAVE');
    assert.deepEqual(JSON.parse((await stored()).progress), { char: 4, palette: null, chapter: 1 });
    await page.click('#story-leave');
  });

  test('a boss win unlocks him everywhere; chapter III is HARD from NORMAL; leaving restores the player\'s own', async () => {
    await fresh({ difficulty: 1, stage: 'ephesus', selection: [[6, 2], [3, 1]] });
    await continueAt(0, 2);
    assert.match(await page.textContent('#story .story-rival-line'), /^A HIDDEN PHILOSOPHER · /);
    assert.equal(await page.evaluate(() => document.querySelector('#story .story-rival-portrait').classList.contains('hidden-boss')), true);
    await page.click('#story-fight');
    const b = await bout();
    assert.deepEqual([b.mode, b.stage, b.chars, b.difficulty], ['cpu', 'alexandria', [0, 8], 2]);
    // A settings write mid-journey stores the player's own arena and difficulty.
    const written = await page.evaluate(() => {
      window.ZORV.setClothQuality(window.ZORV.settings.clothQuality);
      const s = JSON.parse(localStorage.getItem('zorv-settings-0.4'));
      return [s.stage, s.difficulty, window.ZORV.settings.stage];
    });
    assert.deepEqual(written, ['ephesus', 1, 'alexandria']);
    assert.equal(await decideBout(true), 'win');
    const v = await view();
    assert.match(v.text, /PLOTINUS JOINS THE ROSTER/);
    assert.match(v.text, /can now be chosen in every mode\./);
    assert.deepEqual(JSON.parse((await stored()).unlocks), [8]);
    await page.click('#story-leave');
    // Restored: arena, difficulty, selection; the grid shows Plotinus and choosing him is no longer refused.
    const restored = await page.evaluate(() => ({
      stage: window.ZORV.settings.stage,
      difficulty: window.ZORV.settings.difficulty,
      stored: JSON.parse(localStorage.getItem('zorv-settings-0.4')),
      selection: window.ZORV.game.fighters.map((f) => [f.char, f.palette]),
    }));
    assert.equal(restored.stage, 'ephesus');
    assert.equal(restored.difficulty, 1);
    assert.equal(restored.stored.stage, 'ephesus');
    assert.equal(restored.stored.difficulty, 1);
    assert.deepEqual(restored.selection, [[6, 2], [3, 1]]);
    await page.evaluate(() => { window.ZORV.characterSelect('cpu'); window.__notices = []; window.ZORV.chooseFighter(0, 8); });
    const grid = await page.evaluate(() => ({
      locked: document.querySelector('.roster-box[data-char="8"]').classList.contains('locked-fighter'),
      julianLocked: document.querySelector('.roster-box[data-char="9"]').classList.contains('locked-fighter'),
      notices: window.__notices.slice(),
      pick: window.ZORV.game.fighters[0].char,
    }));
    assert.deepEqual(grid, { locked: false, julianLocked: true, notices: [], pick: 8 });

  });

  test('a pause-menu rematch keeps the locked boss; RETURN TO MAIN MENU ends the journey', async () => {
    await fresh({ difficulty: 2, selection: [[1, 1], [4, 5]] });
    await continueAt(1, 4);
    await page.click('#story-fight');
    assert.deepEqual((await bout()).chars, [1, 9]);
    assert.equal((await bout()).difficulty, 2);
    await page.evaluate(() => { window.ZORV.skipCinematic(); for (let i = 0; i < 400 && window.ZORV.game.phase !== 'fight'; i++) window.ZORV.step(1); });
    await page.keyboard.press('Escape');
    await page.click('#pause-restart');
    const b = await bout();
    assert.deepEqual([b.chars, b.stage, b.difficulty, b.inMatch], [[1, 9], 'ephesus', 2, true]);
    assert.equal(await page.evaluate(() => window.ZORV_STORY.isLocked(9)), true);
    await page.keyboard.press('Escape');
    await page.click('#pause-menu');
    const s = await page.evaluate(() => ({
      active: window.ZORV_STORY.state.active,
      open: window.ZORV_STORY.state.open,
      screen: document.body.dataset.screen,
      selection: window.ZORV.game.fighters.map((f) => f.char),
    }));
    assert.deepEqual(s, { active: false, open: false, screen: 'main', selection: [1, 4] });
  });

  test('the final win with Thoth unlocked: no THOTH line, all four unlocked, progress cleared', async () => {
    await fresh();
    await page.evaluate(() => window.ZORV_STORY.unlock('thoth'));
    await continueAt(3, 5);
    await page.click('#story-fight');
    assert.deepEqual((await bout()).chars, [3, 11]);
    assert.equal(await decideBout(true), 'final');
    const v = await view();
    assert.equal(v.kicker, 'THE JOURNEY IS COMPLETE');
    assert.equal(v.heading, 'THE GOLDEN CHAIN');
    assert.doesNotMatch(v.text, /THOTH JOINS THE ROSTER/);
    assert.match(v.text, /All four hidden philosophers are now unlocked for every mode\./);
    assert.deepEqual(v.buttons, ['MAIN MENU', 'STORY MODE']);
    assert.deepEqual(JSON.parse((await stored()).unlocks).sort((a, b) => a - b), [8, 9, 10, 11]);
    assert.equal((await stored()).progress, 'null');
    await shot('final');
    await page.click('#story-mode');
    assert.deepEqual((await view()).buttons, ['BEGIN THE JOURNEY', 'MAIN MENU']);
    await page.click('#story-main-menu');
  });

  test('reset() with Julian selected reverts to the stand-ins', async () => {
    await fresh();
    await page.evaluate(() => window.ZORV_STORY.unlockAll());
    await page.evaluate(() => { window.ZORV.characterSelect('cpu'); window.ZORV.chooseFighter(0, 9); window.ZORV.chooseFighter(1, 9); });
    assert.deepEqual(await page.evaluate(() => window.ZORV.game.fighters.map((f) => f.char)), [9, 9]);
    await page.evaluate(() => window.ZORV_STORY.reset());
    assert.deepEqual(await page.evaluate(() => window.ZORV.game.fighters.map((f) => f.char)), [0, 4]);
    assert.deepEqual(await stored(), { unlocks: '[]', progress: 'null' });
    await page.evaluate(() => window.ZORV.menu());
  });
});

describe('intro dialogue', () => {
  test('the round card waits for the dialogue until frame 240 and goes with a skip', async () => {
    await fresh();
    // The held card is released by a drawn frame: frames are drawn only around the release and
    // right after the skip, which keeps the run short on a software renderer.
    const run = (skipAt) => page.evaluate((skipAt) => {
      const Z = window.ZORV;
      Z.select(0, 5, 0);
      Z.select(1, 7, 1);
      window.ZORV_BANNER.hide();
      Z.start('cpu');
      const rounds = () => window.ZORV_BANNER.history.filter((c) => /^ROUND/.test(c.big)).length;
      const before = rounds();
      const seen = [];
      const last = skipAt ? skipAt + 2 : 260;
      for (let f = 1; f <= last; f++) {
        Z.step(1);
        if (f >= 238 || (skipAt && f > skipAt)) Z.render(1 / 60);
        if (skipAt === f) Z.skipCinematic();
        if (f === 239 || f === 241 || f === last) seen.push([f, rounds() - before, Z.game.phase]);
      }
      return { seen, script: window.ZORV_DIALOGUE.script() };
    }, skipAt);
    const held = await run(0);
    assert.deepEqual(held.seen.map(([f, n]) => [f, n]), [[239, 0], [241, 1], [260, 1]]);
    // Socrates (player 1) against Epicurus: Socrates opens from his own shot.
    assert.equal(held.script.first, 0);
    const pair = await page.evaluate(() => window.ZORV_DIALOGUE.PAIRS['5-7']);
    assert.deepEqual(held.script.lines.map((l) => l.text), [pair.line.text, pair.reply.text]);
    // Skipped at frame 100: the intro is over and its held round call went with it.
    const skipped = await run(100);
    assert.deepEqual(skipped.seen, [[102, 0, 'fight']]);
  });

  test('both intro shots show the speaker, his line and its source', async () => {
    await fresh();
    const caption = (frames) => page.evaluate((frames) => {
      const Z = window.ZORV;
      Z.step(frames);
      Z.render(1 / 60);
      return {
        name: document.getElementById('cine-name').textContent,
        label: document.getElementById('cine-label').textContent,
        caption: document.getElementById('cine-caption').textContent,
        entering: document.getElementById('cine-copy').classList.contains('enter'),
      };
    }, frames);
    await page.evaluate(() => {
      window.ZORV.select(0, 7, 0);
      window.ZORV.select(1, 5, 1);
      window.ZORV.start('cpu');
    });
    const pair = await page.evaluate(() => window.ZORV_DIALOGUE.PAIRS['5-7']);
    const first = await caption(60);
    assert.deepEqual(first, { name: 'SOCRATES', label: pair.line.source.toUpperCase(), caption: `“${pair.line.text}”`, entering: true });
    await shot('intro-1');
    const second = await caption(120);
    assert.deepEqual(second, { name: 'EPICURUS', label: pair.reply.source.toUpperCase(), caption: `“${pair.reply.text}”`, entering: true });
    await shot('intro-2');
    await page.evaluate(() => { window.ZORV.skipCinematic(); window.ZORV.render(1 / 60); });
    assert.equal(await page.evaluate(() => document.getElementById('cine-copy').classList.contains('enter')), false);
    await page.evaluate(() => window.ZORV.menu());
    assert.deepEqual(errors, []);
  });
});
