// The camera director in the page: a local match with cinematics on, stepped by hand through
// the round-one introduction (the two ritual shots and their captions), into the fight (the
// fight camera snaps in), a heavy counter hit (the impact slow-down), and the knock-out to the
// victory shot. Screenshots of a ritual shot, the fight camera and a victory shot are written
// to tests/output/camera-*.png for people to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage, openReadyPage, sleep } from '../support/harness.mjs';

let server;
let browser;
let page;
let errors;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 1280, height: 720 });
  assert.equal(opened.bootError, null);
  page = opened.page;
  errors = opened.errors;
  await page.evaluate(() => {
    ZORV.testing = true;
    // Software WebGL here: the low-quality path keeps each frame cheap.
    ZORV.setQuality(false);
    ZORV.select(0, 6); // Aristotle
    ZORV.select(1, 4); // Plato
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Steps the game to `frame` of the current phase (or until the phase changes), draws once and
 *  reports what the director shows. */
function showAt(frame) {
  return page.evaluate((target) => {
    const g = ZORV.game;
    const phase = g.phase;
    while (g.phase === phase && g.phaseFrame < target) ZORV.step(1);
    ZORV.render(1 / 60);
    const text = (id) => document.getElementById(id).textContent;
    const shown = (id) => !document.getElementById(id).hidden;
    return {
      phase: g.phase,
      phaseFrame: g.phaseFrame,
      introFirst: g.introFirst,
      state: ZORV_CAMERA.state,
      eye: Array.from(ZORV.renderer.eye),
      at: Array.from(ZORV.renderer.at),
      fighters: g.fighters.map((f) => ({ x: f.x, z: f.z, yaw: f.yaw })),
      cinematic: document.body.classList.contains('cinematic'),
      cinematicMode: ZORV.input.cinematicMode,
      overlay: shown('cinema-overlay'),
      copy: shown('cine-copy'),
      skip: shown('skip-cinematic'),
      name: text('cine-name'),
      label: text('cine-label'),
      caption: text('cine-caption'),
    };
  }, frame);
}

const floorDistance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

describe('camera director', () => {
  test('round-one intro: two ritual shots with their captions, cut in from the menu', async () => {
    const names = ['ARISTOTLE', 'PLATO'];
    assert.equal(await page.evaluate(() => { ZORV.start('local'); return ZORV.game.cinematics; }), true);
    const first = await showAt(0);
    assert.equal(first.phase, 'intro');
    const a = first.introFirst === 1 ? 1 : 0;
    assert.equal(first.state.shot, `ritual-${a}`);
    // The cut lands on the shot at once: 2.25 m before the fighter and 0.58 m to his side.
    const f = first.fighters[a];
    assert.ok(Math.abs(floorDistance(first.state.eye, [f.x, 0, f.z]) - Math.hypot(2.25, 0.58)) < 1e-6);
    assert.deepEqual(first.eye, first.state.eye);
    // Each ritual shot speaks its fighter's line of the match's pre-fight script, source as label.
    const script = await page.evaluate(() => window.ZORV_DIALOGUE.script());
    const spoken = (k) => ({ label: script.lines[k].source.toUpperCase(), caption: `“${script.lines[k].text}”` });
    assert.deepEqual(
      { cinematic: first.cinematic, mode: first.cinematicMode, overlay: first.overlay, copy: first.copy, skip: first.skip,
        name: first.name, label: first.label, caption: first.caption },
      { cinematic: true, mode: true, overlay: true, copy: true, skip: true, name: names[a], ...spoken(0) });
    assert.equal(await page.evaluate(() => document.getElementById('skip-cinematic').textContent), 'SKIP · ENTER / START');

    const late = await showAt(100);
    assert.equal(late.state.shot, `ritual-${a}`);
    assert.deepEqual({ label: late.label, caption: late.caption }, spoken(0));
    await page.screenshot({ path: outputPath('camera-ritual.png'), timeout: 120000 });

    const second = await showAt(150);
    assert.equal(second.state.shot, `ritual-${1 - a}`);
    assert.deepEqual({ name: second.name, label: second.label, caption: second.caption }, { name: names[1 - a], ...spoken(1) });
  });

  test('the fight camera snaps in and the overlay goes away', async () => {
    const fight = await showAt(100000);
    assert.equal(fight.phase, 'fight');
    assert.equal(fight.state.shot, 'fight');
    const [p, q] = fight.fighters;
    const mid = [(p.x + q.x) / 2, 0, (p.z + q.z) / 2];
    // Snapped: the first frame already stands at the fight radius (6.75 m for fighters this close).
    assert.ok(Math.abs(floorDistance(fight.state.eye, mid) - 6.75) < 1e-6, `radius ${floorDistance(fight.state.eye, mid)}`);
    assert.deepEqual(fight.eye, fight.state.eye);
    assert.deepEqual({ cinematic: fight.cinematic, mode: fight.cinematicMode, overlay: fight.overlay },
      { cinematic: false, mode: false, overlay: false });
    for (let k = 0; k < 10; k++) await page.evaluate(() => ZORV.render(1 / 60));
    await page.screenshot({ path: outputPath('camera-fight.png'), timeout: 120000 });
  });

  test('a heavy counter hit slows the fight down for a moment', async () => {
    const hit = await page.evaluate(() => {
      const g = ZORV.game;
      g.fighters[0].x = -0.6;
      g.fighters[1].x = 0.6;
      g.fighters[0].z = g.fighters[1].z = 0;
      // Aristotle starts his slow heel kick (18 frames); Plato's high kick (13) lands in its start-up.
      ZORV.step(1, [{ actions: ['rk'] }, {}]);
      ZORV.step(1, [{}, { actions: ['rk'] }]);
      const seen = ZORV.events.length;
      for (let k = 0; k < 40; k++) {
        ZORV.step(1);
        const event = ZORV.events.slice(seen).find((e) => e.type === 'hit');
        if (event) {
          const scale = window.__zorvTimeScale();
          ZORV.render(1 / 60);
          return { event, scale, eye: Array.from(ZORV.renderer.eye), state: ZORV_CAMERA.state };
        }
      }
      return null;
    });
    assert.ok(hit, 'the roundhouse landed');
    assert.deepEqual([hit.event.attacker, hit.event.counter, hit.event.rank], [1, true, 3]);
    assert.equal(hit.scale, 0.32);
    assert.notDeepEqual(hit.eye, hit.state.eye, 'push-in and kick move the drawn eye');
    await sleep(600); // past the slow-down's 0.46 s of wall-clock time
    assert.equal(await page.evaluate(() => window.__zorvTimeScale()), 1);
  });

  test('the knock-out ending hides the captions, then the victory shots', async () => {
    await page.evaluate(() => {
      const g = ZORV.game;
      for (let k = 0; k < 120 && g.fighters[0].state !== 'idle'; k++) ZORV.step(1);
      g.fighters[0].x = -0.5;
      g.fighters[1].x = 0.5;
      g.fighters[1].hp = 1;
      g.fighters[1].state = 'idle';
      for (let k = 0; k < 30 && g.phase === 'fight'; k++) ZORV.step(1, [{ actions: k === 0 ? ['lp'] : [] }, {}]);
    });
    const ending = await showAt(10);
    assert.equal(ending.phase, 'ending');
    assert.deepEqual({ cinematic: ending.cinematic, copy: ending.copy, skip: ending.skip },
      { cinematic: true, copy: false, skip: false });
    const later = await showAt(40);
    assert.equal(later.skip, true);

    assert.equal((await showAt(100000)).phase, 'victory');
    const hero = await showAt(60);
    assert.equal(hero.phase, 'victory');
    assert.equal(hero.state.shot, 'victory-hero-0');
    assert.equal(hero.name, 'ARISTOTLE');
    assert.equal(hero.label, 'ROUND VICTORY');
    assert.ok(hero.caption.length > 10, 'the closing line');
    await page.screenshot({ path: outputPath('camera-victory.png'), timeout: 120000 });
    const wide = await showAt(120);
    assert.equal(wide.state.shot, 'victory-wide-0');
  });

  test('the skip button ends the introduction', async () => {
    await page.evaluate(() => { ZORV.start('local'); ZORV.render(1 / 60); });
    await page.click('#skip-cinematic');
    const after = await showAt(0);
    assert.deepEqual([after.phase, after.state.shot, after.cinematic], ['fight', 'fight', false]);
    assert.deepEqual(errors, []);
  });
});
