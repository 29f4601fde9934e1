// CPU cost of one frame's draw submission: about 300 objects including two skinned 25-bone
// fighters, through the direct path and through post-processing, timed in the page around the
// engine's render call (the GPU work runs in Chromium's GPU process and is not included).
// Prints figures; not a test.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/render_bench.mjs
import { launchBrowser, servePage } from '../support/harness.mjs';

const FRAMES = Number(process.env.FRAMES || 60);
const SCENERY = 270;

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
  const figures = await page.evaluate(async ({ frames, scenery }) => {
    ZORV.testing = true;  // the page's own renderer stays idle
    const canvas = document.createElement('canvas');
    canvas.id = 'bench';
    canvas.style.cssText = 'position:fixed;left:0;top:0;width:640px;height:360px';
    document.body.appendChild(canvas);
    const engine = await createZorvEngine();
    const display = { clientWidth: 640, clientHeight: 360, innerWidth: 640, innerHeight: 360, devicePixelRatio: 1, phonePlaying: false };
    const failure = engine.rendererCreate('#bench', display);
    if (failure) throw new Error(failure);
    const r = engine.pageRenderer();
    r.benchScene(scenery);

    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const summary = (ms) => {
      const s = [...ms].sort((a, b) => a - b);
      const pick = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
      return { mean: ms.reduce((a, b) => a + b, 0) / ms.length, median: pick(0.5), p95: pick(0.95) };
    };
    // One render per display frame, as the game does.
    async function paced(label, setup, call) {
      setup();
      for (let k = 0; k < 10; k++) { call(); await nextFrame(); }
      const ms = [];
      for (let k = 0; k < frames; k++) {
        const t0 = performance.now();
        call();
        ms.push(performance.now() - t0);
        await nextFrame();
      }
      return { label, ...summary(ms), stats: r.stats() };
    }
    const out = {
      drawables: r.objectCount(),
      results: [
        await paced('direct, shadows on', () => { r.postEnabled = false; r.shadows = true; }, () => r.render()),
        await paced('direct, shadows off', () => { r.postEnabled = false; r.shadows = false; }, () => r.render()),
        await paced('post-processed, shadows on', () => { r.postEnabled = true; r.shadows = true; }, () => r.render()),
      ],
      post: r.postStatus(),
    };
    return out;
  }, { frames: FRAMES, scenery: SCENERY });

  console.log(`render submission, ${figures.drawables} drawables (incl. hidden mesh holders), ${FRAMES} frames each, 640x360 canvas`);
  for (const f of figures.results) {
    console.log(`  ${f.label.padEnd(28)} mean ${f.mean.toFixed(3)} ms  median ${f.median.toFixed(3)} ms  p95 ${f.p95.toFixed(3)} ms`
      + `  (objects drawn ${f.stats.objects}, palette uploads ${f.stats.paletteUploads})`);
  }
  console.log(`  post pipeline: hdr ${figures.post.hdr}, samples ${figures.post.samples}, internal ${figures.post.width}x${figures.post.height}, scale ${figures.post.scale}`);
} finally {
  await browser.close();
  await server.stop();
}
