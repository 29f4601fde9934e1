// The renderer in the real page: the engine's test scene drawn through the direct path and
// through post-processing on a canvas of its own, read back pixel by pixel.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { launchBrowser, outputPath, servePage } from '../support/harness.mjs';

let server;
let browser;
let page;

const W = 480;
const H = 270;

// Runs in the page: a second engine instance with its renderer on a canvas of its own, and
// the probes the tests read. Kept on window.__rt.
async function installProbe({ id, width, height }) {
  const canvas = document.createElement('canvas');
  canvas.id = id;
  canvas.style.cssText = `position:fixed;left:0;top:0;width:${width}px;height:${height}px`;
  document.body.appendChild(canvas);
  const engine = await createZorvEngine();
  const display = { clientWidth: width, clientHeight: height, innerWidth: width, innerHeight: height, devicePixelRatio: 1, phonePlaying: false };
  const failure = engine.rendererCreate(`#${id}`, display);
  if (failure) throw new Error(failure);
  const r = engine.pageRenderer();
  const probe = {
    r,
    display,
    info: null,
    pixels: null,
    scene(options = {}, settings = {}) {
      probe.info = r.testScene(options);
      r.postEnabled = false;
      r.quality = 1;
      r.shadows = true;
      r.menuScene = false;
      Object.assign(r, settings);
      return probe.info;
    },
    draw(direct = false) {
      if (direct) r.renderDirect();
      else r.render();
      probe.pixels = r.readPixels();
      return r.stats();
    },
    // Mean RGBA over a 5 x 5 block around a world point.
    at(point) {
      const [px, py] = r.project(point);
      return probe.mean(Math.round(px), Math.round(py));
    },
    mean(cx, cy) {
      const w = r.width, h = r.height, sum = [0, 0, 0, 0];
      let n = 0;
      for (let y = cy - 2; y <= cy + 2; y++) {
        for (let x = cx - 2; x <= cx + 2; x++) {
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const i = ((h - 1 - y) * w + x) * 4;
          for (let c = 0; c < 4; c++) sum[c] += probe.pixels[i + c];
          n++;
        }
      }
      return sum.map((s) => s / n);
    },
    copy() { return Array.from(probe.pixels); },
    png() {
      const w = r.width, h = r.height, px = probe.pixels;
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      const img = ctx.createImageData(w, h);
      for (let y = 0; y < h; y++) img.data.set(px.subarray((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
      ctx.putImageData(img, 0, 0);
      return c.toDataURL('image/png');
    },
  };
  window.__rt = window.__rt || {};
  window.__rt[id] = probe;
}

async function savePng(id, name) {
  const url = await page.evaluate((i) => window.__rt[i].png(), id);
  writeFileSync(outputPath(name), Buffer.from(url.split(',')[1], 'base64'));
}

const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
  // The page's own frame loop stays out of the way.
  await page.evaluate(() => { ZORV.testing = true; });
  await page.evaluate(installProbe, { id: 'rt', width: W, height: H });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

describe('direct path', () => {
  test('shadows, the 0.99-alpha cube, and the invisible one', async () => {
    const ghosts = ['opaque', 'glass', 'hidden', 'absent'];
    const frames = await page.evaluate((list) => {
      const p = window.__rt.rt;
      const out = {};
      for (const ghost of list) {
        const info = p.scene({ ghost });
        p.draw();
        out[ghost] = { shadow: p.at(info.shadowProbe), lit: p.at(info.litProbe), centre: p.at(info.ghost), pixels: p.copy() };
        if (ghost === 'opaque') out.png = p.png();
      }
      return out;
    }, ghosts);
    writeFileSync(outputPath('render-direct.png'), Buffer.from(frames.png.split(',')[1], 'base64'));
    const ratio = (g) => luminance(frames[g].shadow) / luminance(frames[g].lit);

    // Opaque: a real shadow, never darker than 30 % of the lit floor; the cube hides the
    // panel drawn after it (it wrote depth).
    assert.ok(ratio('opaque') >= 0.3 && ratio('opaque') < 0.85, `shadow ratio ${ratio('opaque')}`);
    const [r0, g0, b0] = frames.opaque.centre;
    assert.ok(b0 > g0 && b0 > r0, `cube colour ${frames.opaque.centre}`);

    // Alpha 0.99: no shadow and no depth, so the panel behind it covers it completely.
    assert.ok(Math.abs(ratio('glass') - ratio('absent')) < 0.03, `glass ${ratio('glass')} absent ${ratio('absent')}`);
    assert.ok(ratio('absent') > 0.9);
    const [r1, g1, b1] = frames.glass.centre;
    assert.ok(g1 > r1 && g1 > b1, `panel colour ${frames.glass.centre}`);
    frames.glass.centre.forEach((v, c) => assert.ok(Math.abs(v - frames.absent.centre[c]) <= 1));

    // Invisible: exactly the frame without the object.
    assert.ok(frames.hidden.pixels.every((v, i) => v === frames.absent.pixels[i]), 'hidden frame differs from absent');
  });

  // A grid carrying face weights: its left half is the first lid band (lid line at y 0.9), its
  // right half region 0, its middle square the iris, redrawn from a plain green capture.
  test('the face branch: lids, region offsets, the iris redraw and the shadow pass', async () => {
    const seen = await page.evaluate(() => {
      const p = window.__rt.rt;
      const out = {};
      const frame = (name, face) => {
        const info = p.scene({ face: true });
        p.r.testFace(face);
        p.draw(true);
        const f = info.face;
        out[name] = {
          upperLeft: p.at(f.upperLeft), lowerLeft: p.at(f.lowerLeft), rightTop: p.at(f.rightTop),
          belowRight: p.at(f.belowRight), iris: p.at(f.iris),
          upperShadow: p.at(f.upperLeftShadow), lowerShadow: p.at(f.lowerLeftShadow), pixels: p.copy(),
        };
        if (name === 'shut') out.png = p.png();
      };
      frame('none', { on: false });
      frame('rest', { on: true, closure: 0, d0: [0, 0, 0], gaze: [0, 0] });
      frame('shut', { on: true, closure: 1, d0: [0, -0.2, 0], gaze: [0, 0] });
      frame('looking', { on: true, closure: 0, d0: [0, 0, 0], gaze: [0.002, 0] });
      return out;
    });
    writeFileSync(outputPath('render-face-fixture.png'), Buffer.from(seen.png.split(',')[1], 'base64'));
    const close = (a, b, tol = 6) => a.slice(0, 3).every((v, c) => Math.abs(v - b[c]) <= tol);

    // Zero gaze, no closure, no offsets: exactly the frame without a face record.
    assert.ok(seen.rest.pixels.every((v, i) => v === seen.none.pixels[i]), 'a resting face changed the frame');
    // Closure 1 folds the lid band down onto its line: above it the floor shows, below it the
    // grid stays; the shadow pass folds it alike, so its shadow above the line is gone.
    assert.ok(!close(seen.shut.upperLeft, seen.none.upperLeft), 'the lid band above the line stayed');
    assert.ok(close(seen.shut.lowerLeft, seen.none.lowerLeft), 'the grid below the lid line moved');
    const lum = (c) => luminance(c);
    assert.ok(lum(seen.none.upperShadow) < 0.85 * lum(seen.shut.upperShadow),
      `upper shadow ${lum(seen.none.upperShadow)} -> ${lum(seen.shut.upperShadow)}`);
    assert.ok(close(seen.shut.lowerShadow, seen.none.lowerShadow), 'the shadow below the lid line moved');
    // Region 0 moved 0.2 m down: its top left the grid's old place, and it reaches under it.
    assert.ok(!close(seen.shut.rightTop, seen.none.rightTop), 'region 0 did not move off its top');
    assert.ok(!close(seen.shut.belowRight, seen.none.belowRight), 'region 0 did not reach below the grid');
    // A gaze offset redraws the iris from the capture (green); elsewhere nothing changes.
    const [r, g, b] = seen.looking.iris;
    assert.ok(g > r + 40 && g > b + 40, `iris ${seen.looking.iris}`);
    assert.ok(close(seen.looking.lowerLeft, seen.none.lowerLeft, 1), 'the redraw reached outside the iris');
  });

  test('each fighter gets its own palette, uploaded once per run of its parts', async () => {
    const runs = await page.evaluate(() => {
      const p = window.__rt.rt;
      const out = {};
      for (const interleave of [false, true]) {
        p.scene({ interleave });
        out[interleave] = { stats: p.draw(), pixels: p.copy() };
      }
      return out;
    });
    // Two passes (shadow and colour): two uploads each when grouped, four when interleaved.
    assert.equal(runs.false.stats.paletteUploads, 4);
    assert.equal(runs.true.stats.paletteUploads, 8);
    assert.ok(runs.true.pixels.every((v, i) => v === runs.false.pixels[i]), 'interleaved fighters drawn differently');
  });

  test('the title-menu scene draws only the per-frame objects and no shadows', async () => {
    const menu = await page.evaluate(() => {
      const p = window.__rt.rt;
      const info = p.scene({}, { menuScene: true });
      p.draw();
      const shadowed = p.copy();
      const result = { floor: p.at(info.litProbe), fighter: p.at([info.fighters[0][0], 0.3, info.fighters[0][2]]), png: p.png() };
      p.r.shadows = false;
      p.draw();
      result.sameWithoutShadows = p.copy().every((v, i) => v === shadowed[i]);
      return result;
    });
    writeFileSync(outputPath('render-menu.png'), Buffer.from(menu.png.split(',')[1], 'base64'));
    assert.equal(menu.floor[3], 0, 'the floor is scenery');
    assert.equal(menu.fighter[3], 255, 'the fighters are drawn');
    assert.ok(menu.sameWithoutShadows, 'menu frame changes with the shadow setting');
  });
});

describe('post-processing', () => {
  test('HDR target, sky behind the scene, the shadow rule, and bloom', async () => {
    const post = await page.evaluate(() => {
      const p = window.__rt.rt;
      const info = p.scene({}, { postEnabled: true });
      p.draw();
      p.draw();
      const status = p.r.postStatus();
      const [gx, gy] = p.r.project(info.glow);
      const [ex] = p.r.project([info.glow[0] + info.glowRadius * 1.7, info.glow[1], info.glow[2]]);
      const result = {
        status,
        shadow: p.at(info.shadowProbe),
        lit: p.at(info.litProbe),
        sky: p.mean(20, 4),
        halo: p.mean(Math.round(ex), Math.round(gy)),
        png: p.png(),
      };
      p.r.setPostLook('fight', 'bloom', 0);
      p.draw();
      result.haloWithoutBloom = p.mean(Math.round(ex), Math.round(gy));
      p.r.setPostLook('fight', 'bloom', 0.4);
      return result;
    });
    writeFileSync(outputPath('render-post.png'), Buffer.from(post.png.split(',')[1], 'base64'));
    assert.deepEqual(
      { ok: post.status.ok, hdr: post.status.hdr, samples: post.status.samples > 0, size: [post.status.width, post.status.height] },
      { ok: true, hdr: true, samples: true, size: [W, H] },
    );
    const ratio = luminance(post.shadow) / luminance(post.lit);
    assert.ok(ratio >= 0.3 && ratio < 0.9, `shadow ratio ${ratio}`);
    const [sr, sg, sb, sa] = post.sky;
    assert.ok(sa === 255 && sb > sr && sb > sg, `sky ${post.sky}`);
    // Bloom adds light around the glow; the amount varies a little with the dynamic resolution
    // the pipeline picked for the frame, so the margin only has to be clearly above noise.
    assert.ok(luminance(post.halo) > luminance(post.haloWithoutBloom) + 1.5, `halo ${post.halo} vs ${post.haloWithoutBloom}`);
  });

  test('on menus the composite stays transparent where nothing was drawn', async () => {
    const menu = await page.evaluate(() => {
      const p = window.__rt.rt;
      const info = p.scene({}, { postEnabled: true, menuScene: true });
      p.draw();
      return { corner: p.mean(4, 4), floor: p.at(info.litProbe), fighter: p.at([info.fighters[1][0], 0.3, info.fighters[1][2]]) };
    });
    assert.deepEqual(menu.corner, [0, 0, 0, 0]);
    assert.equal(menu.floor[3], 0);
    assert.equal(menu.fighter[3], 255);
  });

  test('low quality and the switched-off pipeline draw exactly the direct path', async () => {
    const cases = await page.evaluate(() => {
      const p = window.__rt.rt;
      const out = [];
      for (const settings of [{ quality: 0, postEnabled: true }, { quality: 1, postEnabled: false }]) {
        p.scene({}, settings);
        p.draw();
        const frame = p.copy();
        const size = [p.r.width, p.r.height];
        p.draw(true);
        out.push({ settings, size, same: p.copy().every((v, i) => v === frame[i]), corner: p.mean(4, 4)[3] });
      }
      return out;
    });
    assert.deepEqual(cases, [
      { settings: { quality: 0, postEnabled: true }, size: [336, 189], same: true, corner: 0 },
      { settings: { quality: 1, postEnabled: false }, size: [W, H], same: true, corner: 0 },
    ]);
  });

  test('a failure is reported once and the direct path takes over for good', async () => {
    const maxSize = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      return gl.getParameter(gl.MAX_RENDERBUFFER_SIZE);
    });
    await page.evaluate(installProbe, { id: 'rt-fail', width: 64, height: 36 });
    const after = await page.evaluate((max) => {
      const p = window.__rt['rt-fail'];
      const warn = console.warn;
      const warnings = [];
      console.warn = (...args) => { warnings.push(args.map(String).join(' ')); warn.apply(console, args); };
      try {
        p.scene({}, { postEnabled: true });
        // Wider than any render target can be: the targets cannot be complete.
        p.r.display = { ...p.display, clientWidth: max + 64, clientHeight: 8 };
        for (let k = 0; k < 3; k++) p.draw();
        const failed = p.r.postStatus();
        p.r.display = p.display;
        p.draw();
        return { warnings, failed, corner: p.mean(2, 2)[3], width: p.r.width };
      } finally {
        console.warn = warn;
      }
    }, maxSize);
    assert.deepEqual(after.warnings, ['v0.11 post framebuffer incomplete; using the direct renderer.']);
    assert.deepEqual({ ok: after.failed.ok, failed: after.failed.failed }, { ok: false, failed: true });
    assert.deepEqual({ corner: after.corner, width: after.width }, { corner: 0, width: 64 }, 'direct path after the failure');
  });
});

describe('programs', () => {
  const VS = '#version 300 es\nin vec3 p;\nout vec3 vA;\nvoid main() { vA = p; gl_Position = vec4(p, 1.0); }\n';
  const FS = '#version 300 es\nprecision highp float;\nin vec3 vA;\nout vec4 o;\nvoid main() { o = vec4(vA, 1.0); }\n';
  const FS_MISMATCH = '#version 300 es\nprecision highp float;\nin vec4 vA;\nout vec4 o;\nvoid main() { o = vA; }\n';
  const BROKEN = '#version 300 es\nvoid main() { undeclared = 1.0; }\n';

  test('compile and link errors carry their prefix and the driver log', async () => {
    const cases = [
      [VS, FS, ''],
      [BROKEN, FS, 'Shader compile: '],
      [VS, BROKEN, 'Shader compile: '],
      [VS, FS_MISMATCH, 'Shader link: '],
    ];
    const messages = await page.evaluate((list) => list.map(([vs, fs]) => window.__rt.rt.r.programError(vs, fs)), cases);
    cases.forEach(([, , prefix], k) => {
      if (!prefix) return assert.equal(messages[k], '');
      assert.ok(messages[k].startsWith(prefix), messages[k]);
      assert.ok(messages[k].length > prefix.length + 5, `no driver log in ${JSON.stringify(messages[k])}`);
    });
  });
});

describe('the page renderer', () => {
  test('window.ZORV_POST tunes the live tables and switches the pipeline', async () => {
    const state = await page.evaluate(() => {
      const post = window.ZORV_POST;
      const out = {
        enabled: post.enabled,
        fight: { ...post.look.fight },
        skies: Object.keys(post.skies).sort(),
        aegean: post.skies.aegean.zenith,
      };
      post.look.menu.vignette = 0.125;
      post.skies.giza.sun = [1, 0.5, 0.25];
      post.set(false);
      out.after = { vignette: post.look.menu.vignette, sun: post.skies.giza.sun, enabled: post.enabled };
      post.set(true);
      return out;
    });
    assert.deepEqual(state, {
      enabled: true,
      fight: { exposure: 1, tone: 0.5, bloom: 0.4, vignette: 0.28, saturation: 1.15, warm: 1 },
      skies: ['aegean', 'ephesus', 'giza'],
      aegean: [0.22, 0.44, 0.74],
      after: { vignette: 0.125, sun: [1, 0.5, 0.25], enabled: false },
    });
  });

  test('the stored switch "0" turns post-processing off at boot', async () => {
    const other = await browser.newPage({ viewport: { width: 640, height: 360 } });
    try {
      await other.addInitScript(() => localStorage.setItem('zorv.v11.postfx', '0'));
      await other.goto(server.url);
      await other.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
      assert.equal(await other.evaluate(() => window.ZORV_POST.enabled), false);
    } finally {
      await other.close();
    }
  });
});
