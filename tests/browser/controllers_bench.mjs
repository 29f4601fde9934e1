// Prints the cost of one translated controller query with two raw pads (a PlayStation USB
// adapter through its profile with a hat, and a pad through a recorded layout) and of one touch
// merge, in headless Chromium on the real page.  node tests/browser/controllers_bench.mjs
import { execSync } from 'node:child_process';
import { launchBrowser, servePage } from '../support/harness.mjs';

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  await page.addInitScript(() => {
    const pad = (index, id, axes) => ({
      index, id, mapping: '', connected: true, timestamp: 1, axes,
      buttons: Array.from({ length: 16 }, (_, k) => ({ pressed: k === 2, touched: k === 2, value: k === 2 ? 1 : 0 })),
    });
    const pads = [pad(0, 'Twin USB Joystick (Vendor: 0810 Product: 0001)', [0.1, -0.2, 0, 0, 0, 0.3, 0, 0, 0, -0.43]),
      pad(1, 'Recorded Pad', [0.5, 0, 0, 0])];
    navigator.getGamepads = () => pads;
    const layout = { name: 'Custom layout', family: 'xb', buttons: [{ b: 1 }, { b: 2 }, { a: 0, s: 1 }, { hat: 'up' }, ...Array(13).fill({ b: 5 })], axes: [{ a: 0 }, { a: 1, inv: true }, null, null] };
    localStorage.setItem('zorv-padlayout:Recorded Pad', JSON.stringify(layout));
  });
  await page.goto(server.url, { timeout: 300000 });
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready && window.ZORV.input, null, { timeout: 240000 });
  const figures = await page.evaluate(() => {
    const time = (n, fn) => {
      for (let i = 0; i < 2000; i++) fn();
      const t0 = performance.now();
      for (let i = 0; i < n; i++) fn();
      return ((performance.now() - t0) * 1000) / n;
    };
    const query = time(200000, () => navigator.getGamepads());
    const raw = time(200000, () => window.__zorvPads.raw());
    const touch = ZORV.input.touch;
    document.body.classList.add('playing');
    const rec = { x: 0, y: 0, z: 0, actions: [], jump: false, guard: false, blockAll: false };
    const merge = time(500000, () => { rec.actions = []; touch.merge(rec); });
    document.body.classList.remove('playing');
    return { query, raw, merge, check: navigator.getGamepads().map((p) => p.layout) };
  });
  const load = execSync('uptime').toString().trim();
  console.log(`translated query, two raw pads (profile + hat, recorded layout): ${figures.query.toFixed(2)} µs`);
  console.log(`raw list only (the browser's query through the layer):           ${figures.raw.toFixed(2)} µs`);
  console.log(`touch merge into one record:                                      ${figures.merge.toFixed(3)} µs`);
  console.log(`layouts in use: ${figures.check.join(', ')}`);
  console.log(`load: ${load}`);
} finally {
  await browser.close();
  await server.stop();
}
