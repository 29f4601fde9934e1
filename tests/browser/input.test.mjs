// Keyboard and controller input on the real page: real key events and a stand-in for the
// browser's gamepad list become input records and menu actions; a fight is then played with
// the keyboard through the real frame loop.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, servePage } from '../support/harness.mjs';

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

// Replaces navigator.getGamepads before the page's scripts run. window.__pad(index, id, state)
// connects or updates a controller (state: {buttons: {index: value}, axes: [x, y]}), and
// window.__unplug(index) removes it.
function gamepadDouble() {
  const pads = [];
  const make = (index, id, state = {}) => {
    const buttons = Array.from({ length: 17 }, (_, k) => {
      const value = Number(state.buttons?.[k] ?? 0);
      return { pressed: value >= 1, touched: value > 0, value };
    });
    const axes = [0, 0, 0, 0];
    (state.axes ?? []).forEach((v, k) => { axes[k] = v; });
    const vibrationActuator = {
      playEffect: (type, params) => { window.__rumbles.push([index, type, params]); return Promise.resolve('complete'); },
    };
    return { index, id, connected: true, mapping: 'standard', timestamp: 0, buttons, axes, vibrationActuator };
  };
  window.__rumbles = [];
  window.__pad = (index, id, state) => { pads[index] = make(index, id, state); };
  window.__unplug = (index) => { pads[index] = null; };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => pads.slice(),
  });
}

async function openGame({ pads = false } = {}) {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (pads) await page.addInitScript(gamepadDouble);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready && window.ZORV.input,
    null, { timeout: 180000 });
  // Records the menu actions the manager sends, as feature code wraps the router.
  await page.evaluate(() => {
    window.__menu = [];
    const input = ZORV.input;
    const route = input.onMenu;
    input.onMenu = (action, player, source) => {
      window.__menu.push([action, player, source]);
      route(action, player, source);
    };
  });
  return { page, errors };
}

/** The driver steps the game itself; the frame loop neither polls nor takes records. */
async function driveManually(page, mode) {
  await page.evaluate((m) => {
    ZORV.testing = true;
    if (m) ZORV.start(m);
  }, mode);
}

const tick = (page) => page.evaluate(() => ZORV.input.tick());
const menuLog = (page) => page.evaluate(() => window.__menu.splice(0));

/** Taps each key (down and up) and returns the next pair of records. */
async function tapRecords(page, ...codes) {
  for (const code of codes) await page.keyboard.press(code);
  return tick(page);
}

describe('keyboard', () => {
  test('keys become both players\' records: bindings, aliases, fixed keys and chords', async () => {
    const { page, errors } = await openGame();
    await driveManually(page, 'local');
    const actions = async (...codes) => (await tapRecords(page, ...codes)).map((r) => r.actions);

    // One key per step (a chord key absorbs a press made just before it).
    const each = async (codes) => {
      const out = {};
      for (const code of codes) out[code] = await actions(code);
      return out;
    };
    assert.deepEqual(await each(['KeyJ', 'KeyK', 'KeyU', 'KeyI', 'KeyQ', 'KeyO', 'KeyE', 'KeyL', 'KeyF', 'KeyR']), {
      KeyJ: [['lp'], []], KeyK: [['rp'], []], KeyU: [['lk'], []], KeyI: [['rk'], []],
      KeyQ: [['bothP'], []], KeyO: [['bothK'], []], KeyE: [['throw'], []], KeyL: [['throwR'], []],
      KeyF: [['rise'], []], KeyR: [['super'], []],
    });
    assert.deepEqual(await each(['Numpad1', 'Numpad5', 'Numpad7', 'Numpad9']), {
      Numpad1: [[], ['lp']], Numpad5: [[], ['rk']], Numpad7: [[], ['throw']], Numpad9: [[], ['super']],
    });
    // Player II's keys without a keypad.
    assert.deepEqual(await each(['Digit7', 'Digit8', 'Digit9', 'Digit0', 'Digit6', 'Digit5', 'Minus', 'Equal', 'PageUp', 'PageDown']), {
      Digit7: [[], ['lp']], Digit8: [[], ['rp']], Digit9: [[], ['lk']], Digit0: [[], ['rk']],
      Digit6: [[], ['bothP']], Digit5: [[], ['bothK']], Minus: [[], ['throw']], Equal: [[], ['throwR']],
      PageUp: [[], ['rise']], PageDown: [[], ['super']],
    });
    // Both players in one step, and several presses in order.
    assert.deepEqual(await actions('KeyJ', 'Numpad1'), [['lp'], ['lp']]);
    assert.deepEqual(await actions('KeyJ', 'KeyI', 'KeyF'), [['lp', 'rk', 'rise'], []]);
    // At most eight actions reach one record.
    assert.deepEqual(await actions('KeyJ', 'KeyI', 'KeyJ', 'KeyI', 'KeyJ', 'KeyI', 'KeyJ', 'KeyI', 'KeyJ'),
      [['lp', 'rk', 'lp', 'rk', 'lp', 'rk', 'lp', 'rk'], []]);
    assert.deepEqual(await actions(), [[], []]);

    // Held keys: directions, guard, crouch and jump, for both players at once.
    const held = async (codes) => {
      for (const c of codes) await page.keyboard.down(c);
      const records = await tick(page);
      for (const c of codes) await page.keyboard.up(c);
      await tick(page);
      return records.map(({ x, y, z, jump, guard }) => ({ x, y, z, jump, guard }));
    };
    const rest = { x: 0, y: 0, z: 0, jump: false, guard: false };
    assert.deepEqual(await held(['KeyD', 'ArrowLeft']), [{ ...rest, x: 1 }, { ...rest, x: -1 }]);
    assert.deepEqual(await held(['KeyC', 'KeyA']), [{ ...rest, x: -1, guard: true }, rest]);
    assert.deepEqual(await held(['ControlLeft', 'ControlRight']), [{ ...rest, y: -1 }, { ...rest, y: -1 }]);
    assert.deepEqual(await held(['Space', 'NumpadEnter']), [{ ...rest, jump: true }, { ...rest, jump: true }]);
    assert.deepEqual(await held(['Enter']), [rest, { ...rest, jump: true }]);
    // Guard with down crouches and guard with up jumps, at once.
    assert.deepEqual(await held(['ShiftRight', 'ArrowDown']), [rest, { ...rest, y: -1, guard: true }]);
    assert.deepEqual(await held(['ShiftRight', 'ArrowUp']), [rest, { ...rest, jump: true, guard: true }]);
    // Holding down crouches (a first press is no double tap).
    assert.deepEqual(await held(['KeyS']), [{ ...rest, y: -1 }, rest]);

    // A press while others are held is their chord (the held presses went to an earlier step).
    const chord = async (holds, press) => {
      for (const c of holds) await page.keyboard.down(c);
      await tick(page);
      await page.keyboard.press(press);
      for (const c of holds) await page.keyboard.up(c);
      return (await tick(page)).map((r) => r.actions);
    };
    assert.deepEqual(await chord(['KeyJ'], 'KeyK'), [['bothP'], []]);
    assert.deepEqual(await chord(['KeyU'], 'KeyI'), [['bothK'], []]);
    assert.deepEqual(await chord(['KeyJ'], 'KeyU'), [['throw'], []]);
    assert.deepEqual(await chord(['Numpad2'], 'Numpad5'), [[], ['throwR']]);
    assert.deepEqual(await chord(['KeyJ', 'KeyK', 'KeyU'], 'KeyI'), [['super'], []]);
    assert.deepEqual(await chord(['KeyQ'], 'KeyO'), [['super'], []]);
    assert.deepEqual(await chord(['KeyC'], 'KeyJ'), [['lp'], []]);

    // Both presses before one step: the chord absorbs its partner when they came within
    // 55 ms of each other (the key events' own time stamps decide).
    await page.evaluate(() => {
      window.__downAt = {};
      window.addEventListener('keydown', (e) => { window.__downAt[e.code] = e.timeStamp; }, true);
    });
    await page.keyboard.down('KeyJ');
    await page.keyboard.down('KeyK');
    await page.keyboard.up('KeyJ');
    await page.keyboard.up('KeyK');
    const gap = await page.evaluate(() => window.__downAt.KeyK - window.__downAt.KeyJ);
    assert.deepEqual((await tick(page))[0].actions, gap < 55 ? ['bothP'] : ['lp', 'bothP']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('menu keys, pause and the quarantine of keys held across a change of screen', async () => {
    const { page, errors } = await openGame();
    await driveManually(page);
    // The title menu owns the input: keys are menu actions, and no records carry them.
    for (const code of ['ArrowDown', 'KeyW', 'Enter', 'KeyJ', 'Digit7', 'Backspace', 'KeyE', 'Tab']) {
      await page.keyboard.press(code);
    }
    assert.deepEqual(await menuLog(page), [
      ['down', 1, 'keyboard'], ['up', 0, 'keyboard'], ['start', 0, 'keyboard'], ['confirm', 0, 'keyboard'],
      ['confirm', 1, 'keyboard'], ['back', 0, 'keyboard'], ['colorNext', 0, 'keyboard'], ['help', 0, 'keyboard'],
    ]);
    assert.deepEqual((await tick(page)).map((r) => r.actions), [[], []]);

    // Confirm with J and hold it, and hold right, while the match starts.
    await page.keyboard.down('KeyJ');
    await page.keyboard.down('KeyD');
    await page.evaluate(() => ZORV.start('local'));
    await menuLog(page);
    let [p1] = await tick(page);
    assert.deepEqual({ x: p1.x, actions: p1.actions }, { x: 0, actions: [] });
    // The held J is no partner for a chord, and counts again only once released.
    [p1] = await tapRecords(page, 'KeyK');
    assert.deepEqual(p1.actions, ['rp']);
    await page.keyboard.up('KeyJ');
    [p1] = await tapRecords(page, 'KeyJ');
    assert.deepEqual(p1.actions, ['lp']);
    [p1] = await tick(page);
    assert.equal(p1.x, 0);
    await page.keyboard.up('KeyD');
    await page.keyboard.down('KeyD');
    [p1] = await tick(page);
    assert.equal(p1.x, 1);
    await page.keyboard.up('KeyD');

    // Escape asks for the pause: the pause menu takes the input, so the next Escape is its
    // menu's back action.
    await page.keyboard.press('Escape');
    assert.deepEqual(await page.evaluate(() => [ZORV.game.paused, ZORV.input.menuMode]), [true, true]);
    assert.deepEqual(await menuLog(page), []);
    await page.keyboard.press('Escape');
    assert.deepEqual(await menuLog(page), [['back', 0, 'keyboard']]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('controllers', () => {
  const A = 'Test Pad A (STANDARD GAMEPAD Vendor: 045e Product: 02ea)';
  const B = 'Test Pad B (STANDARD GAMEPAD Vendor: 054c Product: 09cc)';

  test('the standard layout, the dead zone and stable slots', async () => {
    const { page, errors } = await openGame({ pads: true });
    await driveManually(page);
    await page.evaluate(() => {
      window.__hotplug = [];
      const input = ZORV.input;
      const status = input.onHotplug;
      input.onHotplug = (ids) => { window.__hotplug.push(ids); status(ids); };
    });
    let t = 1;
    // One display frame with these controllers, then one step's records.
    const frame = (setup) => page.evaluate(([s, time]) => {
      for (const [index, id, state] of s.pads ?? []) window.__pad(index, id, state);
      for (const index of s.unplug ?? []) window.__unplug(index);
      ZORV.input.poll(time);
      return { records: ZORV.input.tick(), slots: ZORV.input.slots.slice(), ids: ZORV.input.padIds.slice() };
    }, [setup, (t += 0.016)]);

    let f = await frame({ pads: [[0, A, {}], [1, B, {}]] });
    assert.deepEqual(f.slots, [0, 1]);
    assert.deepEqual(await page.evaluate(() => ZORV.snapshot().controllers), [A, B]);
    await page.evaluate(() => ZORV.start('local'));

    // Buttons by the default map, one press each; Player II on the second controller.
    const press = async (index, button) => {
      const down = await frame({ pads: [[index, index ? B : A, { buttons: { [button]: 1 } }]] });
      await frame({ pads: [[index, index ? B : A, {}]] });
      return down.records[index].actions;
    };
    const layout = {};
    for (const [button, name] of [[2, 'X'], [3, 'Y'], [0, 'A'], [1, 'B'], [4, 'LB'], [5, 'RB'], [6, 'LT'], [7, 'RT'], [11, 'R3']]) {
      layout[name] = await press(1, button);
    }
    assert.deepEqual(layout, {
      X: ['lp'], Y: ['rp'], A: ['lk'], B: ['rk'], LB: ['bothP'], RB: ['bothK'], LT: ['throw'], RT: ['throwR'], R3: ['super'],
    });
    // Two buttons in one frame are their chord; an analogue trigger counts past 0.56.
    f = await frame({ pads: [[0, A, { buttons: { 2: 1, 3: 1 } }]] });
    assert.deepEqual(f.records[0].actions, ['bothP']);
    await frame({ pads: [[0, A, {}]] });
    f = await frame({ pads: [[0, A, { buttons: { 6: 0.5 } }]] });
    assert.deepEqual(f.records[0].actions, []);
    f = await frame({ pads: [[0, A, { buttons: { 6: 0.6 } }]] });
    assert.deepEqual(f.records[0].actions, ['throw']);
    await frame({ pads: [[0, A, {}]] });
    // L3 is the held guard; the d-pad steers.
    f = await frame({ pads: [[0, A, { buttons: { 10: 1, 15: 1 } }]] });
    assert.deepEqual({ x: f.records[0].x, guard: f.records[0].guard }, { x: 1, guard: true });

    // The stick: dead zone 0.24 with hysteresis; a resting stick inside it still owns the
    // player's directions, so the keyboard's are ignored.
    const stickX = async (x, keys = []) => {
      for (const k of keys) await page.keyboard.down(k);
      const r = await frame({ pads: [[0, A, { axes: [x, 0] }]] });
      for (const k of keys) await page.keyboard.up(k);
      return r.records[0].x;
    };
    assert.deepEqual([await stickX(0.3), await stickX(0.2), await stickX(0.15), await stickX(0.2)], [1, 1, 0, 0]);
    assert.equal(await stickX(0.2, ['KeyD']), 0);
    assert.equal(await stickX(0, ['KeyD']), 1);
    await page.evaluate(() => ZORV.input.configure({ deadzone: 0.36 }));
    assert.deepEqual([await stickX(0.3), await stickX(-0.37)], [0, -1]);
    await page.evaluate(() => ZORV.input.configure({}));
    assert.equal(await page.evaluate(() => ZORV.input.deadzone), 0.24);
    // Up needs a firmer push than down.
    const stickY = async (y) => {
      await frame({ pads: [[0, A, { axes: [0, 0] }]] });
      await frame({ pads: [[0, A, { axes: [0, y] }]] });
      return page.evaluate(() => ZORV.input.padStates[0].y);
    };
    assert.deepEqual([await stickY(-0.6), await stickY(-0.63), await stickY(0.3), await stickY(0.33)], [0, 1, 0, -1]);

    // Slots survive a disconnect: the same model comes back to its slot at another index,
    // and losing a controller mid-match asks for a forced pause.
    await page.evaluate(() => { window.__pauses = []; ZORV.input.onPause = (force) => window.__pauses.push(force); });
    f = await frame({ unplug: [0] });
    assert.deepEqual(f.slots, [null, 1]);
    assert.deepEqual(await page.evaluate(() => window.__pauses), [true]);
    f = await frame({ pads: [[2, A, {}]] });
    assert.deepEqual({ slots: f.slots, ids: f.ids }, { slots: [2, 1], ids: [A, B] });
    f = await frame({ pads: [[2, A, { buttons: { 2: 1 } }]] });
    assert.deepEqual(f.records.map((r) => r.actions), [['lp'], []]);
    assert.deepEqual(await page.evaluate(() => window.__hotplug), [[A, B], [null, B], [A, B]]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('menu actions with auto-repeat, and buttons held across a change of screen', async () => {
    const { page, errors } = await openGame({ pads: true });
    await driveManually(page);
    // Only what the manager sends counts here: the menus themselves stay where they are.
    await page.evaluate(() => {
      ZORV.input.onMenu = (action, player, source) => window.__menu.push([action, player, source]);
    });
    const at = (time, state) => page.evaluate(([tm, s]) => {
      window.__pad(0, 'Menu Pad', s);
      ZORV.input.poll(tm);
      return window.__menu.splice(0).map(([action, player, source]) => `${action}/${player}/${source}`);
    }, [time, state]);
    const down = { buttons: { 13: 1 } };
    assert.deepEqual(await at(10, {}), []);
    // Sent at once, first repeat after 0.32 s, then every 0.13 s.
    const seen = [];
    for (const tm of [10.1, 10.2, 10.3, 10.4, 10.43, 10.5, 10.55, 10.57, 10.65, 10.69]) {
      seen.push([tm, (await at(tm, down)).join(',')]);
    }
    assert.deepEqual(seen, [
      [10.1, 'down/0/pad'], [10.2, ''], [10.3, ''], [10.4, ''], [10.43, 'down/0/pad'], [10.5, ''],
      [10.55, ''], [10.57, 'down/0/pad'], [10.65, ''], [10.69, ''],
    ]);
    // A change of direction is sent at once; buttons by their standard meaning.
    assert.deepEqual(await at(10.7, { axes: [-0.9, 0] }), ['left/0/pad']);
    assert.deepEqual(await at(10.71, {}), []);
    assert.deepEqual(await at(10.72, { buttons: { 0: 1 } }), ['confirm/0/pad']);
    assert.deepEqual(await at(10.73, { buttons: { 0: 1, 1: 1 } }), ['back/0/pad']);
    assert.deepEqual(await at(10.74, { buttons: { 4: 1, 9: 1 } }), ['start/0/pad', 'colorPrev/0/pad']);
    assert.deepEqual(await at(10.75, {}), []);

    // A held in the menu starts the match: it stays quiet until let go, and the held stick
    // must return to neutral before it steers.
    assert.deepEqual(await at(10.8, { buttons: { 0: 1 }, axes: [0.9, 0] }), ['confirm/0/pad']);
    await page.evaluate(() => ZORV.start('local'));
    const step = (time, state) => page.evaluate(([tm, s]) => {
      window.__pad(0, 'Menu Pad', s);
      ZORV.input.poll(tm);
      const [p1] = ZORV.input.tick();
      return { x: p1.x, actions: p1.actions };
    }, [time, state]);
    assert.deepEqual(await step(10.9, { buttons: { 0: 1 }, axes: [0.9, 0] }), { x: 0, actions: [] });
    assert.deepEqual(await step(10.95, { axes: [0, 0] }), { x: 0, actions: [] });
    assert.deepEqual(await step(11.0, { buttons: { 0: 1 }, axes: [0.9, 0] }), { x: 1, actions: ['lk'] });
    assert.deepEqual(await menuLog(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('remapping and rumble', () => {
  test('a capture takes the next new button, swaps, and ends on Start, time-out or Escape', async () => {
    const { page, errors } = await openGame({ pads: true });
    await driveManually(page);
    const run = (steps) => page.evaluate((list) => {
      const out = [];
      for (const [what, arg, time] of list) {
        if (what === 'capture') {
          ZORV.input.captureBinding(arg[0], arg[1], (button, message) => out.push([button, message]));
        } else if (what === 'cancel') {
          ZORV.input.cancelCapture(arg);
        } else {
          window.__pad(0, 'Remap Pad', arg);
          ZORV.input.poll(time);
        }
      }
      return { out, map: { ...ZORV.input.maps[0] }, capturing: !!ZORV.input.capture };
    }, steps);

    let r = await run([['capture', [0, 'lp']]]);
    assert.deepEqual(r.out, [[null, 'Connect a controller for this player first.']]);
    // X still held from before the capture: nothing is taken until every button is let go.
    r = await run([
      ['pad', { buttons: { 2: 1 } }, 1], ['capture', [0, 'lp']], ['pad', { buttons: { 2: 1, 5: 1 } }, 1.1],
      ['pad', {}, 1.2], ['pad', { buttons: { 12: 1 } }, 1.3], ['pad', { buttons: { 5: 1 } }, 1.4],
    ]);
    assert.deepEqual(r.out, [[5, 'Assigned RB / R1.']]);
    assert.deepEqual({ lp: r.map.lp, bothK: r.map.bothK, capturing: r.capturing }, { lp: 5, bothK: 2, capturing: false });
    r = await run([['pad', {}, 1.5], ['capture', [0, 'rk']], ['pad', {}, 1.6], ['pad', { buttons: { 9: 1 } }, 1.7]]);
    assert.deepEqual(r.out, [[null, 'Mapping unchanged.']]);
    r = await run([['pad', {}, 2], ['capture', [0, 'rk']], ['pad', {}, 13.9], ['pad', {}, 14.1]]);
    assert.deepEqual(r.out, [[null, 'Timed out. Mapping unchanged.']]);
    r = await run([['capture', [0, 'rk']]]);
    await page.keyboard.press('Escape');
    assert.deepEqual(await page.evaluate(() => ZORV.input.capture), null);
    assert.deepEqual((await menuLog(page)).filter(([a]) => a === 'back'), [], 'Escape only ends the capture');
    assert.equal(r.map.rk, 1);

    // A stored map is taken only when all ten buttons are distinct and bindable.
    const configured = await page.evaluate(() => {
      const base = { lp: 2, rp: 3, lk: 0, rk: 1, bothP: 4, bothK: 5, throw: 6, throwR: 7, super: 11, guard: 10 };
      const results = {};
      for (const [name, map] of Object.entries({
        swapped: { ...base, lp: 3, rp: 2 }, duplicate: { ...base, lp: 3 }, start: { ...base, guard: 9 },
        dpad: { ...base, guard: 13 }, high: { ...base, guard: 32 }, fraction: { ...base, guard: 10.5 },
        missing: { ...base, guard: undefined }, wide: { ...base, guard: 31 },
      })) {
        ZORV.input.resetMapping(0);
        ZORV.input.configure({ maps: [map] });
        results[name] = ZORV.input.maps[0].lp === 3 || ZORV.input.maps[0].guard !== 10;
      }
      return results;
    });
    assert.deepEqual(configured, {
      swapped: true, duplicate: false, start: false, dpad: false, high: false, fraction: false, missing: false, wide: true,
    });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('rumble goes to the slot\'s controller, clamped, at most one request per 40 ms', async () => {
    const { page, errors } = await openGame({ pads: true });
    await driveManually(page);
    const rumbles = await page.evaluate(() => {
      window.__pad(0, 'Rumble Pad A', {});
      window.__pad(1, 'Rumble Pad B', {});
      const input = ZORV.input;
      input.poll(5);
      input.rumble(1, 0.65, 180);
      input.rumble(1, 0.65, 180);  // same moment: dropped
      input.rumble(0);
      input.poll(5.05);
      input.rumble(1, 2, 400);
      input.configure({ rumble: false });
      input.poll(5.2);
      input.rumble(0);
      return window.__rumbles;
    });
    assert.deepEqual(rumbles, [
      [1, 'dual-rumble', { startDelay: 0, duration: 180, strongMagnitude: 0.65, weakMagnitude: 0.7 * 0.65 }],
      [0, 'dual-rumble', { startDelay: 0, duration: 75, strongMagnitude: 0.4, weakMagnitude: 0.7 * 0.4 }],
      [1, 'dual-rumble', { startDelay: 0, duration: 250, strongMagnitude: 1, weakMagnitude: 1 }],
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('a fight played with the keyboard through the frame loop', () => {
  test('normals, a direction with a button, a quarter circle and the training reset', async () => {
    const { page, errors } = await openGame();
    await page.evaluate(() => ZORV.start('training'));
    const started = () => page.evaluate(() => ZORV.events.filter((e) => e.type === 'attack' && e.fighter === 0).length);
    // Waits until fighter 0 has started `key` (the n-th move) and is free again.
    // Software rendering on a busy machine may draw only a few frames per second, so the
    // waits poll on a timer and allow for that.
    const wait = { polling: 40, timeout: 60000 };
    const moveStarts = async (count, key, onStart = async () => {}) => {
      await page.waitForFunction((n) => ZORV.events.filter((e) => e.type === 'attack' && e.fighter === 0).length >= n,
        count, wait);
      const move = await page.evaluate((n) => ZORV.events.filter((e) => e.type === 'attack' && e.fighter === 0)[n - 1].move.key, count);
      assert.equal(move, key);
      await onStart();
      await page.waitForFunction(() => ['idle', 'walk', 'crouch'].includes(ZORV.game.fighters[0].state), null, wait);
    };
    const lastDir = (dir) => page.waitForFunction((d) => ZORV.game.fighters[0].lastDir === d, dir, wait);

    assert.equal(await started(), 0);
    await page.keyboard.press('KeyJ');
    await moveStarts(1, 'lp');
    await page.keyboard.press('KeyI');
    await moveStarts(2, 'rk');
    await page.keyboard.down('KeyD');
    await lastDir(6);
    await page.keyboard.press('KeyK');
    await moveStarts(3, 'f2');
    await page.keyboard.up('KeyD');
    await lastDir(5);
    // Down, down-forward, forward, then 1: the special (training starts with a full meter).
    // The motion must fit 23 steps; the simulation runs slower here so that a busy machine's
    // slow key events still make it.
    await page.evaluate(() => { window.__zorvTimeScale = () => 0.25; });
    await page.keyboard.down('KeyS');
    await lastDir(2);
    await page.keyboard.down('KeyD');
    await lastDir(3);
    await page.keyboard.up('KeyS');
    await lastDir(6);
    // Forward stays held until the special has started: on a slow machine a release right after
    // the press could otherwise fall into the same step as the button.
    await page.keyboard.press('KeyJ');
    // Full speed again once it has started: the slow clock is only for the motion.
    await moveStarts(4, 'special', () => page.evaluate(() => { delete window.__zorvTimeScale; }));
    await page.keyboard.up('KeyD');
    await lastDir(5);

    // F2 in training starts the round over.
    const rounds = () => page.evaluate(() => ZORV.events.filter((e) => e.type === 'round').length);
    const before = await rounds();
    await page.keyboard.press('F2');
    assert.equal(await rounds(), before + 1);
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Training reset.');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
