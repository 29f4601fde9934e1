// Touch play on a phone-sized landscape screen: the touch layout, the on-screen pad's eight
// buttons reaching Player I's record in a real training match, chords, double taps, holds, the
// release safeguards, the pixel ratio in play and the portrait card. One booted page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage, sleep } from '../support/harness.mjs';

let server;
let browser;
let context;
let page;
let cdp;
const errors = [];

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(() => {
    window.__vibrations = [];
    navigator.vibrate = (ms) => { window.__vibrations.push(ms); return true; };
  });
  await page.goto(server.url, { timeout: 300000 });
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready && window.ZORV.input, null, { timeout: 240000 });
  await page.waitForFunction(() => ZORV.screen === 'main', null, { timeout: 60000 });
  cdp = await context.newCDPSession(page);
  // The display loop stands still; a page timer steps the match with the input manager's records
  // (Player I's kept in __recs) while the body is `playing`; the records are taken in menus too,
  // as the display loop takes them.
  await page.evaluate(() => {
    ZORV.testing = true;
    window.__recs = [];
    setInterval(() => {
      const [p1, p2] = ZORV.input.tick();
      if (!document.body.classList.contains('playing')) return;
      window.__recs.push(JSON.parse(JSON.stringify(p1)));
      ZORV.game.step(p1, p2);
    }, 16);
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function startTraining() {
  await page.evaluate(() => {
    ZORV.select(0, 6);
    ZORV.select(1, 4);
    ZORV.start('training');
    ZORV.skipCinematic();
    ZORV.input.menuMode = false;
  });
  await page.waitForFunction(() => ZORV.game.phase === 'fight', null, { timeout: 120000, polling: 100 });
  await page.evaluate(() => { window.ZORV_BANNER?.hide?.(); ZORV.render(1 / 60); });
}
const shot = async (name) => {
  await page.evaluate(() => ZORV.render(1 / 60));
  await page.screenshot({ path: outputPath(name), timeout: 180000 });
};

const center = (sel) => page.evaluate((sel) => {
  const r = document.querySelector(sel).getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}, sel);

async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i })) });
}

/** Clears the record log, runs `act`, then waits `ms` of play and returns the records since. */
async function recordsOf(act, ms = 600) {
  await page.evaluate(() => { window.__recs = []; });
  await act();
  await sleep(ms);
  return page.evaluate(() => window.__recs.slice());
}

/** Synthetic pointer press and release on a pad button, `gap` ms apart, inside the page. */
const pointerScript = (steps) => page.evaluate((steps) => new Promise((done) => {
  let t = 0;
  for (const [after, type, sel, id] of steps) {
    t += after;
    setTimeout(() => {
      const target = sel === 'window' ? document.body : document.querySelector(sel);
      target.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', isPrimary: id === 1, bubbles: true, cancelable: true, button: 0 }));
    }, t);
  }
  setTimeout(done, t + 10);
}), steps);

const actionsOf = (recs) => recs.flatMap((r) => r.actions);

describe('touch layout', () => {
  test('a touch-first device starts in the touch layout; the pad shows only in play', async () => {
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('phone-build')), true);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('mobile-controls')).display), 'none');
  });

  test('touches on a menu screen never reach the next fight', async () => {
    await pointerScript([[0, 'pointerdown', '#touch-x', 7], [40, 'pointerup', '#touch-x', 7], [0, 'pointerdown', '#touch-y', 8], [40, 'pointerup', '#touch-y', 8]]);
    await page.evaluate(() => { window.__recs = []; });
    await startTraining();
    await sleep(500);
    assert.deepEqual(actionsOf(await page.evaluate(() => window.__recs)), []);
  });

  test('in play the pad covers the bottom corners and the canvas renders at a pixel ratio of 1', async () => {
    const layout = await page.evaluate(() => {
      ZORV.render(1 / 60);
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      const canvas = document.querySelector('canvas');
      return {
        shown: getComputedStyle(document.getElementById('mobile-controls')).display,
        dpad: box('touch-up'), face: box('touch-a'), canvas: [canvas.width, canvas.height], window: [innerWidth, innerHeight],
        ids: [...document.querySelectorAll('#mobile-controls button')].map((b) => [b.id, b.dataset.dir ?? b.dataset.face, b.textContent]),
      };
    });
    assert.equal(layout.shown, 'block');
    assert.ok(layout.canvas[0] <= layout.window[0] && layout.canvas[0] >= layout.window[0] * 0.6, `canvas ${layout.canvas} in ${layout.window}`);
    assert.ok(layout.dpad.width >= 44 && layout.face.height >= 44, 'thumb-sized buttons');
    assert.deepEqual(layout.ids.map(([id]) => id).sort(), ['touch-a', 'touch-b', 'touch-down', 'touch-left', 'touch-right', 'touch-up', 'touch-x', 'touch-y']);
    assert.deepEqual(layout.ids.find(([id]) => id === 'touch-up'), ['touch-up', 'up', '▲']);
    await shot('touch-phone-idle.png');
  });
});

describe('on-screen pad in a training match', () => {
  test('each of the eight buttons reaches Player I\'s record', async () => {
    const faces = [['#touch-x', 'lp'], ['#touch-y', 'rp'], ['#touch-a', 'lk'], ['#touch-b', 'rk']];
    for (const [sel, action] of faces) {
      const p = await center(sel);
      const recs = await recordsOf(() => page.touchscreen.tap(p.x, p.y), 500);
      assert.deepEqual(actionsOf(recs), [action], sel);
    }
    for (const [sel, x] of [['#touch-left', -1], ['#touch-right', 1]]) {
      const p = await center(sel);
      const recs = await recordsOf(async () => {
        await touch('touchStart', [p]);
        await sleep(300);
        assert.equal(await page.evaluate(() => document.querySelector('#mobile-controls .pressed')?.id), sel.slice(1));
        if (x === 1) await shot('touch-phone-pressed.png');
        await touch('touchEnd', []);
      }, 200);
      assert.ok(recs.some((r) => r.x === x), `${sel} moves`);
      assert.equal(recs.at(-1).x, 0, `${sel} let go`);
    }
    const up = await center('#touch-up');
    const jumpRecs = await recordsOf(() => page.touchscreen.tap(up.x, up.y), 600);
    assert.equal(jumpRecs.filter((r) => r.jump).length, 1, 'a single ▲ jumps once');
    assert.ok(jumpRecs.every((r) => r.z === 0));
    const down = await center('#touch-down');
    const crouchRecs = await recordsOf(() => page.touchscreen.tap(down.x, down.y), 600);
    assert.ok(crouchRecs.filter((r) => r.y === -1).length >= 6, 'a tapped ▼ crouches for a pulse');
    const vib = await page.evaluate(() => window.__vibrations);
    assert.ok(vib.includes(8) && vib.includes(7), `vibrations ${vib}`);
  });

  test('chords, double taps and holds', async () => {
    // X then Y close together (X held): the special, neither punch.
    let recs = await recordsOf(() => pointerScript([[0, 'pointerdown', '#touch-x', 11], [40, 'pointerdown', '#touch-y', 12], [60, 'pointerup', '#touch-x', 11], [0, 'pointerup', '#touch-y', 12]]), 400);
    assert.deepEqual(actionsOf(recs), ['special']);
    // Far apart: both punches.
    recs = await recordsOf(() => pointerScript([[0, 'pointerdown', '#touch-x', 11], [200, 'pointerdown', '#touch-y', 12], [20, 'pointerup', '#touch-x', 11], [0, 'pointerup', '#touch-y', 12]]), 400);
    assert.deepEqual(actionsOf(recs), ['lp', 'rp']);
    // Two chords by real touches: A + B together.
    const a = await center('#touch-a');
    const b = await center('#touch-b');
    recs = await recordsOf(async () => {
      await touch('touchStart', [{ ...a, id: 1 }, { ...b, id: 2 }]);
      await sleep(80);
      await touch('touchEnd', []);
    }, 400);
    assert.deepEqual(actionsOf(recs), ['bothK']);
    // ▲ twice quickly: a 12-step sidestep away from the camera, no jump.
    recs = await recordsOf(() => pointerScript([[0, 'pointerdown', '#touch-up', 13], [30, 'pointerup', '#touch-up', 13], [70, 'pointerdown', '#touch-up', 14], [30, 'pointerup', '#touch-up', 14]]), 600);
    assert.equal(recs.filter((r) => r.z === -1).length, 12);
    assert.equal(recs.filter((r) => r.jump).length, 0);
    // ▼ held: crouching until released, long after a tap's 7-step pulse would have run out.
    const down = await center('#touch-down');
    await page.evaluate(() => { window.__recs = []; });
    await touch('touchStart', [down]);
    try {
      await page.waitForFunction(() => window.__recs.length >= 40, null, { timeout: 120000, polling: 50 });
      recs = await page.evaluate(() => window.__recs.slice());
      assert.ok(recs.slice(-15).every((r) => r.y === -1), 'held crouch lasts beyond a pulse');
    } finally {
      await touch('touchEnd', []);
    }
    recs = await recordsOf(async () => {}, 300);
    assert.equal(recs.at(-1).y, 0);
  });

  test('a release outside the button and a lost focus let go of everything', async () => {
    let recs = await recordsOf(() => pointerScript([[0, 'pointerdown', '#touch-left', 21], [150, 'pointerup', 'window', 21]]), 300);
    assert.equal(recs.at(-1).x, 0, 'released by the window safeguard');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#mobile-controls .pressed').length), 0);
    await pointerScript([[0, 'pointerdown', '#touch-right', 22]]);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.evaluate(() => ZORV_MODALS.modal && ZORV_MODALS.close());
    recs = await recordsOf(async () => {}, 300);
    assert.ok(recs.length > 0 && recs.every((r) => r.x === 0), 'nothing held after blur');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#mobile-controls .pressed').length), 0);
  });

  test('an upright phone shows the rotate card', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    await sleep(300);
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('rotate-phone')).display), 'none');
    await shot('touch-phone-portrait.png');
    await page.setViewportSize({ width: 844, height: 390 });
    assert.deepEqual(errors, []);
  });
});
