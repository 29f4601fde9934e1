// The real launcher serves the real page; headless Chromium boots it and a driver plays a
// local match through window.ZORV.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, outputPath, servePage } from '../support/harness.mjs';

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

async function openGame(b = browser) {
  const page = await b.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(server.url);
  return { page, errors };
}

describe('boot', () => {
  test('boots to ready and hands over after the splash', async () => {
    const { page, errors } = await openGame();
    await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
    assert.equal(await page.title(), 'Zorvane — v0.28');
    const info = await page.evaluate(() => ({
      version: ZORV.version,
      title: ZORV.title,
      dimensions: ZORV.dimensions,
      alias: window.TESSK === window.ZORV,
      webgl: ZORV.snapshot().webgl,
      phase: ZORV.game.phase,
      error: window.ZORV_ERROR ?? null,
    }));
    assert.deepEqual(
      { ...info, webgl: /WebGL 2/.test(info.webgl) },
      { version: '0.29', title: 'Zorvane', dimensions: 3, alias: true, webgl: true, phase: 'menu', error: null },
    );
    // The splash closes the loader at its 1850 ms mark at the latest 2600 ms after boot.
    await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 30000 });
    await page.screenshot({ path: outputPath('boot-ready.png') });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('without WebGL2 the boot stops with its message', async () => {
    const noGL = await launchBrowser(['--disable-webgl2']);
    try {
      const { page } = await openGame(noGL);
      await page.waitForFunction(() => window.ZORV_ERROR, null, { timeout: 180000 });
      const state = await page.evaluate(() => ({
        status: document.getElementById('load-status').textContent,
        loading: !document.getElementById('loading').hidden,
        bar: getComputedStyle(document.getElementById('load-progress')).backgroundColor,
        alias: window.TESSK_ERROR === window.ZORV_ERROR,
        automation: typeof window.ZORV,
      }));
      assert.deepEqual(state, {
        status: 'WebGL 2 is not available. Open this file in a current desktop Chrome, Edge or Firefox with hardware acceleration enabled.',
        loading: true,
        bar: 'rgb(190, 102, 102)',
        alias: true,
        automation: 'undefined',
      });
    } finally {
      await noGL.close();
    }
  });
});

describe('a local match driven through ZORV.step', () => {
  test('runs from the intro to a timeout and into the next round', async () => {
    const { page, errors } = await openGame();
    await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
    const result = await page.evaluate(() => {
      ZORV.testing = true;
      const seen = () => ZORV.events.length;
      ZORV.start('local');
      const from = seen() - 1; // the start's own `round` event
      const g = ZORV.game;
      const phases = [g.phase];
      ZORV.step(300);
      phases.push(g.phase);
      // A driver may set up a situation by writing plain fields.
      g.fighters[1].hp = 640;
      ZORV.step(5940);
      phases.push(g.phase);
      const ko = ZORV.events.filter((e) => e.type === 'ko').at(-1);
      ZORV.step(95);
      phases.push(g.phase);
      ZORV.step(210);
      phases.push(g.phase);
      const types = ZORV.events.slice(from).map((e) => e.type);
      return {
        phases,
        ko,
        types,
        round: g.round,
        rounds: g.fighters.map((f) => f.rounds),
        timer: g.timer,
        snapshot: ZORV.snapshot().fighters.map((f) => f.state),
      };
    });
    assert.deepEqual(result.phases, ['intro', 'fight', 'ending', 'victory', 'intro']);
    assert.deepEqual(result.ko, { type: 'ko', winner: 0, timeout: true });
    assert.deepEqual(result.types, [
      'round', 'introKnuckle', 'introNeck', 'introKnuckle', 'introNeck', 'fight', 'clearInputs',
      'ko', 'victory', 'round', 'clearInputs',
    ]);
    assert.equal(result.round, 2);
    assert.deepEqual(result.rounds, [1, 0]);
    assert.equal(result.timer, 5940);
    assert.deepEqual(result.snapshot, ['idle', 'idle']);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
