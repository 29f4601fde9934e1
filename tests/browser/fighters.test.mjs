// The fighters on screen: both fighters are posed from the live game records and drawn on the
// default arena in the standing guard, walking, crouching, blocking and in the air. The joints
// the rig publishes are checked for the essentials (feet on the floor, hands up); the
// screenshots in tests/output/fighters-*.png are for people to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 800, height: 450 });
  page = opened.page;
  const errors = opened.errors;
  assert.equal(opened.bootError, null);
  await page.evaluate(() => {
    ZORV.testing = true;
    // Software WebGL here: the low-quality path (no post-processing) keeps each frame cheap.
    ZORV.setQuality(false);
    ZORV.start('local');
    ZORV.skipCinematic();
    for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
  });
  assert.equal(await page.evaluate(() => ZORV.game.phase), 'fight');
  assert.deepEqual(errors, []);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Each situation writes plain record fields of both fighters every drawn frame (the model is
// not stepped, so nothing overrides them) and draws 16 frames.
const SITUATIONS = {
  idle: '',
  walking: 'f.state = "walk"; f.vx = 1.5 * f.facing; f.x += f.vx / 60;',
  crouching: 'f.state = "crouch"; f.crouch = true;',
  blocking: 'f.state = "guard"; f.blocking = true; f.stateTime = 14;',
  jumping: 'f.state = "jump"; f.y = 0.75;',
};

async function drawSituation(name) {
  return page.evaluate(({ setup }) => {
    const g = ZORV.game;
    const apply = new Function('f', setup);
    const start = g.fighters.map((f) => ({ x: f.x, y: f.y }));
    for (let k = 0; k < 16; k++) {
      for (const f of g.fighters) apply(f);
      g.visualFrame += 1;
      const mid = (g.fighters[0].x + g.fighters[1].x) / 2;
      ZORV_FIGHTERS.look([mid, 2.1, 5.4], [mid, 1.05, 0]);
      ZORV.render(1 / 60);
    }
    const joints = [0, 1].map((slot) => ZORV_FIGHTERS.joints(slot));
    // Put the records back as they were for the next situation.
    g.fighters.forEach((f, i) => {
      Object.assign(f, start[i]);
      f.state = 'idle'; f.vx = 0; f.crouch = false; f.blocking = false; f.stateTime = 0;
    });
    return { joints, y: g.fighters.map((f) => f.y) };
  }, { setup: SITUATIONS[name] });
}

describe('fighters on screen', () => {
  for (const name of Object.keys(SITUATIONS)) {
    test(`both fighters ${name}`, async () => {
      const { joints } = await drawSituation(name);
      await page.screenshot({ path: outputPath(`fighters-${name}.png`), timeout: 120000 });
      const air = name === 'jumping' ? 0.75 : 0;
      for (const j of joints) {
        assert.ok(j && j.length === 17, 'both fighters were posed');
        for (const ankle of [j[12][1], j[15][1]]) {
          // Feet on the floor (a stepping foot lifts a little), or tucked under a jumper.
          assert.ok(ankle[1] > 0.1 + air && ankle[1] < (name === 'walking' ? 0.24 : 0.6 + air), `ankle at ${ankle[1]}`);
        }
        const chin = j[3][1][1];
        for (const wrist of [j[6][1], j[9][1]]) {
          // Hands up in guard (above the waist), before the face when blocking.
          assert.ok(wrist[1] > j[0][1][1] + (name === 'blocking' ? 0.3 : 0.05), `wrist at ${wrist[1]}`);
          if (name === 'blocking') assert.ok(Math.abs(wrist[1] - chin) < 0.2, 'forearms before the face');
        }
      }
    });
  }

  test('faces: the eye capture, the eye points, a hit blink and a knockout', async () => {
    const setup = await page.evaluate(() => {
      const g = ZORV.game;
      const f = g.fighters[0];
      ZORV_FIGHTERS.look([f.x + 0.35 * f.facing, 1.95, 0.9], [f.x, 1.9, 0]);
      ZORV.render(1 / 60);
      ZORV.render(0);
      return { state: ZORV_FACES.state(0), eyes: [0, 1].map((k) => window.zorvEyePoints(k)),
               joints: ZORV_FIGHTERS.joints(0), keys: Object.keys(ZORV_FACES.cache) };
    });
    assert.ok(setup.state, 'slot 0 has a face');
    assert.equal(setup.state.record.capture, true, 'the eye capture was taken');
    for (const eyes of setup.eyes) assert.ok(eyes && eyes.flat().every(Number.isFinite), 'eye points');
    // The eyes sit on the drawn head, 9 cm apart.
    const [a, b] = setup.eyes[0];
    assert.ok(Math.abs(Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) - 0.09) < 1e-3);
    const head = setup.joints[4][1];
    assert.ok(Math.hypot(a[0] - head[0], a[1] - head[1], a[2] - head[2]) < 0.3, 'eyes near the head');

    // A capture taken in the middle of a frame leaves that frame as it would have been.
    const retaken = await page.evaluate((keys) => {
      const grab = () => { ZORV.render(0); return ZORV.renderer.readPixels(); };
      const still = grab();
      const again = grab();
      for (const key of keys) ZORV_FACES.recapture(key);
      const dropped = ZORV_FACES.state(0).record.capture;
      const retook = grab();
      const same = (x, y) => x.length === y.length && x.every((v, i) => v === y[i]);
      return { repeats: same(still, again), dropped, now: ZORV_FACES.state(0).record.capture, same: same(still, retook) };
    }, setup.keys);
    assert.deepEqual(retaken, { repeats: true, dropped: false, now: true, same: true });

    const faces = await page.evaluate(() => {
      const g = ZORV.game;
      const f = g.fighters[0];
      const keep = { state: f.state, stateTime: f.stateTime, lastDamage: f.lastDamage };
      f.state = 'stun';
      f.stateTime = 0;
      f.lastDamage = g.frame + 0.5;  // a damage stamp not seen before
      // The face runs on the drawn clock: each drawn frame here is 0.1 s later.
      const later = () => { g.visualFrame += 6; ZORV.render(0.1); };
      later();
      const hit = ZORV_FACES.state(0);
      f.state = 'ko';
      for (let k = 0; k < 8; k++) later();
      const ko = ZORV_FACES.state(0);
      ZORV_FACES.enabled = false;
      const off = ZORV_FACES.enabled;
      ZORV_FACES.enabled = true;
      Object.assign(f, keep);
      for (let k = 0; k < 8; k++) later();
      return { hit, ko, off, calm: ZORV_FACES.state(0) };
    });
    assert.ok(faces.hit.blinkPhase >= 0, 'a new hit blinks at once');
    const { eye, gaze, d } = faces.ko.record;
    assert.ok(eye[2] >= 0.929 && eye[6] >= 0.929, `knocked out, lids ${eye[2]} ${eye[6]}`);
    assert.ok(Math.hypot(...gaze) < 1e-5, `gaze ${gaze}`);  // the iris redraw weight is then nil
    assert.ok(d[7] < 0, 'the jaw hangs open');
    assert.equal(faces.off, false);
    assert.ok(faces.calm.expressions.ko < 0.01, 'the knockout eased away');
  });

  // Last: it starts a match of its own. Socrates drinks the hemlock from his chalice and Thoth
  // carries his staff, then thrusts it; the drawn staff segment is what the hit test reads.
  test('the chalice at Socrates\'s lips and Thoth\'s staff', async () => {
    const shoot = async (name) => page.screenshot({ path: outputPath(`fighters-${name}.png`), timeout: 120000 });
    const setup = await page.evaluate(() => {
      ZORV.select(0, 5);
      ZORV.select(1, 11);
      ZORV.start('local');
      ZORV.skipCinematic();
      for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
      const g = ZORV.game;
      g.fighters[0].x = -0.75;
      g.fighters[1].x = 0.75;
      for (const f of g.fighters) f.z = 0;
      ZORV_FIGHTERS.look([0.9, 1.9, 2.4], [0.6, 1.5, 0]);
      ZORV.render(1 / 60);
      const v = ZORV.visuals[1];
      return { phase: g.phase, frame: g.frame, props: v.props, staff: v.staff, none: ZORV.visuals[0].props,
               thothFace: ZORV_FACES.state(1), thothEyes: window.zorvEyePoints(1) };
    });
    assert.equal(setup.phase, 'fight');
    assert.deepEqual(setup.props, [{ name: 'staff', scale: 1 }]);
    assert.deepEqual(setup.none, []);
    // Thoth's ibis head has no face rig, but his eyes are placed all the same.
    assert.equal(setup.thothFace, null);
    assert.ok(setup.thothEyes && setup.thothEyes.flat().every(Number.isFinite));
    assert.equal(setup.staff.frame, setup.frame);
    assert.ok(setup.staff.to[1] - setup.staff.from[1] > 1.0, 'carried upright');
    await shoot('staff-carried');

    const drink = await page.evaluate(() => {
      const g = ZORV.game;
      g.fighters[0].meter = 100;
      if (!g.beginAttack(0, 'special')) return null;
      const seen = [];
      for (let k = 0; k < 60; k++) {
        if (g.fighters[0].attackFrame >= 22) {
          ZORV_FIGHTERS.look([-0.2, 1.95, 1.1], [-0.7, 1.8, 0]);
          ZORV.render(1 / 60);
          seen.push(ZORV.visuals[0].props);
          break;
        }
        ZORV.step(1);
      }
      return seen;
    });
    assert.deepEqual(drink, [[{ name: 'chalice', scale: 1.5 }]], 'the cup at his lips, drunk');
    await shoot('chalice-at-lips');

    const thrust = await page.evaluate(() => {
      const g = ZORV.game;
      for (let k = 0; k < 200 && (g.fighters[0].attack || g.fighters[1].attack); k++) ZORV.step(1);
      g.fighters[0].x = -0.75;
      g.fighters[1].x = 0.75;
      if (!g.beginAttack(1, 'f2')) return null;
      const peak = g.fighters[1].attack.start + 1;
      for (let k = 0; k < 40 && g.fighters[1].attackFrame < peak; k++) ZORV.step(1);
      ZORV_FIGHTERS.look([0, 1.8, 2.6], [0, 1.4, 0]);
      ZORV.render(1 / 60);
      return { staff: ZORV.visuals[1].staff, frame: g.frame, chest: ZORV_FIGHTERS.joints(0)[2] };
    });
    assert.ok(thrust, 'the thrust began');
    assert.equal(thrust.staff.frame, thrust.frame);
    // Levelled at Socrates: the head ahead of the foot, towards him and near his chest height.
    const [from, to] = [thrust.staff.from, thrust.staff.to];
    assert.ok(from[0] > to[0], 'pointed at the rival on his left');
    assert.ok(Math.abs(to[1] - thrust.chest[0][1]) < 0.45, `head at ${to[1].toFixed(2)} m`);
    await shoot('staff-thrust');
  });
});
