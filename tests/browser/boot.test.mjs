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

  test('a scene shader that does not compile stops the boot with the compiler\'s message', async () => {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    // The scene's vertex shader (the one with the bone palette) loses its entry point.
    await page.addInitScript(() => {
      const source = WebGL2RenderingContext.prototype.shaderSource;
      WebGL2RenderingContext.prototype.shaderSource = function (shader, text) {
        return source.call(this, shader, text.includes('uBones') ? text.replace('void main', 'void broken') : text);
      };
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.ZORV_ERROR, null, { timeout: 180000 });
    const state = await page.evaluate(() => ({
      status: document.getElementById('load-status').textContent,
      loading: !document.getElementById('loading').hidden,
      automation: typeof window.ZORV,
      game: window.game,
    }));
    assert.match(state.status, /^Shader compile: .*main/i);
    assert.deepEqual({ ...state, status: undefined }, { status: undefined, loading: true, automation: 'undefined', game: undefined });
    await page.close();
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

describe('the live objects a driver holds', () => {
  test('ZORV.game offers the game operations, and the global accessors follow the live objects', async () => {
    const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    const early = await page.evaluate(() => ({
      published: ['game', 'renderer', 'assets', 'effects', 'visuals', 'selection', 'settings'].every((k) => k in window),
      game: window.game === undefined,
    }));
    assert.deepEqual(early, { published: true, game: true });
    await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });

    const result = await page.evaluate(() => {
      ZORV.testing = true;
      const g = window.game;
      const refused = (call) => {
        const before = g.checksum();
        try { call(); return 'no error'; } catch (e) { return [e.message, g.checksum() === before]; }
      };
      const out = { sameObject: g === ZORV.game, beforeStart: g.phase };
      out.refusals = [
        refused(() => g.start('versus')),
        refused(() => g.start('local', [{ char: 99, palette: 0 }, { char: 1, palette: 1 }])),
        refused(() => g.start('local', 'Plato')),
        refused(() => g.canControl(3)),
        refused(() => g.emit('applause', {})),
        refused(() => g.emit('super', { fighter: 0, color: 'red' })),
      ];
      const eventsBefore = ZORV.events.length;
      g.start('local', [{ char: 2, palette: 3 }, { char: 5, palette: 1 }]);
      out.started = {
        chars: g.fighters.map((f) => f.char), phase: g.phase, mode: g.mode,
        firstEvent: ZORV.events[eventsBefore]?.type, stillSame: window.game === g,
      };
      g.finishIntro();
      out.afterIntro = { phase: g.phase, canControl: [g.canControl(g.fighters[0]), g.canControl(1)] };

      // The same inputs through ZORV.game and through the shell's step give the same state.
      const saved = g.saveState();
      const p1 = { x: 1, actions: [] };
      const p2 = { x: -1, guard: true };
      for (let i = 0; i < 40; i++) g.step(p1, p2);
      g.step([{ actions: ['punch'] }, null]);
      const viaGame = { sum: g.checksum(), x: g.fighters[0].x };
      g.adoptState(saved);
      ZORV.step(40, [p1, p2]);
      ZORV.step(1, [{ actions: ['punch'] }, null]);
      out.stepsAgree = viaGame.sum === ZORV.checksum() && viaGame.x > -1.65;

      const snap = g.snapshot();
      const shellSnap = ZORV.snapshot();
      delete shellSnap.controllers; delete shellSnap.fps; delete shellSnap.webgl;
      out.snapshotAgrees = JSON.stringify(snap) === JSON.stringify(shellSnap);

      const mark = ZORV.events.length;
      g.emit('super', { fighter: 1, name: 'TEST' });
      g.newRound();
      out.newRound = { phase: g.phase, x: g.fighters.map((f) => f.x), events: ZORV.events.slice(mark).map((e) => e.type) };
      out.emitted = ZORV.events[mark];
      g.finishIntro();
      g.finishRound();
      out.finishRound = { phase: g.phase, last: ZORV.events.at(-1).type };

      // Accessors are read-only and keep returning the live objects.
      out.assign = (() => {
        'use strict';
        try { window.game = {}; return 'assigned'; } catch (e) { return e instanceof TypeError; }
      })();
      out.accessors = {
        game: window.game === g, settings: window.settings === ZORV.settings,
        selection: window.selection === window.selection && Array.isArray(window.selection),
        renderer: window.renderer === ZORV.renderer && !!window.renderer,
        effects: typeof window.effects?.flash === 'number',
      };

      ZORV.render(1 / 60);
      const body = window.assets.raw.body;
      const v0 = window.visuals[0];
      out.assets = {
        sameView: window.assets === ZORV.assets,
        bodyLayout: body.v.length % 16 === 0 && body.vBare.length === body.v.length,
        bareTriangles: body.bareI.length % 3 === 0 && body.bareI.length >= body.i.length,
        headHasNoBare: window.assets.raw.plato.vBare === undefined,
        mesh: window.assets.meshes.plato.uploaded,
        texture: typeof window.assets.textures.plato,
        portraits: window.assets.portraits.length,
      };
      out.visual = {
        id: v0.id,
        bones: v0.bones.length,
        moved: Array.from(v0.bones).some((x, k) => x !== ((k % 16) % 5 === 0 ? 1 : 0)),
        finite: Array.from(v0.bones).every(Number.isFinite),
        dq: [v0.dqr.length, v0.dqd.length],
      };
      return out;
    });

    // A view read back once the GPU has finished it is the same image as one read at once.
    const views = await page.evaluate(async () => {
      const args = ['socrates', [0, 1.975, 1.03], [0, 1.942, -0.02], 0.43, 64, 72, [1, 1, 1]];
      const now = ZORV_ASSETS.view(...args);
      const ticket = ZORV_ASSETS.requestView(...args);
      let late = null;
      for (let frame = 0; frame < 600 && !late; frame++) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        late = ZORV_ASSETS.collectView(ticket);
      }
      let covered = 0;
      for (let k = 3; k < now.length; k += 4) if (now[k] > 0) covered++;
      return {
        ticket: ticket > 0,
        same: !!late && late.length === now.length && now.every((v, k) => v === late[k]),
        covered: covered > 64 * 72 * 0.1,
        again: ZORV_ASSETS.collectView(ticket, true),
        portraits: ZORV.assets.portraits.filter((p) => p.startsWith('data:image/png;base64,')).length,
      };
    });
    assert.deepEqual(views, { ticket: true, same: true, covered: true, again: null, portraits: 12 });
    assert.equal(result.sameObject, true);
    assert.equal(result.beforeStart, 'menu');
    assert.deepEqual(result.refusals, [
      ['Unknown match mode', true],
      ['Unknown character or palette', true],
      ['Invalid fighter selection', true],
      ['Unknown fighter', true],
      ['Unknown event type: applause', true],
      ['Event super has no field color', true],
    ]);
    assert.deepEqual(result.started, { chars: [2, 5], phase: 'intro', mode: 'local', firstEvent: 'round', stillSame: true });
    assert.deepEqual(result.afterIntro, { phase: 'fight', canControl: [true, true] });
    assert.equal(result.stepsAgree, true);
    assert.equal(result.snapshotAgrees, true);
    assert.deepEqual(result.emitted, { type: 'super', fighter: 1, name: 'TEST' });
    assert.deepEqual(result.newRound, { phase: 'intro', x: [-1.72, 1.72], events: ['super', 'round'] });
    assert.deepEqual(result.finishRound, { phase: 'ending', last: 'ko' });
    assert.equal(result.assign, true);
    assert.deepEqual(result.accessors, { game: true, settings: true, selection: true, renderer: true, effects: true });
    assert.deepEqual(result.assets, {
      sameView: true, bodyLayout: true, bareTriangles: true, headHasNoBare: true, mesh: true, texture: 'number', portraits: 12,
    });
    assert.deepEqual(result.visual, { id: 2, bones: 400, moved: true, finite: true, dq: [100, 100] });
    assert.deepEqual(errors, []);
    await page.close();
  });
});
