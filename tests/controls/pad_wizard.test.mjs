// The layout wizard's listening rules, driven frame by frame with a stepped clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { importTs } from '../support/ts_module.mjs';

const W = await importTs('game/controls/pad_wizard.ts');
const L = await importTs('game/controls/pad_layer.ts');

/** A mutable raw pad: 12 buttons, a left trigger axis resting at -1 (axis 2) and a hat (axis 9). */
function makePad(overrides = {}) {
  return {
    id: 'Acme Pad (Vendor: 1234 Product: 5678)', index: 0, connected: true, mapping: '',
    buttons: Array.from({ length: 12 }, () => ({ pressed: false, value: 0 })),
    axes: [0, 0, -1, 0, 0, 0, 0, 0, 0, 1.29],
    ...overrides,
  };
}

/** Drives one answer: the pad is let go (arming), then `press` is applied until the step ends. */
function answer(wiz, pad, clock, press) {
  const step = wiz.step;
  wiz.frame(pad, (clock.t += 16));
  const undo = press(pad);
  for (let i = 0; i < 5 && wiz.step === step; i++) wiz.frame(pad, (clock.t += 16));
  undo();
  return wiz.step - step;
}

const holdButton = (k) => (pad) => { pad.buttons[k] = { pressed: true, value: 1 }; return () => { pad.buttons[k] = { pressed: false, value: 0 }; }; };
const moveAxis = (i, v) => (pad) => { const rest = pad.axes[i]; pad.axes[i] = v; return () => { pad.axes[i] = rest; }; };

test('a full run: buttons, a trigger axis, a hat, an inverted stick, a skip and a timeout', () => {
  const pad = makePad();
  const clock = { t: 1000 };
  const wiz = new W.PadWizard(pad, clock.t, 'xb');
  assert.deepEqual(W.WIZARD_STEPS.map((s) => s.prompt).slice(0, 3), ['bottom face button', 'right face button', 'left face button']);
  assert.equal(W.WIZARD_STEPS.length, 20);
  const plan = [
    holdButton(1), holdButton(2), holdButton(0), holdButton(3), // A B X Y
    holdButton(4), holdButton(5), // LB RB
    moveAxis(2, 1), // LT: the trigger axis resting at -1
    'timeout', // RT: nothing for 6 s
    holdButton(8), holdButton(9), // Select Start
    'skip', // L3
    holdButton(11), // R3
    moveAxis(9, -1), moveAxis(9, 0.14), moveAxis(9, 0.71), moveAxis(9, -0.43), // hat up down left right
    moveAxis(0, 1), moveAxis(1, -1), // stick x, stick y inverted
    moveAxis(3, 0.9), moveAxis(4, 0.8),
  ];
  for (const [n, act] of plan.entries()) {
    assert.equal(wiz.step, n);
    if (act === 'skip') wiz.skip((clock.t += 16));
    else if (act === 'timeout') {
      const start = wiz.stepStart;
      wiz.frame(pad, (clock.t += 16));
      wiz.frame(pad, start + W.STEP_TIMEOUT_MS - 1);
      assert.equal(wiz.step, n, 'still waiting just before 6 s');
      wiz.frame(pad, (clock.t = start + W.STEP_TIMEOUT_MS));
    } else assert.equal(answer(wiz, pad, clock, act), 1, `step ${n} answered`);
  }
  assert.equal(wiz.state, 'finished');
  const layout = wiz.layout();
  assert.equal(layout.name, 'Custom layout');
  assert.deepEqual(layout.buttons, [
    { b: 1 }, { b: 2 }, { b: 0 }, { b: 3 }, { b: 4 }, { b: 5 }, { a: 2, s: 1 }, null, { b: 8 }, { b: 9 }, null, { b: 11 },
    { hat: 'up' }, { hat: 'down' }, { hat: 'left' }, { hat: 'right' }, null,
  ]);
  assert.deepEqual(layout.axes, [{ a: 0 }, { a: 1, inv: true }, { a: 3 }, { a: 4 }]);
  assert.equal(wiz.hatAxis, 9);
  assert.deepEqual(L.parseLayout(JSON.stringify(layout)), layout, 'the record parses back');

  // The recorded layout then reads the pad: raw 2 is B, the trigger at rest is off, the hat at -1 up.
  const t = L.translatePad(makePad({ buttons: [0, 0, 1].map((v) => ({ pressed: !!v, value: v })), axes: [0.5, 0.5, -1, 0, 0, 0, 0, 0, 0, -1] }), layout, 9);
  assert.deepEqual(t.buttons.flatMap((b, k) => (b.pressed ? [k] : [])), [1, 12]);
  assert.deepEqual(t.axes, [0.5, -0.5, 0, 0]);
});

test('a step only arms once everything is let go; held inputs from the last step answer nothing', () => {
  const pad = makePad();
  const clock = { t: 0 };
  const wiz = new W.PadWizard(pad, 0, 'xb');
  pad.buttons[0] = { pressed: true, value: 1 }; // pressed after opening, before the step armed
  for (let i = 0; i < 10; i++) wiz.frame(pad, (clock.t += 16));
  assert.equal(wiz.step, 0, 'held since before arming: not taken');
  assert.equal(wiz.armed, false);
  pad.buttons[0] = { pressed: false, value: 0 };
  wiz.frame(pad, (clock.t += 16));
  pad.buttons[0] = { pressed: true, value: 1 };
  wiz.frame(pad, (clock.t += 16));
  assert.equal(wiz.step, 1);
  // Still held into step B: B waits for the release, then takes the next press.
  for (let i = 0; i < 5; i++) wiz.frame(pad, (clock.t += 16));
  assert.equal(wiz.step, 1);
});

test('ghost inputs never answer a step', () => {
  const rows = [
    // An off-centre stick and a trigger resting at -1 stay where they rested.
    { name: 'off-centre rest', pad: makePad({ axes: [0.3, -0.4, -1, 0, 0, 0, 0, 0, 0, 1.29] }) },
    // A button that reads on from the start (stuck) is calm while it stays on.
    { name: 'stuck button', pad: makePad({ buttons: Array.from({ length: 12 }, (_, k) => ({ pressed: k === 5, value: k === 5 ? 1 : 0 })) }) },
    // An axis that reads not-a-number is at rest.
    { name: 'NaN axis', pad: makePad({ axes: [NaN, 0, -1, NaN, 0, 0, 0, 0, 0, 1.29] }) },
  ];
  for (const { name, pad } of rows) {
    const wiz = new W.PadWizard(pad, 0, 'xb');
    for (let t = 16; t < 3000; t += 16) wiz.frame(pad, t);
    assert.equal(wiz.step, 0, `${name}: nothing recorded by itself`);
    assert.equal(wiz.armed, true, `${name}: the pad counts as calm`);
    const clock = { t: 3000 };
    assert.equal(answer(wiz, pad, clock, holdButton(2)), 1, `${name}: a real press still answers`);
    assert.deepEqual(wiz.buttons[0], { b: 2 });
  }
  // A stuck button that is let go and pressed again counts like any other.
  const pad = rows[1].pad;
  const wiz = new W.PadWizard(pad, 0, 'xb');
  pad.buttons[5] = { pressed: false, value: 0 };
  wiz.frame(pad, 16);
  pad.buttons[5] = { pressed: true, value: 1 };
  wiz.frame(pad, 32);
  assert.deepEqual(wiz.buttons[0], { b: 5 });
});

test('an unplugged pad ends the run; a step that never arms still moves on after 6 s', () => {
  const pad = makePad();
  const wiz = new W.PadWizard(pad, 0, 'xb');
  pad.buttons[3] = { pressed: true, value: 1 };
  wiz.frame(pad, 5999);
  assert.equal(wiz.step, 0);
  wiz.frame(pad, 6000);
  assert.equal(wiz.step, 1);
  assert.equal(wiz.buttons[0], null);
  assert.equal(wiz.frame(undefined, 6016), 'disconnected');
  assert.equal(wiz.skip(6032), 'disconnected', 'nothing moves after the end');
});
