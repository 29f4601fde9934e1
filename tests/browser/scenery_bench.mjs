// Figures of the stage scenery in the page, per arena: build time (median of three builds),
// scenery draw calls and triangles, the whole frame's draws and triangles from the fight camera
// (both passes, both fighters), the CPU time of one drawn frame (renderScene, which submits the
// frame without waiting for the GPU) and of the arena's update alone. Prints figures; not a test.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/scenery_bench.mjs  (ARENAS=cave,giza: some)
import { launchBrowser, servePage } from '../support/harness.mjs';

const FRAMES = Number(process.env.FRAMES || 12);
const UPDATES = Number(process.env.UPDATES || 2000);

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  page.on('crash', () => console.error('the page crashed'));
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 240000 });
  console.log(`scenery per arena, 960x540, fight camera, ${FRAMES} frames (frame CPU: renderScene without waiting for the GPU)`);
  console.log('arena        build ms  scenery draws  scenery tris  frame draws  frame tris  frame CPU median / p95 ms  update ms');
  const print = (r) => console.log(`${r.id.padEnd(12)} ${r.buildMs.toFixed(1).padStart(8)}  ${String(r.sceneryDraws).padStart(13)}  ${String(r.sceneryTriangles).padStart(12)}`
    + `  ${String(r.frameDraws).padStart(11)}  ${String(r.frameTriangles).padStart(10)}  ${r.frameMedian.toFixed(2).padStart(13)} / ${r.frameP95.toFixed(2).padEnd(10)}`
    + `  ${r.updateMs.toFixed(4)}`);
  for (const id of (process.env.ARENAS || 'aegean,giza,ephesus,cave,alexandria,colosseum').split(',')) {
    print(await page.evaluate(async ({ id, frames, updates }) => {
      ZORV.testing = true;  // the page's own loop stays idle; frames are drawn here
      ZORV.setStage(id);
      ZORV.start('local');
      const r = ZORV.renderer;
      const builds = [];
      for (let k = 0; k < 3; k++) {
        r.clearObjects();
        const t0 = performance.now();
        window.ZORV_ARENA.buildWalls(r, id);
        builds.push(performance.now() - t0);
      }
      builds.sort((a, b) => a - b);
      window.ZORV_FIGHTERS.look([0, 1.486, 6.75], [0, 1.1, 0]);
      const pieces = window.ZORV_ARENA.pieces();
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      for (let k = 0; k < 3; k++) { ZORV.render(1 / 60); await nextFrame(); }
      const ms = [];
      for (let k = 0; k < frames; k++) {
        const t0 = performance.now();
        ZORV.render(1 / 60);
        ms.push(performance.now() - t0);
        await nextFrame();
      }
      const stats = r.stats();
      ms.sort((a, b) => a - b);
      const arena = ZORV.arena;
      const t1 = performance.now();
      for (let k = 0; k < updates; k++) arena.update(1 / 60, 1 / 60);
      const update = (performance.now() - t1) / updates;
      return {
        id,
        buildMs: builds[1],
        sceneryDraws: pieces.length,
        sceneryTriangles: pieces.reduce((a, p) => a + p.triangles, 0),
        frameDraws: stats.objects,
        frameTriangles: stats.triangles,
        frameMedian: ms[Math.floor(ms.length / 2)],
        frameP95: ms[Math.min(ms.length - 1, Math.floor(ms.length * 0.95))],
        updateMs: update,
      };
    }, { id, frames: FRAMES, updates: UPDATES }));
  }
} finally {
  await browser.close();
  await server.stop();
}
