// Boot and frame figures of the real page: time from navigation to `ready` and to the title
// menu (loader hidden), and the CPU time of one whole frame (music scene, flames, arena, scene
// submission) on the title menu and in a match, timed in the page around ZORV.render. GPU work
// runs in Chromium's GPU process and is not included. Also prints when each boot step began
// (the shell's `zorv-boot:` performance marks) and how long it took. Prints figures; not a test.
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
    const marks = performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('zorv-boot:'))
      .map((m) => ({ step: m.name.slice(10), at: m.startTime }));
    const nav = performance.getEntriesByType('navigation')[0];
    return {
      ready: window.__readyAt, menu: window.__menuAt, frameMenu: menu, frameMatch: match, marks,
      html: nav ? nav.responseEnd : 0, dom: nav ? nav.domInteractive : 0,
    };
  }, FRAMES);
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`page received: ${ms(figures.html)}; document parsed (scripts run): ${ms(figures.dom)}`);
  const marks = figures.marks;
  for (let k = 0; k < marks.length; k++) {
    const end = k + 1 < marks.length ? marks[k + 1].at : marks[k].at;
    console.log(`  ${marks[k].step.padEnd(12)} at ${ms(marks[k].at).padStart(10)}  took ${ms(end - marks[k].at)}`);
  }
  console.log(`boot to ready: ${ms(figures.ready)}; to the title menu: ${ms(figures.menu)}`);
  console.log(`frame CPU, title menu: median ${ms(figures.frameMenu.median)}, p90 ${ms(figures.frameMenu.p90)}`);
  console.log(`frame CPU, Giza match: median ${ms(figures.frameMatch.median)}, p90 ${ms(figures.frameMatch.p90)}`);
} finally {
  await browser.close();
  await server.stop();
}
