// The on-screen pad's timing rules, with a clock the test steps by hand.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { importTs } from '../support/ts_module.mjs';

const T = await importTs('game/controls/touch_pad.ts');

/** A clock whose delayed calls run when the test advances time past them. */
function steppedClock() {
  let now = 0;
  let timers = [];
  return {
    now: () => now,
    after(ms, fn) {
      const timer = { at: now + ms, fn };
      timers.push(timer);
      return () => { timers = timers.filter((t) => t !== timer); };
    },
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
        if (!due) break;
        timers = timers.filter((t) => t !== due);
        now = due.at;
        due.fn();
      }
      now = end;
    },
  };
}

function setup() {
  const clock = steppedClock();
  const buzz = [];
  const pad = new T.TouchPad(clock, { vibrate: (ms) => buzz.push(ms) });
  const rec = (over = {}) => ({ x: 0, y: 0, z: 0, actions: [], jump: false, guard: false, blockAll: false, ...over });
  /** Steps of 1/60 s: the merged records. */
  const steps = (n, base = {}) => Array.from({ length: n }, () => {
    clock.advance(1000 / 60);
    const r = rec(base);
    const depth = pad.merge(r, true);
    return { ...r, depth };
  });
  return { clock, pad, buzz, rec, steps };
}

test('face presses: chords inside 110 ms, singles 118 ms after the press', () => {
  const rows = [
    // first, gap ms, second, first still held, queued actions in order
    ['x', 80, 'y', true, ['special']],
    ['x', 110, 'y', true, ['special']],
    ['x', 130, 'y', true, ['lp', 'rp']],
    ['x', 80, 'y', false, ['lp', 'rp']],
    ['a', 30, 'b', true, ['bothK']],
    ['a', 30, 'x', true, ['throw']],
    ['b', 30, 'y', true, ['throwR']],
    ['a', 30, 'y', true, ['super']],
    ['b', 30, 'x', true, ['rise']],
  ];
  for (const [first, gap, second, held, expected] of rows) {
    const { clock, pad } = setup();
    pad.pressFace(first);
    clock.advance(gap);
    if (!held) pad.releaseFace(first);
    pad.pressFace(second);
    clock.advance(500);
    assert.deepEqual(pad.pending, expected, `${first} then ${second} ${gap} ms apart`);
  }
  // The single of Y comes 118 ms after Y, not after X.
  const { clock, pad } = setup();
  pad.pressFace('x');
  clock.advance(130);
  assert.deepEqual(pad.pending, ['lp']);
  pad.pressFace('y');
  clock.advance(117);
  assert.deepEqual(pad.pending, ['lp']);
  clock.advance(1);
  assert.deepEqual(pad.pending, ['lp', 'rp']);
});

test('up and down: single taps jump and crouch, double taps sidestep', () => {
  // Two taps of ▲ 150 ms apart: a 12-step sidestep away from the camera, no jump.
  {
    const { clock, pad, steps, buzz } = setup();
    pad.pressDirection('up'); pad.releaseDirection('up');
    clock.advance(150);
    pad.pressDirection('up'); pad.releaseDirection('up');
    const out = steps(20, { x: 1 });
    assert.equal(out.filter((r) => r.depth).length, 12);
    assert.ok(out.slice(0, 12).every((r) => r.z === -1 && r.x === 0 && !r.jump));
    assert.ok(out.every((r) => !r.jump), 'no jump');
    assert.equal(out[12].x, 1, 'own x afterwards');
    assert.ok(buzz.includes(12));
  }
  // ▼ twice: toward the camera.
  {
    const { clock, pad, steps } = setup();
    pad.pressDirection('down'); pad.releaseDirection('down');
    clock.advance(100);
    pad.pressDirection('down'); pad.releaseDirection('down');
    assert.ok(steps(12).every((r) => r.z === 1 && r.y === 0));
  }
  // A single ▲ jumps once, 155 ms after the tap; taps closer than 35 ms are a bounce.
  for (const bounce of [false, true]) {
    const { clock, pad, steps } = setup();
    pad.pressDirection('up'); pad.releaseDirection('up');
    if (bounce) {
      clock.advance(20);
      pad.pressDirection('up'); pad.releaseDirection('up');
    }
    const out = steps(30);
    const jumps = out.flatMap((r, i) => (r.jump ? [i] : []));
    assert.equal(jumps.length, 1, `one jump (bounce ${bounce})`);
    assert.ok(out.every((r) => !r.depth));
  }
  // A third tap starts over: tap, tap (sidestep), tap = a single again.
  {
    const { clock, pad } = setup();
    pad.pressDirection('up'); clock.advance(100);
    pad.pressDirection('up'); clock.advance(100);
    pad.pressDirection('up');
    assert.equal(pad.lastTap.up, 200);
  }
});

test('▼ held crouches until released; tapped it crouches 7 steps', () => {
  const held = setup();
  held.pad.pressDirection('down');
  const before = held.steps(9); // 150 ms: not yet
  assert.ok(before.every((r) => r.y === 0));
  const during = held.steps(40);
  assert.ok(during.slice(1).every((r) => r.y === -1), 'crouching while held');
  held.pad.releaseDirection('down');
  assert.equal(held.steps(1)[0].y, 0);

  const tapped = setup();
  tapped.pad.pressDirection('down');
  tapped.clock.advance(40);
  tapped.pad.releaseDirection('down');
  const out = tapped.steps(30);
  assert.equal(out.filter((r) => r.y === -1).length, 7);
});

test('merge: left and right, actions appended, nothing outside play, at most 18 pending', () => {
  const { clock, pad, rec } = setup();
  pad.pressDirection('left');
  pad.pressFace('a');
  clock.advance(200);
  const r = rec({ actions: ['lp'], x: 1, guard: true });
  assert.equal(pad.merge(r, true), false);
  assert.deepEqual([r.x, r.actions, r.guard], [-1, ['lp', 'lk'], true]);
  pad.releaseDirection('left');
  const r2 = rec({ x: 1 });
  pad.merge(r2, true);
  assert.equal(r2.x, 1, "the record's own x when no touch direction is held");

  // Pressed on a menu screen: dropped, the record untouched.
  pad.pressFace('x');
  clock.advance(200);
  const menu = rec();
  pad.merge(menu, false);
  assert.deepEqual(menu.actions, []);
  const next = rec();
  pad.merge(next, true);
  assert.deepEqual(next.actions, [], 'never reaches the next fight');
  // Pressed on a menu screen moments before play begins: its delayed single is not taken either.
  let playing = false;
  pad.accepts = () => playing;
  pad.pressFace('y');
  pad.pressDirection('up');
  clock.advance(30);
  playing = true;
  clock.advance(300);
  const started = rec();
  pad.merge(started, true);
  assert.deepEqual([started.actions, started.jump], [[], false], 'a press from the menu lands in no fight');

  for (let i = 0; i < 25; i++) { pad.pressFace(i % 2 ? 'a' : 'x'); clock.advance(150); pad.releaseFace('a'); pad.releaseFace('x'); }
  assert.equal(pad.pending.length, 18);
});

test('clear forgets everything, timers included', () => {
  const { clock, pad, steps } = setup();
  pad.pressDirection('right');
  pad.pressDirection('down');
  pad.pressFace('y');
  clock.advance(50);
  pad.clear();
  clock.advance(500);
  const out = steps(5);
  assert.ok(out.every((r) => r.x === 0 && r.y === 0 && r.actions.length === 0 && !r.jump));
});
