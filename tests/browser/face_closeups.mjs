// Close-ups of the faces for people to look at (not a test): each expression of two fighters,
// Epicurus's worried face and his screwed-shut eyes when he strikes, and the gaze turning
// towards the rival. Frames are drawn with the page's loop frozen, the face clock advanced by
// hand. Also prints the face branch's frame cost: the same fight scene drawn with the faces on
// and with ZORV_FACES.enabled off.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/face_closeups.mjs
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

const FRAMES = Number(process.env.FRAMES || 200);

const server = await servePage();
const browser = await launchBrowser();
try {
  const { page } = await openReadyPage(browser, server.url, { width: 640, height: 400 });
  await page.evaluate(() => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    // Frames this script draws: `seconds` of face clock, then the camera on slot 0's face.
    window.__face = {
      start(a, b) {
        ZORV.select(0, a);
        ZORV.select(1, b);
        ZORV.start('local');
        ZORV.skipCinematic();
        for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
        const g = ZORV.game;
        g.fighters[0].x = -0.7;
        g.fighters[1].x = 0.7;
        for (const f of g.fighters) f.z = 0;
      },
      draw(seconds) {
        const g = ZORV.game;
        const steps = Math.max(1, Math.round(seconds / 0.1));
        for (let k = 0; k < steps; k++) {
          g.visualFrame += Math.round(60 * seconds / steps);
          ZORV.render(seconds / steps);
        }
        const [a, b] = window.zorvEyePoints(0);
        const m = a.map((v, i) => (v + b[i]) / 2);
        const e = a.map((v, i) => b[i] - v);
        const len = Math.hypot(e[0], e[2]) || 1;
        const fw = [-e[2] / len, 0, e[0] / len];  // (eye 1 -> eye 2) x up: the face's forward
        ZORV_FIGHTERS.look([m[0] + 0.42 * fw[0], m[1] + 0.015, m[2] + 0.42 * fw[2]], [m[0], m[1] - 0.035, m[2]]);
        ZORV.render(0);
        return ZORV_FACES.state(0);
      },
      set(fields) { Object.assign(ZORV.game.fighters[0], fields); },
    };
  });
  const shoot = async (name, state) => {
    await page.screenshot({ path: outputPath(`face-${name}.png`), timeout: 120000 });
    const e = state?.expressions;
    console.log(`${name}: ${e ? Object.entries(e).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ') : 'no face'}` +
      (state ? `, lids ${state.record.eye[2].toFixed(2)}, gaze ${state.record.gaze.map((v) => (v * 1000).toFixed(2)).join('/')} mm` : ''));
  };
  const idle = { state: 'idle', stateTime: 0, blocking: false, rage: false };
  const expressions = [
    ['neutral', idle],
    ['effort', { ...idle, state: 'guard', blocking: true, stateTime: 10 }],
    ['pain', { ...idle, state: 'stun', stateTime: 10 }],
    ['smile', { ...idle, state: 'victory' }],
    ['ko', { ...idle, state: 'ko' }],
    ['focus', { ...idle, rage: true }],
  ];
  for (const [who, a, b] of [['socrates', 5, 4], ['plato', 4, 6]]) {
    await page.evaluate(([x, y]) => window.__face.start(x, y), [a, b]);
    for (const [name, fields] of expressions) {
      const state = await page.evaluate((f) => { window.__face.set(f); return window.__face.draw(0.8); }, fields);
      await shoot(`${who}-${name}`, state);
    }
    // A hit starts a blink at once; back at rest, the lids are mid-way 33 ms later, shut at 66 ms.
    const blink = await page.evaluate((rest) => {
      const g = ZORV.game;
      window.__face.set(rest);
      window.__face.draw(0.8);
      window.__face.set({ state: 'stun', stateTime: 0, lastDamage: g.frame + Math.random() });
      ZORV.render(0);
      window.__face.set(rest);
      return window.__face.draw(0.033);
    }, idle);
    await shoot(`${who}-mid-blink`, blink);
    await shoot(`${who}-closed`, await page.evaluate(() => window.__face.draw(0.033)));
  }

  // Epicurus: worried in a fight, eyes screwed shut while his own blow runs.
  await page.evaluate(() => window.__face.start(7, 5));
  await shoot('epicurus-worried', await page.evaluate((rest) => { window.__face.set(rest); return window.__face.draw(0.8); }, idle));
  const strike = await page.evaluate(() => {
    const g = ZORV.game;
    if (!g.beginAttack(0, 'rp')) return null;
    for (let k = 0; k < 8; k++) ZORV.step(1);
    return window.__face.draw(0.3);
  });
  await shoot('epicurus-striking', strike);

  // The face branch's cost: the fight scene from the match camera, faces on and off.
  const cost = await page.evaluate((frames) => {
    window.__face.start(5, 4);
    const time = (on) => {
      ZORV_FACES.enabled = on;
      const g = ZORV.game;
      const f = g.fighters;
      const mid = (f[0].x + f[1].x) / 2;
      ZORV_FIGHTERS.look([mid, 1.9, 4.2], [mid, 1.3, 0]);
      const samples = [];
      for (let k = 0; k < frames; k++) {
        g.visualFrame += 1;
        const t0 = performance.now();
        ZORV.render(1 / 60);
        ZORV.renderer.readPixels();  // waits for the GPU: the face branch's work is on it
        samples.push(performance.now() - t0);
      }
      samples.sort((x, y) => x - y);
      return { median: samples[frames >> 1], p90: samples[Math.floor(frames * 0.9)] };
    };
    const on1 = time(true), off = time(false), on2 = time(true);
    ZORV_FACES.enabled = true;
    // One frame that also takes both heads' eye captures, against the same frame without.
    const capture = [];
    for (let k = 0; k < 5; k++) {
      const t0 = performance.now();
      ZORV.render(0);
      ZORV.renderer.readPixels();
      const t1 = performance.now();
      for (const key of Object.keys(ZORV_FACES.cache)) ZORV_FACES.recapture(key);
      ZORV.render(0);
      ZORV.renderer.readPixels();
      capture.push((performance.now() - t1) - (t1 - t0));
    }
    capture.sort((x, y) => x - y);
    return { on1, off, on2, capture: capture[2] };
  }, FRAMES);
  const f = (x) => `median ${x.median.toFixed(1)} ms, p90 ${x.p90.toFixed(1)} ms`;
  console.log(`frame with faces: ${f(cost.on1)}; without: ${f(cost.off)}; with again: ${f(cost.on2)} (${FRAMES} frames each, 640 x 400, low quality, drawn and read back)`);
  console.log(`two eye captures taken in a frame: +${cost.capture.toFixed(1)} ms (median of 5)`);
} finally {
  await browser.close();
  await server.stop();
}
