// The K.O. replay and photo mode in the page, on one booted page stepped by hand: a knock-out
// in a local match replays (replay screen, HUD hidden, ending held at phase frame 94, the
// freeze, the victory after it); Enter skips; photo mode from the pause menu and by P with its
// bar, keys, wheel and drag; a saved photo arrives as a PNG download of the canvas's size, grey
// under MARBLE. Screenshots go to tests/output/replay-*.png and photo-*.png.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 960, height: 540 });
  assert.equal(opened.bootError, null);
  page = opened.page;
  await page.evaluate(() => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    ZORV_REPLAY.enabled = true;
  });
});

/** Screenshots under software WebGL on a busy machine take their time. */
function shot(path) {
  return page.screenshot({ path, timeout: 180000, animations: 'disabled' });
}

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** A local match fought until player 2 is knocked out by a punch; returns the ending's state. */
function knockout() {
  return page.evaluate(() => {
    ZORV.start('local');
    const g = ZORV.game;
    g.finishIntro();
    // Some recorded fight first, then the fighters close together and player 2 on his last point.
    ZORV.step(90);
    g.fighters[0].x = -0.45;
    g.fighters[1].x = 0.45;
    g.fighters[1].hp = 1;
    for (let i = 0; i < 240 && g.phase === 'fight'; i++) ZORV.step(1, [{ actions: i % 8 === 0 ? ['rp'] : [] }, null]);
    return { phase: g.phase, koAt: ZORV_REPLAY.koAt };
  });
}

/** Steps until `predicate` (a page function body over r = ZORV_REPLAY, g = ZORV.game) holds. */
function stepUntil(body, limit = 600) {
  return page.evaluate(([source, max]) => {
    const holds = new Function('r', 'g', `return (${source});`);
    for (let i = 0; i < max; i++) {
      if (holds(ZORV_REPLAY, ZORV.game)) break;
      ZORV.step(1);
    }
    ZORV.render(1 / 60);
    const style = (id) => getComputedStyle(document.getElementById(id));
    return {
      active: ZORV_REPLAY.active,
      phase: ZORV.game.phase,
      phaseFrame: ZORV.game.phaseFrame,
      replaying: document.body.classList.contains('replaying'),
      hud: style('hud').visibility,
      marks: style('replay-marks').display,
      hint: document.getElementById('replay-hint').textContent,
      filter: document.getElementById('stage').style.filter,
    };
  }, [body, limit]);
}

describe('K.O. replay', () => {
  test('a knockout replays with the freeze and the victory follows', async () => {
    const ko = await knockout();
    assert.equal(ko.phase, 'ending');
    assert.ok(ko.koAt >= 10, `koAt ${ko.koAt}`);
    const start = await stepUntil('r.active !== null || g.phase !== "ending"');
    assert.ok(start.active, 'the replay started');
    assert.equal(start.phaseFrame, 94);
    assert.equal(start.replaying, true);
    assert.equal(start.hud, 'hidden');
    assert.equal(start.marks, 'block');
    assert.equal(start.hint, 'ENTER / START · SKIP  ·  P · PHOTO');
    await shot(outputPath('replay-before-freeze.png'));

    const freeze = await stepUntil('r.active && r.active.freeze > 0');
    assert.equal(freeze.active.frozen, true);
    assert.equal(freeze.active.t, Math.min(freeze.active.end, freeze.active.hitAt + 1));
    assert.equal(freeze.phaseFrame, 94);
    assert.match(freeze.filter, /saturate\(0\.35\)/);
    await shot(outputPath('replay-freeze.png'));

    const thaw = await stepUntil('r.active && r.active.frozen && r.active.freeze === 0 && r.active.t > r.active.hitAt + 2');
    assert.ok(thaw.active);
    assert.doesNotMatch(thaw.filter, /saturate\(0\.35\)/);
    await shot(outputPath('replay-after-freeze.png'));

    const done = await stepUntil('r.active === null');
    assert.equal(done.active, null);
    assert.equal(done.replaying, false);
    assert.equal(done.phase, 'victory');
  });

  test('Enter skips a running replay straight to the victory', async () => {
    await knockout();
    const playing = await stepUntil('r.active !== null || g.phase !== "ending"');
    assert.ok(playing.active);
    await page.keyboard.press('Enter');
    const after = await page.evaluate(() => ({ active: ZORV_REPLAY.active, phaseFrame: ZORV.game.phaseFrame }));
    assert.equal(after.active, null);
    assert.equal(after.phaseFrame, 95);
    const next = await stepUntil('g.phase !== "ending"', 5);
    assert.equal(next.phase, 'victory');
    assert.equal(next.replaying, false);
  });

  test('a state adopted while a replay plays ends it, and the recording starts over', async () => {
    await knockout();
    const playing = await stepUntil('r.active !== null || g.phase !== "ending"');
    assert.ok(playing.active);
    const adopted = await page.evaluate(() => {
      ZORV.adoptState(ZORV.saveState());
      return { active: ZORV_REPLAY.active, length: ZORV_REPLAY.buffer.length, koAt: ZORV_REPLAY.koAt };
    });
    assert.deepEqual(adopted, { active: null, length: 0, koAt: -1 });
    // With nothing recorded the ending goes on to the victory without a second replay.
    const next = await stepUntil('g.phase !== "ending" || r.active !== null', 300);
    assert.equal(next.active, null);
    assert.equal(next.replaying, false);
    assert.equal(next.phase, 'victory');
  });
});

function photoState() {
  return page.evaluate(() => ({
    photo: ZORV_REPLAY.photo,
    open: document.body.classList.contains('photo-mode'),
    paused: ZORV.game.paused,
    modal: document.querySelector('#modal-overlay section:not([hidden])')?.id ?? null,
    focus: document.activeElement?.id ?? null,
    bar: [...document.querySelectorAll('#photo-bar > *')].map((e) => e.textContent),
    concealed: document.getElementById('photo-bar').classList.contains('concealed'),
    filter: document.getElementById('stage').style.filter,
  }));
}

describe('photo mode', () => {
  test('from the pause menu: bar, keys, wheel and drag, and back to the pause menu', async () => {
    await page.evaluate(() => {
      ZORV.start('local');
      ZORV.game.finishIntro();
      ZORV.step(30);
      ZORV.render(1 / 60);
    });
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('pause-modal').hidden), false);
    await page.evaluate(() => document.getElementById('pause-photo').click());
    let s = await photoState();
    assert.equal(s.open, true);
    assert.equal(s.paused, true);
    assert.equal(s.modal, null);
    assert.deepEqual(s.bar, ['PHOTO MODE', 'DRAG ORBIT · WHEEL ZOOM · SHIFT-DRAG PAN', 'FILTER: NATURAL',
      'HIDE UI · H', 'SAVE PHOTO · ENTER', 'EXIT · ESC']);
    assert.equal(s.photo.from, 'pause');
    await page.evaluate(() => ZORV.render(1 / 60));
    await shot(outputPath('photo-bar.png'));

    await page.keyboard.press('h');
    assert.equal((await photoState()).concealed, true);
    await page.keyboard.press('h');
    await page.keyboard.press('t');
    s = await photoState();
    assert.equal(s.bar[2], 'FILTER: MARBLE');
    assert.match(s.filter, /grayscale\(1\)/);

    const before = s.photo;
    await page.mouse.move(480, 270);
    await page.mouse.wheel(0, 100);
    s = await photoState();
    const dist = Math.min(16, Math.max(1, before.dist * Math.exp(0.12)));
    assert.ok(Math.abs(s.photo.dist - dist) < 1e-9, `dist ${s.photo.dist} vs ${dist}`);
    const beforeDrag = s.photo;
    await page.mouse.down();
    await page.mouse.move(530, 290);
    await page.mouse.up();
    s = await photoState();
    assert.ok(Math.abs(s.photo.yaw - (beforeDrag.yaw - 0.006 * 50)) < 1e-9);
    const pitch = Math.min(1.3, Math.max(-0.35, beforeDrag.pitch + 0.005 * 20));
    assert.ok(Math.abs(s.photo.pitch - pitch) < 1e-9);

    await page.keyboard.press('Escape');
    s = await photoState();
    assert.equal(s.open, false);
    assert.equal(s.photo, null);
    assert.equal(s.modal, 'pause-modal');
    assert.equal(s.focus, 'pause-resume');
    assert.equal(s.paused, true);
    assert.equal(s.filter, '');
  });

  test('by P; a saved photo is a PNG of the canvas size, grey under MARBLE; each look shown', async () => {
    await page.keyboard.press('Escape'); // closes the pause menu
    assert.equal(await page.evaluate(() => ZORV.game.paused), false);
    await page.keyboard.press('p');
    let s = await photoState();
    assert.equal(s.open, true);
    assert.equal(s.photo.from, null);
    for (const look of ['NATURAL', 'MARBLE', 'ANTIQUE', 'VIVID']) {
      await page.evaluate(() => ZORV.render(1 / 60));
      await shot(outputPath(`photo-look-${look.toLowerCase()}.png`));
      if (look !== 'VIVID') await page.keyboard.press('t');
    }
    await page.keyboard.press('t'); // round to NATURAL
    await page.keyboard.press('t'); // MARBLE
    assert.equal((await photoState()).bar[2], 'FILTER: MARBLE');

    const downloading = page.waitForEvent('download');
    await page.keyboard.press('Enter');
    await page.evaluate(() => ZORV.render(1 / 60));
    const download = await downloading;
    assert.match(download.suggestedFilename(), /^zorvane-photo-\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}\.png$/);
    const file = outputPath('photo-saved.png');
    await download.saveAs(file);
    const png = readFileSync(file);
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    const size = await page.evaluate(() => {
      const c = document.getElementById('stage');
      return [c.width, c.height];
    });
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], size);
    const grey = await page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = document.createElement('canvas');
      c.width = bitmap.width;
      c.height = bitmap.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      const data = ctx.getImageData(0, 0, c.width, c.height).data;
      let worst = 0;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4 * 97) {
        worst = Math.max(worst, Math.abs(data[i] - data[i + 1]), Math.abs(data[i + 1] - data[i + 2]));
        lit = Math.max(lit, data[i]);
      }
      return { worst, lit };
    }, png.toString('base64'));
    assert.ok(grey.worst <= 2, `colour left in the photo: ${grey.worst}`);
    assert.ok(grey.lit > 20, 'the photo is not black');

    await page.keyboard.press('Escape');
    s = await photoState();
    assert.equal(s.open, false);
    assert.equal(s.paused, false);
  });
});
