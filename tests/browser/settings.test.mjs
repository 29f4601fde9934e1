// The persisted settings on the real page: defaults, migration from older records, and a
// storage that refuses every access.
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

const DEFAULT_MAP = { lp: 2, rp: 3, lk: 0, rk: 1, bothP: 4, bothK: 5, throw: 6, throwR: 7, super: 11, guard: 10 };
const DEFAULTS = {
  stage: 'aegean', cinematics: true, clothQuality: 1, musicEnabled: true, musicVolume: 0.55, sfxVolume: 0.85,
  difficulty: 1, quality: 1, shadows: true, muted: false, volume: 0.4, deadzone: 0.24, rumble: true,
  padMaps: [DEFAULT_MAP, DEFAULT_MAP],
};

/** Boots a fresh page whose storage holds `stored` (key → text) before any script runs. */
async function bootWith(stored, init) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(([entries, setup]) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    if (setup) new Function(setup)();
  }, [stored, init ?? null]);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
  const state = await page.evaluate(() => ({
    settings: JSON.parse(JSON.stringify(ZORV.settings)),
    input: { deadzone: ZORV.input.deadzone, rumble: ZORV.input.rumbleEnabled, maps: ZORV.input.maps },
    written: (() => { try { return localStorage.getItem('zorv-settings-0.4'); } catch { return 'unreadable'; } })(),
  }));
  await context.close();
  return { ...state, errors };
}

describe('settings', () => {
  test('no stored settings: every default, applied and written under the current key', async () => {
    const { settings, input, written, errors } = await bootWith({});
    assert.deepEqual(settings, DEFAULTS);
    assert.deepEqual(input, { deadzone: 0.24, rumble: true, maps: [DEFAULT_MAP, DEFAULT_MAP] });
    assert.deepEqual(JSON.parse(written), DEFAULTS);
    assert.deepEqual(errors, []);
  });

  test('an older record is migrated field by field: same kind only, clamped, unknown fields dropped', async () => {
    const custom = { ...DEFAULT_MAP, lp: 3, rp: 2 };
    const { settings, input, written } = await bootWith({
      'tessk-settings-v1': JSON.stringify({ volume: 0.1 }),
      'tessk-settings-v2': JSON.stringify({
        volume: 3, difficulty: 'hard', deadzone: 0.36, rumble: false, stage: 'cave', cinematics: 'yes',
        padMaps: [custom, { lp: 'x' }], extra: 1,
      }),
    });
    assert.deepEqual(settings, {
      ...DEFAULTS, volume: 1, deadzone: 0.36, rumble: false, stage: 'cave', padMaps: [custom, { lp: 'x' }],
    });
    // The input manager takes the valid map and keeps the default for the invalid one.
    assert.deepEqual(input, { deadzone: 0.36, rumble: false, maps: [custom, DEFAULT_MAP] });
    assert.equal(JSON.parse(written).volume, 1);
  });

  test('the current key wins over older ones; an unreadable record leaves the defaults', async () => {
    let r = await bootWith({
      'zorv-settings-0.4': JSON.stringify({ difficulty: -3, musicVolume: 0.2 }),
      'zorv-settings-0.1': JSON.stringify({ musicVolume: 0.9 }),
    });
    assert.deepEqual(r.settings, { ...DEFAULTS, difficulty: 0, musicVolume: 0.2 });
    r = await bootWith({ 'zorv-settings-0.1': '{not json' });
    assert.deepEqual(r.settings, DEFAULTS);
  });

  test('a storage that throws on every access leaves the defaults and the page boots', async () => {
    const { settings, errors } = await bootWith({}, `
      for (const name of ['getItem', 'setItem', 'removeItem']) {
        Storage.prototype[name] = () => { throw new DOMException('denied', 'SecurityError'); };
      }`);
    assert.deepEqual(settings, DEFAULTS);
    assert.deepEqual(errors, []);
  });
});
