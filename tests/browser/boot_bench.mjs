// Boot and frame figures of the real page: time from navigation to `ready` and to the title
// menu (loader hidden), and the CPU time of one whole frame (music scene, flames, arena, scene
// submission) on the title menu and in a match, timed in the page around ZORV.render. GPU work
// runs in Chromium's GPU process and is not included. Prints figures; not a test.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/boot_bench.mjs
import { launchBrowser, servePage } from '../support/harness.mjs';

const FRAMES = Number(process.env.FRAMES || 30);

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const loading = document.getElementById('loading');
      new MutationObserver(() => {
        if (loading.hidden && !window.__menuAt) window.__menuAt = performance.now();
      }).observe(loading, { attributes: true });
    });
    const poll = () => {
      if (window.ZORV && window.ZORV.diagnostics().ready && !window.__readyAt) window.__readyAt = performance.now();
      else requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__menuAt, null, { timeout: 90000 });
  const figures = await page.evaluate(async (frames) => {
    ZORV.testing = true;
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const time = async () => {
      const samples = [];
      for (let k = 0; k < frames; k++) {
        await nextFrame();
        const t0 = performance.now();
        ZORV.render(1 / 60);
        samples.push(performance.now() - t0);
      }
      samples.sort((a, b) => a - b);
      return { median: samples[samples.length >> 1], p90: samples[Math.floor(samples.length * 0.9)] };
    };
    const menu = await time();
    ZORV.setStage('giza');
    ZORV.start('local');
    const match = await time();
    return { ready: window.__readyAt, menu: window.__menuAt, frameMenu: menu, frameMatch: match };
  }, FRAMES);
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`boot to ready: ${ms(figures.ready)}; to the title menu: ${ms(figures.menu)}`);
  console.log(`frame CPU, title menu: median ${ms(figures.frameMenu.median)}, p90 ${ms(figures.frameMenu.p90)}`);
  console.log(`frame CPU, Giza match: median ${ms(figures.frameMatch.median)}, p90 ${ms(figures.frameMatch.p90)}`);
} finally {
  await browser.close();
  await server.stop();
}
