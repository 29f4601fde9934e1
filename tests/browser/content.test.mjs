// The embedded characters, statue, fonts and logos: every asset loads at boot, each head is
// drawn with the portrait camera and the body in its rest pose, and the results go onto a
// contact sheet (tests/output/content-sheet.png) for people to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { launchBrowser, outputPath, servePage, openReadyPage } from '../support/harness.mjs';

const HEADS = ['plato', 'parmenides', 'pythagoras', 'heraclitus', 'plato_athens', 'socrates',
  'aristotle', 'epicurus', 'plotinus', 'julian', 'marcus', 'thoth'];
// The boot's portrait camera.
const PORTRAIT = { eye: [0, 1.975, 1.03], at: [0, 1.942, -0.02], fov: 0.43, width: 256, height: 284 };

let server;
let browser;
let page;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  const opened = await openReadyPage(browser, server.url, { width: 960, height: 540 });
  page = opened.page;
  const errors = opened.errors;
  assert.equal(opened.bootError, null);
  assert.deepEqual(errors, []);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

describe('character assets', () => {
  test('the body, every head and the statue are decoded, prepared and uploaded in order', async () => {
    const state = await page.evaluate(() => ({
      keys: ZORV_ASSETS.keys,
      infos: Object.fromEntries(ZORV_ASSETS.keys.map((k) => [k, ZORV_ASSETS.info(k)])),
    }));
    assert.deepEqual(state.keys, ['body', ...HEADS, 'sphinx']);
    for (const [key, info] of Object.entries(state.infos)) {
      assert.ok(info.uploaded && info.textured, `${key} uploaded and textured`);
    }
    // The tunic covers part of the torso and the hands replace the wrists: fewer drawn triangles.
    const body = state.infos.body;
    assert.ok(body.triangles < body.bareTriangles, 'covered torso triangles hidden');
    await page.waitForFunction(() => ZORV_ASSETS.platoDetail, null, { timeout: 10000 });
  });

  test('portraits and the rest pose, on a contact sheet', async () => {
    const sheet = await page.evaluate(({ heads, cam }) => {
      const cells = [];
      const shots = heads.map((key) => ({ key, rgba: ZORV_ASSETS.view(key, cam.eye, cam.at, cam.fov, cam.width, cam.height) }));
      shots.push({ key: 'body', rgba: ZORV_ASSETS.view('body', [0, 1.0, 3.4], [0, 0.98, 0], 0.62, cam.width, cam.height, [0.86, 0.7, 0.58]) });
      shots.push({ key: 'body (side)', rgba: ZORV_ASSETS.view('body', [3.4, 1.0, 0.4], [0, 0.98, 0], 0.62, cam.width, cam.height, [0.86, 0.7, 0.58]) });
      shots.push({ key: 'sphinx', rgba: ZORV_ASSETS.view('sphinx', [2.6, 1.3, 3.0], [0, 0.4, 0], 0.62, cam.width, cam.height) });
      const cols = 5;
      const canvas = document.createElement('canvas');
      canvas.width = cols * cam.width;
      canvas.height = Math.ceil(shots.length / cols) * (cam.height + 22);
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#1b2433';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      const scratch = document.createElement('canvas');
      scratch.width = cam.width;
      scratch.height = cam.height;
      const sctx = scratch.getContext('2d');
      shots.forEach((shot, n) => {
        const x = (n % cols) * cam.width;
        const y = Math.floor(n / cols) * (cam.height + 22);
        let covered = 0;
        for (let k = 3; k < shot.rgba.length; k += 4) covered += shot.rgba[k] > 0 ? 1 : 0;
        cells.push({ key: shot.key, coverage: covered / (cam.width * cam.height), rgba: Array.from(shot.rgba.filter((_, k) => k % 64 === 0)) });
        sctx.putImageData(new ImageData(new Uint8ClampedArray(shot.rgba), cam.width, cam.height), 0, 0);
        ctx.drawImage(scratch, x, y);
        ctx.fillStyle = '#d6b777';
        ctx.font = '600 15px "ZORV UI"';
        ctx.fillText(shot.key, x + 8, y + cam.height + 16);
      });
      return { png: canvas.toDataURL('image/png'), cells };
    }, { heads: HEADS, cam: PORTRAIT });
    writeFileSync(outputPath('content-sheet.png'), Buffer.from(sheet.png.split(',')[1], 'base64'));
    for (const cell of sheet.cells) {
      // Heads fill most of the portrait; the body (torso hidden under the tunic) and the distant
      // statue a smaller part.
      const least = cell.key.startsWith('body') ? 0.03 : (cell.key === 'sphinx' ? 0.08 : 0.2);
      assert.ok(cell.coverage > least && cell.coverage < 0.9, `${cell.key} fills its frame (${cell.coverage.toFixed(2)})`);
    }
    // Every head differs visibly from every other.
    const heads = sheet.cells.slice(0, HEADS.length);
    for (let a = 0; a < heads.length; a++) {
      for (let b = a + 1; b < heads.length; b++) {
        let diff = 0;
        for (let k = 0; k < heads[a].rgba.length; k++) diff += Math.abs(heads[a].rgba[k] - heads[b].rgba[k]);
        assert.ok(diff / heads[a].rgba.length > 4, `${heads[a].key} and ${heads[b].key} differ`);
      }
    }
  });
});

describe('fonts and logos', () => {
  test('the three faces and their aliases are registered; logos are filled', async () => {
    const state = await page.evaluate(async () => {
      await document.fonts.ready;
      const families = new Set();
      document.fonts.forEach((f) => { if (f.status === 'loaded') families.add(f.family.replace(/"/g, '')); });
      const logos = [...document.querySelectorAll('img.game-logo, img.publisher-logo')];
      return {
        families: [...families].sort(),
        logos: logos.map((img) => img.src.slice(0, 15)),
        decoded: await Promise.all(logos.map((img) => img.decode().then(() => img.naturalWidth > 0, () => false))),
      };
    });
    assert.deepEqual(state.families, ['Arial', 'Georgia', 'ZORV Display', 'ZORV Quote', 'ZORV UI']);
    assert.ok(state.logos.length >= 2);
    for (const src of state.logos) assert.equal(src, 'data:image/webp');
    assert.ok(state.decoded.every(Boolean));
  });
});
