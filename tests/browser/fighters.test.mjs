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
});
