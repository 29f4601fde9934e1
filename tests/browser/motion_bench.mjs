// CPU time of one fight frame (steps due plus the drawn frame, in-between values included) at a
// 144 Hz cadence next to the same at 60 Hz, timed on the page's thread around ZORV.step and
// ZORV.render (the GPU process's work is not included). Prints figures; not a test.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/motion_bench.mjs
import { launchBrowser, servePage } from '../support/harness.mjs';

const FRAMES = Number(process.env.FRAMES || 240);

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 180000 });
  const figures = await page.evaluate(async (frames) => {
    ZORV.testing = true;
    ZORV.setQuality(false);
    ZORV.select(0, 0);
    ZORV.select(1, 4);
    ZORV.start('local');
    ZORV.skipCinematic();
    for (let k = 0; k < 900 && ZORV.game.phase !== 'fight'; k++) ZORV.step(1);
    const saved = ZORV.saveState();
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const walk = (k) => [{ x: (k >> 6) & 1 ? 1 : -1 }, { x: (k >> 5) & 1 ? -1 : 1 }];
    const summary = (ms) => {
      const s = [...ms].sort((a, b) => a - b);
      return { mean: ms.reduce((a, b) => a + b, 0) / ms.length, median: s[s.length >> 1], p95: s[Math.floor(0.95 * s.length)] };
    };
    async function cadence(hz) {
      ZORV.adoptState(saved);
      let loop = 0, steps = 0;
      const ms = [];
      for (let k = 0; k < frames + 20; k++) {
        const t0 = performance.now();
        loop += 1 / hz;
        while (loop >= 1 / 60) {
          loop -= 1 / 60;
          ZORV.step(1, walk(steps++));
        }
        ZORV.render(1 / hz);
        if (k >= 20) ms.push(performance.now() - t0);
        await nextFrame();
      }
      return summary(ms);
    }
    return { at60: await cadence(60), at144: await cadence(144) };
  }, FRAMES);
  const line = (label, f) => console.log(`  ${label.padEnd(10)} mean ${f.mean.toFixed(3)} ms  median ${f.median.toFixed(3)} ms  p95 ${f.p95.toFixed(3)} ms`);
  console.log(`one fight frame (steps due + drawn frame), ${FRAMES} frames each, 640x360, low quality`);
  line('60 Hz', figures.at60);
  line('144 Hz', figures.at144);
} finally {
  await browser.close();
  await server.stop();
}
