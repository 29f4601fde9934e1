// Boot on the real page: its statuses and progress in order, the portraits, the splash
// hand-shake, the frame loop's step cap, and the automation switch that freezes the loop.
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

/** A fresh page with `init` (source text) run before the page's own scripts. */
async function openWith(init) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  const errors = [];
  const warnings = [];
  page.on('pageerror', (e) => errors.push(e));
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  if (init) await page.addInitScript(init);
  await page.goto(server.url);
  return { page, errors, warnings, close: () => context.close() };
}

const ready = (page) => page.waitForFunction(() => window.ZORV && ZORV.diagnostics().ready, null, { timeout: 180000 });

// Records every status text and every progress width (mutation records carry the values
// each change replaced, so changes made in one go are not lost).
const RECORD_STATUSES = `
  window.__statusLog = [];
  window.__widthLog = [];
  document.addEventListener('DOMContentLoaded', () => {
    const status = document.getElementById('load-status');
    const bar = document.getElementById('load-progress');
    window.__statusLog.push(status.textContent);
    new MutationObserver((records) => {
      for (const r of records) if (r.type === 'characterData' || r.addedNodes.length) window.__statusLog.push(status.textContent);
    }).observe(status, { childList: true, characterData: true, subtree: true });
    new MutationObserver((records) => {
      for (const r of records) window.__widthLog.push(/width: ([^;]*)/.exec(r.oldValue || '')?.[1] ?? '');
    }).observe(bar, { attributes: true, attributeFilter: ['style'], attributeOldValue: true });
  });
`;

describe('boot order', () => {
  test('statuses and progress in order, one portrait per fighter, the meadow built', async () => {
    const { page, errors, close } = await openWith(RECORD_STATUSES);
    await ready(page);
    const state = await page.evaluate(async () => {
      const first = ZORV.assets.portraits[0];
      const image = new Image();
      image.src = first;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const px = context.getImageData(0, 0, image.width, image.height).data;
      let opaque = 0;
      for (let k = 3; k < px.length; k += 4) if (px[k] > 0) opaque++;
      return {
        statuses: window.__statusLog.filter((t, i, all) => t !== all[i - 1]),
        widths: [...window.__widthLog, document.getElementById('load-progress').style.width]
          .filter((w, i, all) => w && w !== all[i - 1]),
        portraits: ZORV.assets.portraits.length,
        png: ZORV.assets.portraits.every((p) => p.startsWith('data:image/png;base64,')),
        size: [image.width, image.height],
        // The head fills part of the picture; the corners stay transparent.
        covered: opaque / (image.width * image.height),
        corner: px[3],
        arena: ZORV.arena.id,
        dataStage: document.body.dataset.stage,
        roster: ZORV.roster.length,
        eye: Array.from(ZORV.renderer.eye),
      };
    });
    assert.deepEqual(state.statuses, [
      'Preparing the arena…', 'Assembling the fighters…', 'Rendering the character portraits…',
      'Opening the Aegean Meadow…',
    ]);
    // Loading climbs to 85 %, the portraits end at 94 %, ready at 100 %.
    assert.deepEqual(state.widths.slice(-3), ['85%', '94%', '100%']);
    assert.ok(state.widths.slice(0, -2).every((w) => parseFloat(w) <= 85), state.widths.join(' '));
    assert.equal(state.portraits, state.roster);
    assert.equal(state.png, true);
    assert.deepEqual(state.size, [256, 284]);
    assert.ok(state.covered > 0.1 && state.covered < 0.95, `portrait coverage ${state.covered}`);
    assert.equal(state.corner, 0);
    assert.equal(state.arena, 'aegean');
    assert.equal(state.dataStage, 'aegean');
    // The portrait camera does not leak into the scene's camera.
    assert.notDeepEqual(state.eye, [0, 1.975, 1.03]);
    assert.deepEqual(errors, []);
    await close();
  });

  // The splash's 1850 ms mark is held back, fired at once, or dropped, through its timer.
  const SPLASH_TIMER = (mode) => `
    window.__splashHeld = null;
    const realTimeout = window.setTimeout.bind(window);
    window.setTimeout = (fn, ms, ...rest) => {
      if (ms !== 1850) return realTimeout(fn, ms, ...rest);
      if (${JSON.stringify(mode)} === 'early') return realTimeout(fn, 0);
      if (${JSON.stringify(mode)} === 'held') window.__splashHeld = fn;
      return 0;
    };
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver(() => {
        if (document.getElementById('loading').hidden && !window.__closedAt) window.__closedAt = performance.now();
      }).observe(document.getElementById('loading'), { attributes: true });
    });
    let waiting = false;
    Object.defineProperty(window, '__ZORV_BOOT_WAITING__', {
      configurable: true,
      get: () => waiting,
      set: (v) => { waiting = v; if (v && !window.__waitingAt) window.__waitingAt = performance.now(); },
    });
  `;

  test('the title menu opens at the splash mark, at once after it, or 2600 ms after boot', async () => {
    const cases = [
      // Boot finishes first: the loader stays until the splash signals.
      { mode: 'held', expect: async (page) => {
        await page.waitForTimeout(300);
        const before = await page.evaluate(() => ({ hidden: document.getElementById('loading').hidden, waiting: window.__ZORV_BOOT_WAITING__ }));
        assert.deepEqual(before, { hidden: false, waiting: true });
        await page.evaluate(() => window.__splashHeld());
      } },
      // The splash ran its course first: boot closes the loader itself.
      { mode: 'early', expect: async (page) => {
        assert.equal(await page.evaluate(() => window.__waitingAt ?? null), null);
      } },
      // The splash never signals: the fall-back timer closes it.
      { mode: 'never', expect: async (page) => {
        await page.waitForFunction(() => window.__closedAt, null, { timeout: 30000 });
        const gap = await page.evaluate(() => window.__closedAt - window.__waitingAt);
        assert.ok(gap >= 2590 && gap < 4500, `closed ${gap} ms after boot`);
      } },
    ];
    for (const c of cases) {
      const { page, errors, close } = await openWith(SPLASH_TIMER(c.mode));
      await ready(page);
      await c.expect(page);
      await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
      const after = await page.evaluate(() => ({ screen: ZORV.screen, waiting: window.__ZORV_BOOT_WAITING__ }));
      assert.deepEqual(after, { screen: 'main', waiting: false }, c.mode);
      assert.deepEqual(errors, [], c.mode);
      await close();
    }
  });

  test('without a flame context the menus keep the static background and boot goes on', async () => {
    const { page, errors, warnings, close } = await openWith(`
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, options) {
        return this.id === 'menu-fire' ? null : getContext.call(this, kind, options);
      };`);
    await ready(page);
    await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
    const state = await page.evaluate(() => ({
      screen: ZORV.screen,
      background: getComputedStyle(document.getElementById('menu-fire')).backgroundImage.startsWith('radial-gradient'),
    }));
    assert.deepEqual(state, { screen: 'main', background: true });
    assert.ok(warnings.some((w) => w.startsWith('Using static flame background.')), warnings.join('\n'));
    assert.deepEqual(errors, []);
    await close();
  });
});

describe('frame loop', () => {
  test('a 250 ms stall runs exactly six steps in the next frame', async () => {
    const { page, errors, close } = await openWith();
    await ready(page);
    const steps = await page.evaluate(async () => {
      ZORV.start('local');
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      await frame();
      await frame();
      // This callback runs after the loop's own in the same display frame.
      const before = await new Promise((resolve) => requestAnimationFrame(() => {
        const f = ZORV.game.frame;
        const until = performance.now() + 250;
        while (performance.now() < until) { /* stall */ }
        resolve(f);
      }));
      await frame();
      return ZORV.game.frame - before;
    });
    assert.equal(steps, 6);
    assert.deepEqual(errors, []);
    await close();
  });

  test('while testing, the loop neither steps, times, drives the music nor draws', async () => {
    const { page, errors, close } = await openWith();
    await ready(page);
    const frozen = await page.evaluate(async () => {
      ZORV.start('local');
      const renderer = ZORV.renderer;
      let draws = 0;
      const render = renderer.render.bind(renderer);
      renderer.render = () => { draws++; render(); };
      const wait = (ms) => new Promise((r) => setTimeout(r, ms));
      await wait(200);
      const runningDraws = draws;
      ZORV.testing = true;
      await wait(50);
      const before = { frame: ZORV.game.frame, fps: ZORV.snapshot().fps, draws };
      ZORV.sound.scene = 'marker';
      await wait(400);
      return {
        running: runningDraws > 0,
        frames: ZORV.game.frame - before.frame,
        fps: ZORV.snapshot().fps === before.fps,
        draws: draws - before.draws,
        scene: ZORV.sound.scene,
      };
    });
    assert.deepEqual(frozen, { running: true, frames: 0, fps: true, draws: 0, scene: 'marker' });
    assert.deepEqual(errors, []);
    await close();
  });
});
