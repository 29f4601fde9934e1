// Raw controllers on the real page: the translating query over a gamepad double installed before
// the page's scripts, the layout wizard, the connect banner, the help screen's glyphs and the
// controller setup screen. One booted page for the whole file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage, sleep } from '../support/harness.mjs';

let server;
let browser;
let page;
const errors = [];

/**
 * The browser's controller list, replaced on navigator before the page's scripts run.
 * __setPad(index, id, options) connects or replaces a raw pad; __press(index, k, value) and
 * __axis(index, i, value) change it; __unplug(index) removes it.
 */
function rawPadDouble() {
  const pads = [];
  window.__rumbles = [];
  window.__setPad = (index, id, { mapping = '', buttons = 16, axes = [0, 0, 0, 0, 0, 0], vibration = false } = {}) => {
    pads[index] = {
      index, id, mapping, connected: true, timestamp: 1,
      buttons: Array.from({ length: buttons }, () => ({ pressed: false, touched: false, value: 0 })),
      axes: axes.slice(),
      vibrationActuator: vibration
        ? { playEffect: (type, params) => { window.__rumbles.push([index, type, params]); return Promise.resolve('complete'); } }
        : null,
    };
  };
  window.__press = (index, k, value = 1) => { pads[index].buttons[k] = { pressed: value > 0.5, touched: value > 0, value }; };
  window.__axis = (index, i, value) => { pads[index].axes[i] = value; };
  window.__unplug = (index) => { pads[index] = null; };
  window.__clearPads = () => { pads.length = 0; };
  navigator.getGamepads = () => pads.slice();
}

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(rawPadDouble);
  await page.goto(server.url, { timeout: 300000 });
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready && window.ZORV.input && window.__zorvPads,
    null, { timeout: 240000 });
  await page.waitForFunction(() => ZORV.screen === 'main', null, { timeout: 60000 });
  // The display loop stands still; the tests run the controller work frame by frame (pump).
  await page.evaluate(() => { ZORV.testing = true; });
});

/** `n` display frames of controller work: a poll, a wizard frame, the 150 ms check, the monitor. */
const pump = (n = 1) => page.evaluate((n) => {
  for (let i = 0; i < n; i++) {
    ZORV.input.poll(ZORV.input.time + 1 / 60);
    ZORV_PADS.frame();
    ZORV_PADS.watch();
    window.ZORV_CONTROLLER_MONITOR();
  }
}, n);
/** Frames of controller work until `cond` (a page expression) holds. */
async function pumpUntil(cond, limit = 40) {
  const ok = await page.evaluate(([cond, limit]) => {
    const test = new Function(`return (${cond});`);
    for (let i = 0; i < limit; i++) {
      if (test()) return true;
      ZORV.input.poll(ZORV.input.time + 1 / 60);
      ZORV_PADS.frame();
      window.ZORV_CONTROLLER_MONITOR();
    }
    return test();
  }, [cond, limit]);
  assert.ok(ok, `frames until ${cond}`);
}
const shot = (name) => page.screenshot({ path: outputPath(name), timeout: 180000 });

after(async () => {
  await browser?.close();
  await server?.stop();
});

const translated = () => page.evaluate(() => Array.from(navigator.getGamepads()).filter(Boolean).map((p) => ({
  index: p.index, mapping: p.mapping, layout: p.layout ?? null,
  buttons: Array.from(p.buttons).flatMap((b, k) => (b.pressed ? [k] : [])),
  axes: Array.from(p.axes),
})));

/** Forgets every pad and the layer's memory of stored layouts (a fresh id per case avoids it). */
async function reset() {
  await page.evaluate(() => {
    if (document.getElementById('pad-wizard').hidden === false) document.querySelector('.pad-wizard-cancel').click();
    window.__clearPads();
  });
  await pump(2);
}
const clickIn = (sel) => page.evaluate((sel) => document.querySelector(sel).click(), sel);

describe('translating query', () => {
  test('is installed on navigator over the double, writable and configurable', async () => {
    const d = await page.evaluate(() => {
      const desc = Object.getOwnPropertyDescriptor(navigator, 'getGamepads');
      return { writable: desc.writable, configurable: desc.configurable, keys: Object.keys(window.__zorvPads).sort() };
    });
    assert.deepEqual(d, { writable: true, configurable: true, keys: ['family', 'openWizard', 'profiles', 'raw'] });
  });

  test('raw pads of every kind come out in the standard layout', async () => {
    await reset();
    const rows = [
      // [id, options, raw buttons pressed, raw axes set, expected buttons, expected axes]
      ['Mayflash GameCube adapter (Vendor: 0079 Product: 1846)', {}, [1, 7, 4], { 5: 0.5 }, [0, 5, 6], [0, 0, 0.5, 0]],
      ['0079-1846-GC pad', {}, [6], {}, [], [0, 0, 0, 0]],
      ['Twin USB Joystick (Vendor: 0810 Product: 0001)', { axes: [0, 0, 0, 0, 0, 0, 0, 0, 0, 1.29] }, [2], { 9: -0.43 }, [0, 15], [0, 0, 0, 0]],
      ['0583-2060-SNES pad', { axes: [0, 0] }, [3], { 1: -1 }, [2, 12], [0, 0, 0, 0]],
      ['Acme Fight Stick', {}, [2], { 0: 1, 5: -0.5 }, [1], [1, 0, 0, -0.5]],
      // A standard pad is never translated, whatever its name.
      ['GameCube Controller (STANDARD GAMEPAD)', { mapping: 'standard', buttons: 17 }, [1], {}, [1], [0, 0, 0, 0, 0, 0]],
    ];
    const got = await page.evaluate((rows) => {
      rows.forEach(([id, opts], i) => window.__setPad(i, id, opts));
      rows.forEach(([, , pressed, axes], i) => {
        pressed.forEach((k) => window.__press(i, k));
        Object.entries(axes).forEach(([a, v]) => window.__axis(i, Number(a), v));
      });
      return Array.from(navigator.getGamepads()).map((p) => ({
        mapping: p.mapping, buttons: Array.from(p.buttons).flatMap((b, k) => (b.pressed ? [k] : [])), axes: Array.from(p.axes),
      }));
    }, rows);
    rows.forEach(([id, opts, , , buttons, axes], i) => {
      assert.equal(got[i].mapping, 'standard', id);
      assert.deepEqual(got[i].buttons, buttons, id);
      assert.deepEqual(got[i].axes, axes, id);
    });
  });

  test('a recorded layout wins over the standard layout; a broken one is ignored and kept', async () => {
    await reset();
    const got = await page.evaluate(() => {
      const layout = { name: 'Custom layout', family: 'xb', buttons: [{ b: 5 }, ...Array(16).fill(null)], axes: [{ a: 1, inv: true }, null, null, null] };
      localStorage.setItem('zorv-padlayout:Recorded Std Pad', JSON.stringify(layout));
      localStorage.setItem('zorv-padlayout:Broken Pad', '{"buttons": [1, 2]');
      window.__setPad(0, 'Recorded Std Pad', { mapping: 'standard', buttons: 17 });
      window.__setPad(1, 'Broken Pad');
      window.__press(0, 5);
      window.__axis(0, 1, 0.5);
      window.__press(1, 1);
      const [a, b] = navigator.getGamepads();
      return {
        a: [a.layout, Array.from(a.buttons).flatMap((x, k) => (x.pressed ? [k] : [])), a.axes[0]],
        b: [b.layout, Array.from(b.buttons).flatMap((x, k) => (x.pressed ? [k] : []))],
        kept: localStorage.getItem('zorv-padlayout:Broken Pad'),
      };
    });
    assert.deepEqual(got.a, ['Custom layout', [0], -0.5]);
    assert.deepEqual(got.b, ['DirectInput pad', [0]]);
    assert.equal(got.kept, '{"buttons": [1, 2]');
  });

  test('a pad whose translation throws passes through unchanged', async () => {
    await reset();
    const same = await page.evaluate(() => {
      window.__setPad(0, 'Cursed pad');
      const list = navigator.getGamepads;
      const raw = window.__zorvPads.raw()[0];
      Object.defineProperty(raw, 'buttons', { get() { throw new Error('driver fault'); } });
      return navigator.getGamepads()[0] === raw && list === navigator.getGamepads;
    });
    assert.equal(same, true);
  });
});

/** The wizard card's step number, 0 when closed. */
const wizardStep = () => page.evaluate(() => {
  const card = document.getElementById('pad-wizard');
  if (card.hidden) return 0;
  return Number(/Step (\d+)/.exec(card.querySelector('.pad-wizard-step').textContent)[1]);
});
const lastNotice = () => page.evaluate(() => document.getElementById('pad-notice').textContent);

/** Answers the current step: frames until the card arms, then `act` until the step moves on, then `undo`. */
async function answer(act, undo) {
  const moved = await page.evaluate(([act, undo]) => {
    const step = ZORV_PADS.wizardStep;
    const frame = () => { ZORV.input.poll(ZORV.input.time + 1 / 60); ZORV_PADS.frame(); };
    for (let i = 0; i < 5 && !document.getElementById('pad-wizard').classList.contains('armed'); i++) frame();
    new Function(act)();
    for (let i = 0; i < 5 && ZORV_PADS.wizardStep === step; i++) frame();
    new Function(undo)();
    return ZORV_PADS.wizardStep !== step;
  }, [act, undo]);
  assert.ok(moved, `answered by ${act}`);
}

describe('layout wizard', () => {
  const ID = 'Acme Retro Pad (Vendor: 1234 Product: 5678)';

  test('a full run records buttons, a trigger axis, a hat, an inverted stick, a skip and a timeout', async () => {
    await reset();
    await page.evaluate((id) => {
      localStorage.removeItem(`zorv-padlayout:${id}`);
      window.__setPad(0, id, { buttons: 12, axes: [0, 0, -1, 0, 0, 0, 0, 0, 0, 1.29] });
    }, ID);
    // The connect banner names the pad and the profile that plays it, and offers the setup.
    await pump(1);
    assert.equal(await page.evaluate(() => document.getElementById('pad-connect').hidden), false);
    assert.equal(await page.evaluate(() => document.querySelector('.pad-connect-text').textContent),
      '🎮 Acme Retro Pad · DirectInput pad');
    await shot('controllers-connect-banner.png');
    await clickIn('.pad-connect-setup');
    assert.equal(await wizardStep(), 1);
    const card = await page.evaluate(() => [...document.querySelectorAll('#pad-wizard > *')].map((e) => e.textContent));
    assert.deepEqual(card.slice(0, 5), ['CONTROLLER LAYOUT', 'Acme Retro Pad', 'Release everything.', 'bottom face button', 'Step 1 of 20 · waits 6 s, then skips']);

    // While it listens the game sees the pad at rest: A (raw 1 on this pad) confirms nothing on
    // the title menu, and answers the wizard's first step instead.
    await pump(2);
    assert.equal(await page.evaluate(() => document.getElementById('pad-wizard').classList.contains('armed')), true);
    await page.evaluate(() => window.__press(0, 1));
    await pump(3);
    assert.equal(await wizardStep(), 2);
    assert.deepEqual((await translated())[0].buttons, []);
    assert.equal(await page.evaluate(() => ZORV.screen), 'main');
    await page.evaluate(() => window.__press(0, 1, 0));

    const btn = (k) => [`window.__press(0, ${k})`, `window.__press(0, ${k}, 0)`];
    const ax = (i, v, rest) => [`window.__axis(0, ${i}, ${v})`, `window.__axis(0, ${i}, ${rest})`];
    const plan = [
      btn(2), btn(0), btn(3), btn(4), btn(5), ax(2, 1, -1), 'timeout', btn(8), btn(9), 'skip', btn(11),
      ax(9, -1, 1.29), ax(9, 0.14, 1.29), ax(9, 0.71, 1.29), ax(9, -0.43, 1.29),
      ax(0, 1, 0), ax(1, -1, 0), ax(3, 1, 0), ax(4, 1, 0),
    ];
    for (const [n, act] of plan.entries()) {
      assert.equal(await wizardStep(), n + 2);
      if (act === 'skip') await clickIn('.pad-wizard-skip');
      else if (act === 'timeout') {
        await pump(2);
        assert.equal(await wizardStep(), n + 2, 'nothing pressed: still waiting');
        await sleep(6100);
        await pump(1);
      } else await answer(...act);
    }
    assert.equal(await wizardStep(), 0);
    assert.equal(await lastNotice(), 'Layout saved for this controller.');
    const stored = JSON.parse(await page.evaluate((id) => localStorage.getItem(`zorv-padlayout:${id}`), ID));
    assert.equal(stored.name, 'Custom layout');
    assert.equal(stored.family, 'xb');
    assert.deepEqual(stored.buttons, [
      { b: 1 }, { b: 2 }, { b: 0 }, { b: 3 }, { b: 4 }, { b: 5 }, { a: 2, s: 1 }, null, { b: 8 }, { b: 9 }, null, { b: 11 },
      { hat: 'up' }, { hat: 'down' }, { hat: 'left' }, { hat: 'right' }, null,
    ]);
    assert.deepEqual(stored.axes, [{ a: 0 }, { a: 1, inv: true }, { a: 3 }, { a: 4 }]);
    // The record plays: raw 2 is B, the trigger axis LT, the hat down, the stick inverted.
    await page.evaluate(() => { window.__press(0, 2); window.__axis(0, 2, 1); window.__axis(0, 9, 0.14); window.__axis(0, 1, 0.5); });
    const [pad] = await translated();
    assert.deepEqual([pad.layout, pad.buttons, pad.axes], ['Custom layout', [1, 6, 13], [0, -0.5, 0, 0]]);
    await page.evaluate(() => { window.__press(0, 2, 0); window.__axis(0, 2, -1); window.__axis(0, 9, 1.29); window.__axis(0, 1, 0); });
  });

  test('unplug, Cancel and "Use default layout" keep or remove exactly what they should', async () => {
    const stored = () => page.evaluate((id) => localStorage.getItem(`zorv-padlayout:${id}`), ID);
    const before = await stored();
    assert.ok(before, 'the layout of the full run');
    await page.evaluate(() => window.__zorvPads.openWizard(0));
    await pump(2);
    await shot('controllers-wizard-card.png');
    await page.evaluate(() => window.__unplug(0));
    await pump(1);
    assert.equal(await wizardStep(), 0);
    assert.equal(await lastNotice(), 'Controller disconnected.');
    assert.equal(await stored(), before);

    await page.evaluate((id) => window.__setPad(0, id, { buttons: 12, axes: [0, 0, -1, 0, 0, 0, 0, 0, 0, 1.29] }), ID);
    await page.evaluate(() => window.__zorvPads.openWizard(0));
    await clickIn('.pad-wizard-cancel');
    assert.equal(await wizardStep(), 0);
    assert.equal(await stored(), before);

    await page.evaluate(() => window.__zorvPads.openWizard());
    await clickIn('.pad-wizard-default');
    assert.equal(await lastNotice(), 'Default layout restored.');
    assert.equal(await stored(), null);
    assert.equal((await translated())[0].layout, 'DirectInput pad');
  });

  test('without a pad there is nothing to set up; Select + Start held opens it', async () => {
    await reset();
    await page.evaluate(() => window.__zorvPads.openWizard());
    assert.equal(await wizardStep(), 0);
    assert.equal(await lastNotice(), 'Connect a controller first, then press any button on it.');

    // (Polled by the watch alone: Start would otherwise confirm the title menu.)
    await page.evaluate(() => { window.__setPad(1, 'Select Start Pad', { mapping: 'standard', buttons: 17 }); window.__press(1, 8); window.__press(1, 9); });
    await page.evaluate(() => ZORV_PADS.watch());
    await sleep(2300);
    await page.evaluate(() => ZORV_PADS.watch());
    assert.equal(await wizardStep(), 1);
    assert.equal(await page.evaluate(() => document.querySelector('.pad-wizard-name').textContent), 'Select Start Pad');
    await clickIn('.pad-wizard-cancel');
    await page.evaluate(() => { window.__press(1, 8, 0); window.__press(1, 9, 0); });
    await reset();
  });

  test('a stuck button answers nothing; refused storage still applies the layout', async () => {
    await reset();
    await page.evaluate(() => {
      window.__setPad(0, 'Stuck Pad', { buttons: 12 });
      window.__press(0, 7); // reads on from the start
      window.__zorvPads.openWizard(0);
    });
    await pump(5);
    assert.equal(await wizardStep(), 1, 'the stuck button is not taken as A');
    await answer('window.__press(0, 3)', 'window.__press(0, 3, 0)');
    assert.equal(await wizardStep(), 2);
    // Refused storage: skip through the rest.
    await page.evaluate(() => { Storage.prototype.__set = Storage.prototype.setItem; Storage.prototype.setItem = () => { throw new Error('quota'); }; });
    try {
      for (let i = 2; i <= 20; i++) await clickIn('.pad-wizard-skip');
      assert.equal(await lastNotice(), 'Layout in use; this browser could not save it.');
      assert.equal(await page.evaluate(() => localStorage.getItem('zorv-padlayout:Stuck Pad')), null);
      await page.evaluate(() => window.__press(0, 3));
      const [pad] = await translated();
      assert.deepEqual([pad.layout, pad.buttons], ['Custom layout', [0]]);
    } finally {
      await page.evaluate(() => { Storage.prototype.setItem = Storage.prototype.__set; });
    }
  });

  test('closing with a button still held: it counts only after release', async () => {
    await reset();
    await page.evaluate(() => {
      window.__setPad(0, 'Held Pad', { mapping: 'standard', buttons: 17 });
      window.__zorvPads.openWizard(0);
    });
    await pump(2);
    await page.evaluate(() => window.__press(0, 0));
    await pump(2);
    await clickIn('.pad-wizard-cancel');
    await pump(3);
    assert.equal(await page.evaluate(() => ZORV.screen), 'main', 'A held across the close confirms nothing');
    await page.evaluate(() => window.__press(0, 0, 0));
    await reset();
  });
});

describe('glyphs of the help screen', () => {
  const chips = () => page.evaluate(() => [...document.querySelectorAll('#help-modal .cmd-basics .glyph.pad-btn, #help-modal .glyph.pad-btn')]
    .slice(0, 200).map((c) => c.textContent));

  test('PlayStation, Nintendo and Xbox pads, and no pad', async () => {
    await reset();
    await page.evaluate(() => { localStorage.setItem('zorv-cmd-dev', 'pad'); ZORV_MODALS.open('help'); });
    await page.evaluate(() => [...document.querySelectorAll('#help-modal button')].find((b) => b.textContent.includes('XBOX'))?.click());
    const xbox = await chips();
    assert.ok(xbox.includes('A') && xbox.includes('LB'), 'Xbox names to begin with');
    const rows = [
      ['Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 09cc)', { A: '✕', B: '○', X: '□', Y: '△', LB: 'L1', RT: 'R2', R3: 'R3' }],
      ['Pro Controller (STANDARD GAMEPAD Vendor: 057e Product: 2009)', { A: 'B', B: 'A', X: 'Y', Y: 'X', LB: 'L', RT: 'ZR', R3: 'RS' }],
      ['Mayflash GameCube adapter', { A: 'A', LB: 'LB', RB: 'Z', LT: 'L', R3: 'R3' }],
      ['Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 0b13)', { A: 'A', LB: 'LB', X: 'X' }],
    ];
    for (const [id, expect] of rows) {
      await page.evaluate((id) => { window.__clearPads(); window.__setPad(0, id, { mapping: 'standard', buttons: 17 }); ZORV_PADS.relabel(); }, id);
      const now = await chips();
      for (const [xb, glyph] of Object.entries(expect)) {
        const at = xbox.indexOf(xb);
        assert.ok(at >= 0, `${xb} is in the list`);
        assert.equal(now[at], glyph, `${id}: ${xb}`);
      }
      if (id.startsWith('Wireless')) await shot('controllers-command-list-ps.png');
    }
    await page.evaluate(() => { window.__clearPads(); ZORV_PADS.relabel(); });
    assert.deepEqual(await chips(), xbox, 'restored without a pad');
    await page.evaluate(() => ZORV_MODALS.close());
  });
});

describe('controller setup screen', () => {
  const text = (id) => page.evaluate((id) => document.getElementById(id).textContent, id);
  const saved = () => page.evaluate(() => JSON.parse(localStorage.getItem('zorv-settings-0.4')));

  test('status, capture, deadzone, vibration, swap, restore, monitor and input test', async () => {
    await reset();
    await page.evaluate(() => {
      window.__setPad(0, 'Xbox 360 Controller (XInput STANDARD GAMEPAD)', { mapping: 'standard', buttons: 17, vibration: true });
      window.__setPad(1, 'Bare Pad (STANDARD GAMEPAD)', { mapping: 'standard', buttons: 17 });
    });
    await pumpUntil('ZORV.input.padIds[1] !== null');
    await page.evaluate(() => ZORV_MODALS.open('controller'));
    assert.equal(await text('pad-player'), 'CONFIGURE PLAYER I');
    assert.equal(await text('pad-status'), 'Xbox 360 Controller (XInput STANDARD GAMEPAD) · STANDARD LAYOUT');
    assert.equal(await page.evaluate(() => document.getElementById('pad-test').nextElementSibling.id), 'zorv-layout-btn');
    assert.equal(await text('zorv-layout-btn'), 'SET UP CONTROLLER LAYOUT (GAMECUBE, USB & OTHER PADS)');
    const labels = await page.evaluate(() => [...document.querySelectorAll('#pad-bindings button')].map((b) => b.textContent));
    assert.equal(labels.length, 10);
    assert.equal(labels[1], '1 · LEFT PUNCH' + 'X / □');

    // Capture: LP onto RB, which 3+4 had; 3+4 takes LP's old button.
    await clickIn('#pad-bindings [data-control="lp"]');
    assert.match(await text('pad-message'), /^Release all buttons, then press a new button for 1 · LEFT PUNCH\. Esc \/ Start cancels\.$/);
    assert.equal(await page.evaluate(() => document.querySelector('#pad-bindings [data-control="lp"]').classList.contains('capturing')), true);
    await pump(2);
    await page.evaluate(() => window.__press(0, 5));
    await pumpUntil('!ZORV.input.capture');
    await page.evaluate(() => window.__press(0, 5, 0));
    assert.equal(await text('pad-message'), 'Assigned RB / R1.');
    let s = await saved();
    assert.deepEqual([s.padMaps[0].lp, s.padMaps[0].bothK], [5, 2]);
    // Start cancels a capture; so does the timeout.
    await clickIn('#pad-bindings [data-control="rk"]');
    await pump(2);
    await page.evaluate(() => window.__press(0, 9));
    await pumpUntil('!ZORV.input.capture');
    await page.evaluate(() => window.__press(0, 9, 0));
    assert.equal(await text('pad-message'), 'Mapping unchanged.');
    await clickIn('#pad-bindings [data-control="rk"]');
    await page.evaluate(() => { ZORV.input.capture.until = ZORV.input.time - 1; });
    await pumpUntil('!ZORV.input.capture');
    assert.equal(await text('pad-message'), 'Timed out. Mapping unchanged.');

    // Deadzone: 24 → 28, and an off-grid value → 16.
    await clickIn('#pad-deadzone');
    assert.equal(await text('pad-deadzone'), 'STICK DEADZONE: 28%');
    assert.equal((await saved()).deadzone, 0.28);
    await page.evaluate(() => { ZORV.input.deadzone = 0.3; });
    await clickIn('#pad-deadzone');
    assert.equal(await text('pad-deadzone'), 'STICK DEADZONE: 16%');

    // Vibration: switched off, the test still sends; a pad without an actuator says so.
    await clickIn('#pad-rumble');
    assert.equal(await text('pad-rumble'), 'VIBRATION: OFF');
    assert.equal((await saved()).rumble, false);
    await clickIn('#pad-rumble-test');
    assert.equal(await text('toast'), 'Vibration request sent to this controller.');
    const rumbles = await page.evaluate(() => window.__rumbles);
    assert.deepEqual(rumbles.at(-1).slice(0, 2), [0, 'dual-rumble']);
    assert.equal(rumbles.at(-1)[2].duration, 180);
    await clickIn('#pad-player');
    assert.equal(await text('pad-player'), 'CONFIGURE PLAYER II');
    await clickIn('#pad-rumble-test');
    assert.equal(await text('toast'), 'This controller/browser does not expose vibration.');
    await clickIn('#pad-rumble');
    await clickIn('#pad-player');

    // Restore and swap.
    await clickIn('#pad-restore');
    assert.equal(await text('pad-message'), 'Default four-limb layout restored for this player.');
    assert.equal((await saved()).padMaps[0].lp, 2);
    await clickIn('#pad-swap');
    assert.equal(await text('toast'), 'Player controller slots swapped.');
    assert.equal(await text('pad-status'), 'Bare Pad (STANDARD GAMEPAD) · STANDARD LAYOUT');
    await clickIn('#pad-swap');

    // Input test: every button reaches the monitor and none navigates; B shows only there.
    await clickIn('#pad-test');
    assert.equal(await text('pad-test'), 'STOP TEST · START / OPTIONS / ESC');
    assert.equal(await text('pad-message'), 'Test any button or direction. Menu navigation is disabled. Start / Options or Esc stops the test.');
    assert.equal(await page.evaluate(() => document.querySelector('#pad-bindings button').disabled), true);
    await pump(2);
    await page.evaluate(() => { window.__press(0, 2); window.__press(0, 0); window.__axis(0, 0, 0.8); window.__axis(0, 1, -0.1); });
    await pumpUntil("document.getElementById('pad-chord').textContent !== 'No attack buttons held'");
    await pumpUntil("document.getElementById('pad-axes').textContent.includes('OUTPUT 1')");
    assert.equal(await text('pad-chord'), '1 · LEFT PUNCH + 3 · LEFT KICK');
    assert.equal(await text('pad-axes'), 'STICK 0.80, -0.10 · OUTPUT 1, 0');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.pad-diamond .pressed')].map((e) => e.textContent)), ['1', '3']);
    await shot('controllers-setup-monitor.png');
    await page.evaluate(() => { window.__press(0, 2, 0); window.__press(0, 0, 0); window.__axis(0, 0, 0); window.__axis(0, 1, 0); });
    await page.evaluate(() => window.__press(0, 1));
    await pumpUntil("document.getElementById('pad-chord').textContent === '4 · RIGHT KICK'");
    await pump(3);
    assert.equal(await page.evaluate(() => ZORV_MODALS.modal), 'controller');
    assert.equal(await text('pad-test'), 'STOP TEST · START / OPTIONS / ESC');
    await page.evaluate(() => window.__press(0, 1, 0));
    // Escape ends the test, not the screen.
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => ZORV_MODALS.modal), 'controller');
    assert.equal(await text('pad-test'), 'START INPUT TEST');
    assert.equal(await text('pad-message'), 'Select an action to change its button. Release, then press the new button.');
    // Start / Options ends it as well.
    await clickIn('#pad-test');
    await pump(2);
    await page.evaluate(() => window.__press(0, 9));
    await pumpUntil("document.getElementById('pad-test').textContent === 'START INPUT TEST'");
    await page.evaluate(() => window.__press(0, 9, 0));
    assert.equal(await page.evaluate(() => ZORV_MODALS.modal), 'controller');
    // Closing the screen during the test only ends the test.
    await clickIn('#pad-test');
    await page.evaluate(() => ZORV_MODALS.close());
    assert.equal(await page.evaluate(() => ZORV_MODALS.modal), 'controller');
    assert.equal(await text('pad-test'), 'START INPUT TEST');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => ZORV_MODALS.modal), null);
    assert.deepEqual(errors, []);
  });
});

describe('touch layout on a laptop', () => {
  const phone = () => page.evaluate(() => document.documentElement.classList.contains('phone-build'));

  test('the first touch shows it; the next key or controller press drops it', async () => {
    await reset();
    assert.equal(await phone(), false, 'not touch-first: no touch layout at start');
    const touchAnywhere = () => page.evaluate(() => window.dispatchEvent(new PointerEvent('pointerdown', { pointerType: 'touch', pointerId: 3, bubbles: true })));
    await touchAnywhere();
    assert.equal(await phone(), true);
    await page.keyboard.press('Shift');
    assert.equal(await phone(), true, 'a modifier is no press');
    await page.keyboard.press('F9');
    assert.equal(await phone(), false);
    await touchAnywhere();
    await page.evaluate(() => window.__setPad(0, 'Laptop Pad (STANDARD GAMEPAD)', { mapping: 'standard', buttons: 17 }));
    await sleep(500);
    assert.equal(await phone(), true, 'a pad merely connected presses nothing');
    await page.evaluate(() => window.__press(0, 3));
    await page.waitForFunction(() => !document.documentElement.classList.contains('phone-build'), null, { timeout: 20000, polling: 100 });
    await page.evaluate(() => window.__press(0, 3, 0));
    await reset();
  });
});
