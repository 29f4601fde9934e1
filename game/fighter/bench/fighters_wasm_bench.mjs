// CPU cost per drawn frame of posing both fighters and simulating both skirts, in the
// WebAssembly build under Node, at each cloth quality (not a test: prints figures).
//   ZORV_ENGINE_JS=build/wasm/game/engine.js node game/fighter/bench/fighters_wasm_bench.mjs
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../../../tests/support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
const LABELS = ['rigged (0)', 'balanced (1)', 'high (2)'];
for (const quality of [0, 1, 2]) {
  const runs = [0, 1, 2].map(() => engine.fightersBenchFrame(quality, 600));
  console.log(`both fighters, cloth ${LABELS[quality]}: ${Math.min(...runs).toFixed(3)} ms per frame (best of 3 x 600 frames)`);
}
