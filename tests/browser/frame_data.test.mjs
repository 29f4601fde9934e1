// Frame data on the real page: the training card after a blocked jab and after a launcher, the
// hitbox switch, and the frame-data move list. One booted page, driven step by step.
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

/** A training match, Thales against Socrates standing 0.8 m apart, the dummy guarding or not. */
async function training(guard) {
  await page.evaluate((guard) => {
    const Z = window.ZORV;
    Z.select(0, 0);
    Z.select(1, 5);
    Z.start('training');
    Z.skipCinematic();
    window.ZORV_BANNER.hide();
    const g = Z.game;
    g.trainingGuard = guard;
    g.fighters[0].x = -0.4;
    g.fighters[1].x = 0.4;
    Z.step(2);
    Z.render(1 / 60);
  }, guard);
}

/** Player I makes `action`; steps until the measurement finished. Returns the measurement. */
async function landAndMeasure(action) {
  return page.evaluate((action) => {
    const Z = window.ZORV;
    Z.step(1, [{ actions: [action] }]);
    for (let i = 0; i < 400 && !(Z.game.fdLast && Z.game.fdLast.done); i++) Z.step(1);
    Z.render(1 / 60);
    return Z.game.fdLast;
  }, action);
}

const card = () => page.evaluate(() => {
  const t = (id) => document.getElementById(id).textContent;
  const cls = (id) => [...document.getElementById(id).classList];
  return {
    hidden: document.getElementById('fd-card').hidden,
    who: t('fd-who'), input: t('fd-input'), name: t('fd-name'), res: t('fd-res'), last: t('fd-last'),
    block: t('fd-block'), hit: t('fd-hit'), blockClass: cls('fd-block'), hitClass: cls('fd-hit'),
    blockLive: cls('fd-c-block').includes('live'), hitLive: cls('fd-c-hit').includes('live'),
    panel: t('train-frames'), training: document.body.classList.contains('training-mode'),
  };
});

describe('training card', () => {
  test('a blocked jab shows its measured −3 in the minus colour', async () => {
    await training(true);
    const m = await landAndMeasure('lp');
    assert.equal(m.result, 'BLOCK');
    assert.equal(m.adv, -3);
    const c = await card();
    assert.equal(c.hidden, false);
    assert.equal(c.training, true);
    assert.equal(c.who, 'YOUR MOVE');
    assert.equal(c.input, '1');
    assert.equal(c.name, 'STREAM JAB');
    assert.equal(c.res, 'BLOCKED');
    assert.equal(c.block, '−3');
    assert.ok(c.blockClass.includes('minus'));
    assert.ok(c.blockLive && !c.hitLive);
    assert.equal(c.hit, '+6');  // the table's value on hit
    assert.equal(c.panel, 'i6 · −3 BLK · +6 HIT');
    await page.screenshot({ path: outputPath('frame-card-block.png') });
  });

  test('a launcher on the standing dummy shows LAUNCH in the knockdown colour', async () => {
    await training(false);
    const m = await landAndMeasure('df2');
    assert.equal(m.tag, 'LAUNCH');
    const c = await card();
    assert.equal(c.input, 'd/f+2');
    assert.equal(c.res, 'HIT');
    assert.equal(c.hit, 'LAUNCH');
    assert.ok(c.hitClass.includes('knd'));
    assert.ok(c.hitLive && !c.blockLive);
    assert.equal(c.last, 'Launched — juggle before they land');
    await page.screenshot({ path: outputPath('frame-card-launch.png') });
  });
});

describe('hitbox display', () => {
  const state = () => page.evaluate(() => ({
    boxes: window.ZORV_FRAMEDATA.boxes,
    stored: localStorage.getItem('zorv.v12.boxes'),
    button: document.getElementById('hitbox-button').textContent,
    on: document.getElementById('hitbox-button').classList.contains('on'),
  }));

  test('B toggles and persists it in training and does nothing in local versus', async () => {
    await training(false);
    await page.evaluate(() => window.ZORV_FRAMEDATA.setBoxes(false));
    await page.keyboard.press('KeyB');
    assert.deepEqual(await state(), { boxes: true, stored: '1', button: 'HITBOXES: ON · B', on: true });

    // A jab in startup: the capsules of both fighters and the striking arm.
    const overlay = await page.evaluate(() => {
      const Z = window.ZORV;
      Z.step(1, [{ actions: ['lk'] }]);
      Z.step(3);
      Z.render(1 / 60);
      return window.ZORV_FRAMEDATA.overlay;
    });
    const capsules = overlay.filter((p) => p.kind === 'capsule');
    assert.equal(capsules.length, 8);
    assert.ok(capsules.every((p) => p.color === '#0a8cff' && p.opacity === 0.2));
    assert.ok(overlay.some((p) => p.kind === 'limb' && p.fighter === 0 && p.color === '#ff9d00'));
    await page.screenshot({ path: outputPath('frame-hitboxes.png') });

    await page.keyboard.press('KeyB');
    assert.deepEqual(await state(), { boxes: false, stored: '0', button: 'HITBOXES: OFF · B', on: false });
    assert.deepEqual(await page.evaluate(() => { window.ZORV.render(1 / 60); return window.ZORV_FRAMEDATA.overlay; }), []);

    await page.evaluate(() => { window.ZORV.start('local'); window.ZORV.skipCinematic(); });
    await page.keyboard.press('KeyB');
    assert.equal((await state()).boxes, false);
    assert.equal(await page.evaluate(() => document.body.classList.contains('training-mode')), false);
  });
});

describe('move list', () => {
  test('the frame-data table of a fighter', async () => {
    await page.evaluate(() => {
      window.ZORV.showMoves(0);
      document.getElementById('cmd-view-full').click();
    });
    const rows = await page.evaluate(() => [...document.querySelectorAll('#move-table tbody tr')]
      .map((tr) => [...tr.cells].map((td) => ({ text: td.textContent, cls: td.className }))));
    assert.equal(rows.length, 19);
    const texts = rows.map((r) => r.map((c) => c.text));
    assert.deepEqual(texts[0], ['1', 'STREAM JAB', 'HIGH · LINEAR', 'i6', '−3', '+6', '30']);
    assert.ok(rows[0][4].cls.includes('fd-minus') && rows[0][5].cls.includes('fd-plus'));
    const byInput = Object.fromEntries(texts.map((t, i) => [t[0], rows[i]]));
    assert.equal(byInput['d/f+2'][5].text, 'LAUNCH');
    assert.ok(byInput['d/f+2'][5].cls.includes('fd-knd'));
    assert.deepEqual([byInput['1+2'][4].text, byInput['1+2'][5].text, byInput['1+2'][4].cls.includes('fd-x')], ['—', '—', true]);
    assert.deepEqual(byInput['1+3'].slice(2).map((c) => c.text).filter((_, i) => i !== 1 && i !== 4),
      ['THROW · BREAK WITH 1', '—', 'THROW']);
    assert.ok(texts.some((t) => t[0] === 'd+3'));
    assert.match(await page.evaluate(() => document.getElementById('move-note').textContent),
      / Bounce: f\+2 on an airborne rival or as a counter hit\. Tech roll: press any button as you land\.$/);
    await page.screenshot({ path: outputPath('frame-move-list.png') });
  });
});
