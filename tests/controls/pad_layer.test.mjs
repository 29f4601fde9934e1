// The controller translation without a browser: identification, family, layout choice, every
// source rule, the hat switch and stored layouts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { importTs } from '../support/ts_module.mjs';

const L = await importTs('game/controls/pad_layer.ts');

/** A raw pad: `pressed` lists raw buttons held; axes default to rest. */
function rawPad({ id = 'Generic USB Joystick', index = 0, mapping = '', buttons = 16, pressed = [], values = {}, axes = [0, 0, 0, 0, 0, 0] } = {}) {
  return {
    id, index, connected: true, mapping, timestamp: 42,
    buttons: Array.from({ length: buttons }, (_, k) => ({ pressed: pressed.includes(k), value: values[k] ?? (pressed.includes(k) ? 1 : 0) })),
    axes,
  };
}

const pressedOf = (pad) => pad.buttons.flatMap((b, k) => (b.pressed ? [k] : []));

test('identification key, profile and family for both id formats', () => {
  const rows = [
    // id, profile, family
    ['Mayflash GameCube adapter (Vendor: 0079 Product: 1846)', 'GameCube adapter', 'gc'],
    ['0079-1846-USB GamePad', 'GameCube adapter', 'gc'],
    // The family test knows PlayStation pads by Sony's names only; an adapter's glyphs stay Xbox.
    ['USB Joystick (Vendor: 0810 Product: 0001)', 'PlayStation USB adapter', 'xb'],
    ['0810-0003-Twin USB Joystick', 'PlayStation USB adapter', 'xb'],
    ['PLAYSTATION(R)2 Controller adapter', 'PlayStation USB adapter', 'ps'],
    ['USB Gamepad (Vendor: 0079 Product: 0011)', 'SNES-style USB pad', 'xb'],
    ['0583-2060-USB,2-axis 8-button gamepad', 'SNES-style USB pad', 'xb'],
    ['Retro Super Famicom pad', 'SNES-style USB pad', 'xb'],
    ['Acme Arcade Stick (Vendor: 1234 Product: abcd)', 'DirectInput pad', 'xb'],
    ['Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 09cc)', 'DirectInput pad', 'ps'],
    ['Nintendo Switch Pro Controller', 'DirectInput pad', 'nin'],
    ['Pro Controller (Vendor: 057e Product: 2009)', 'DirectInput pad', 'nin'],
    // Xbox names first: its "Wireless Controller" is not a PlayStation pad.
    ['Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 0b13)', 'DirectInput pad', 'xb'],
    ['xinput controller', 'DirectInput pad', 'xb'],
    ['045e-028e-Wireless Controller', 'DirectInput pad', 'xb'],
  ];
  for (const [id, profile, family] of rows) {
    assert.equal(L.profileFor(id).name, profile, id);
    assert.equal(L.padFamily(id), family, id);
  }
  assert.equal(L.identificationKey('Pad (Vendor: 054C Product: 0268)'), 'Pad (Vendor: 054C Product: 0268) 054c-0268');
  assert.equal(L.identificationKey('054c-0268-Pad'), '054c-0268-Pad');
  assert.deepEqual(L.PROFILES.map((p) => p.name), ['GameCube adapter', 'PlayStation USB adapter', 'SNES-style USB pad', 'DirectInput pad']);
  for (const p of L.PROFILES) {
    assert.equal(p.buttons.length, 17);
    assert.equal(p.axes.length, 4);
    assert.equal(p.buttons[16], null, 'Home has no source');
  }
});

test('layout choice: recorded first, then standard pads untouched, then a profile', () => {
  const recorded = { name: 'Custom layout', family: 'xb', buttons: Array(17).fill(null), axes: Array(4).fill(null) };
  const rows = [
    [{ id: 'GameCube adapter', mapping: 'standard' }, null, 'standard', null],
    [{ id: 'GameCube adapter', mapping: '' }, null, 'profile', 'GameCube adapter'],
    [{ id: 'Xbox 360 Controller', mapping: 'standard' }, recorded, 'recorded', 'Custom layout'],
    [{ id: 'Mystery pad', mapping: '' }, null, 'profile', 'DirectInput pad'],
  ];
  for (const [pad, stored, kind, name] of rows) {
    const got = L.chooseLayout(pad, stored);
    assert.equal(got.kind, kind, pad.id);
    assert.equal(got.layout?.name ?? null, name, pad.id);
  }
  assert.equal(L.layoutLabel('recorded', recorded), 'your saved layout');
  assert.equal(L.layoutLabel('standard', null), 'standard layout');
  assert.equal(L.layoutLabel('profile', L.PROFILES[1]), 'PlayStation USB adapter');
});

test('raw pads rebuilt into the standard layout, a row per profile', () => {
  const [gc, ps, snes, di] = L.PROFILES;
  const rows = [
    // GameCube: raw 1 is A, raw 7 is Z (RB), raw 4/5 the triggers, raw 12/13 d-pad up/right;
    // nothing ever presses LB.
    { layout: gc, pad: rawPad({ pressed: [1, 7, 4, 5, 12, 13] }), hat: -1, buttons: [0, 5, 6, 7, 12, 15] },
    { layout: gc, pad: rawPad({ pressed: [6, 8, 10, 11] }), hat: -1, buttons: [] },
    { layout: gc, pad: rawPad({ axes: [0.5, -0.25, 0.9, 0, 0, -0.75] }), hat: -1, buttons: [], axes: [0.5, -0.25, -0.75, 0.9] },
    // PlayStation adapter: raw 2 cross, raw 3 square, raw 0 triangle; d-pad on the hat.
    { layout: ps, pad: rawPad({ pressed: [2, 3, 0, 6], axes: [0, 0, 0, 0, 0, 0.7, 0, 0, 0, -1] }), hat: 9, buttons: [0, 2, 3, 4, 12], axes: [0, 0, 0, 0.7] },
    // SNES pad: the d-pad is the left stick's two axes.
    { layout: snes, pad: rawPad({ pressed: [2, 9], axes: [-1, 1] }), hat: -1, buttons: [0, 9, 13, 14], axes: [0, 0, 0, 0] },
    { layout: snes, pad: rawPad({ axes: [0.3, -0.3] }), hat: -1, buttons: [] },
    // DirectInput pad without a hat: the d-pad falls back to raw buttons 12 to 15.
    { layout: di, pad: rawPad({ pressed: [1, 0, 15], axes: [0.2, 0.4, 0.6, 0, 0, -0.9] }), hat: -1, buttons: [0, 2, 15], axes: [0.2, 0.4, 0.6, -0.9] },
    // An axis beyond ±1.05 (a hat at rest) reads 0 as a stick and as a button half.
    { layout: di, pad: rawPad({ axes: [1.29, 0, 0, 0, 0, 0] }), hat: -1, buttons: [], axes: [0, 0, 0, 0] },
    { layout: snes, pad: rawPad({ axes: [1.29, -1.29] }), hat: -1, buttons: [] },
    // Not a number reads 0; a source beyond the pad's lists reads 0.
    { layout: di, pad: rawPad({ buttons: 2, pressed: [1], axes: [NaN, 0.5] }), hat: -1, buttons: [0], axes: [0, 0.5, 0, 0] },
  ];
  for (const [n, row] of rows.entries()) {
    const out = L.translatePad(row.pad, row.layout, row.hat);
    assert.equal(out.buttons.length, 17);
    assert.equal(out.mapping, 'standard');
    assert.equal(out.id, row.pad.id);
    assert.equal(out.timestamp, 42);
    assert.deepEqual(pressedOf(out), row.buttons, `row ${n} (${row.layout.name})`);
    if (row.axes) assert.deepEqual(out.axes, row.axes, `row ${n} axes`);
  }
});

test('button values: analogue sources, pressed above one half, values capped at 1', () => {
  const layout = { name: 'Custom layout', family: 'xb', buttons: [{ b: 0 }, { b: 1 }, { a: 0, s: 1 }, { a: 0, s: -1 }, { a: 1, s: 1 }, ...Array(12).fill(null)], axes: [{ a: 1, inv: true }, null, null, null] };
  const pad = rawPad({ values: { 0: 0.4, 1: 1.6 }, pressed: [], axes: [0.8, -1] });
  const out = L.translatePad(pad, layout, -1);
  assert.deepEqual(out.buttons.slice(0, 5).map((b) => [b.pressed, b.value]), [[false, 0.4], [true, 1], [true, 0.8], [false, 0], [false, 0]]);
  assert.equal(out.buttons[0].touched, false);
  assert.deepEqual(out.axes, [1, 0, 0, 0]);
  // A raw button that reports pressed counts fully, whatever its value.
  const pressed = L.translatePad({ ...pad, buttons: [{ pressed: true, value: 0 }] }, layout, -1);
  assert.deepEqual([pressed.buttons[0].pressed, pressed.buttons[0].value], [true, 1]);
});

test('hat switch: readings, detection and memory per pad', () => {
  const rows = [
    [1.29, []], [-1, ['up']], [-0.43, ['right']], [0.14, ['down']], [0.71, ['left']],
    [-0.71, ['up', 'right']], [-0.14, ['right', 'down']], [0.43, ['down', 'left']], [1, ['up', 'left']],
    [NaN, []], [-1.2, []],
  ];
  for (const [value, dirs] of rows) {
    const held = ['up', 'down', 'left', 'right'].filter((d) => L.hatHolds(value, d));
    assert.deepEqual(held.sort(), dirs.slice().sort(), `hat ${value}`);
  }
  const memory = new L.HatMemory();
  const pad = rawPad({ id: 'Twin USB', axes: [0, 0, 0, 0, 1.29, 0] });
  assert.equal(memory.axisOf(pad), 4, 'found at rest');
  assert.equal(memory.axisOf({ ...pad, axes: [0, 0, 0, 0, -1, 0] }), 4, 'remembered while pressed');
  assert.equal(memory.axisOf({ ...pad, index: 1, axes: [0, 0, 0, 0, -1, 0] }), -1, 'another index knows nothing');
  assert.equal(memory.axisOf(rawPad({ axes: [0, 0, 0, 0, 0, 0, 0, 0, 0, -1] })), 9, 'axis 9 on a pad with ten axes');
  // A pad with a hat reads its d-pad from it and never from raw buttons 12 to 15.
  const ps = L.PROFILES[1];
  const up = L.translatePad(rawPad({ pressed: [13], axes: [0, 0, 0, 0, -1] }), ps, 4);
  assert.deepEqual(pressedOf(up), [12]);
  const noHat = L.translatePad(rawPad({ pressed: [13] }), ps, -1);
  assert.deepEqual(pressedOf(noHat), [13]);
});

test('stored layouts: complete ones parse, anything else counts as absent', () => {
  const good = { name: 'Custom layout', family: 'ps', buttons: [{ b: 3 }, { a: 2, s: -1 }, { hat: 'left' }, ...Array(14).fill(null)], axes: [{ a: 0 }, { a: 1, inv: true }, null, null] };
  assert.deepEqual(L.parseLayout(JSON.stringify(good)), good);
  const bad = [
    null, '', '{', '[]', 'null', '42',
    JSON.stringify({ ...good, buttons: good.buttons.slice(0, 16) }),
    JSON.stringify({ ...good, axes: good.axes.slice(0, 3) }),
    JSON.stringify({ ...good, buttons: [{ b: -1 }, ...good.buttons.slice(1)] }),
    JSON.stringify({ ...good, buttons: [{ a: 1, s: 2 }, ...good.buttons.slice(1)] }),
    JSON.stringify({ ...good, buttons: [{ hat: 'north' }, ...good.buttons.slice(1)] }),
    JSON.stringify({ ...good, buttons: [{ x: 1 }, ...good.buttons.slice(1)] }),
    JSON.stringify({ ...good, axes: [{ a: 1.5 }, null, null, null] }),
    JSON.stringify({ ...good, axes: [{ a: 1, inv: 'yes' }, null, null, null] }),
  ];
  for (const text of bad) assert.equal(L.parseLayout(text), null, String(text));
});

test('a pad at rest keeps its identity and reads nothing', () => {
  const pad = rawPad({ pressed: [0, 1, 2], axes: [1, 1, 1, 1] });
  pad.vibrationActuator = { playEffect() {} };
  const rest = L.restingPad(pad);
  assert.deepEqual([rest.id, rest.index, rest.mapping, rest.vibrationActuator], [pad.id, 0, 'standard', null]);
  assert.equal(rest.buttons.length, 17);
  assert.ok(rest.buttons.every((b) => !b.pressed && b.value === 0));
  assert.deepEqual(rest.axes, [0, 0, 0, 0]);
});
