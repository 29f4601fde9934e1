// CPU cost per drawn frame of posing both fighters and simulating both skirts, in the
// WebAssembly build under Node, at each cloth quality (not a test: prints figures).
//   ZORV_ENGINE_JS=build/wasm/game/engine.js node game/fighter/bench/fighters_wasm_bench.mjs
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ROOT } from '../../../tests/support/harness.mjs';

const require = createRequire(import.meta.url);
const engine = await require(process.env.ZORV_ENGINE_JS || join(ROOT, 'build/wasm/game/engine.js'))();
const LABELS = ['rigged (0)', 'balanced (1)', 'high (2)'];
// CPU time beside the wall clock: on a shared machine the wall clock also counts the time other
// processes held the core.
const FRAMES = 600;
for (const quality of [0, 1, 2]) {
  const runs = [0, 1, 2].map(() => {
    const cpu = process.cpuUsage();
    const wall = engine.fightersBenchFrame(quality, FRAMES);
    const used = process.cpuUsage(cpu);
    return { wall, cpu: (used.user + used.system) / 1000 / (FRAMES + 60) };
  });
  const best = (key) => Math.min(...runs.map((r) => r[key])).toFixed(3);
  console.log(`both fighters, cloth ${LABELS[quality]}: ${best('wall')} ms per frame wall, ${best('cpu')} ms CPU (best of 3 x ${FRAMES} frames)`);
}

// The keyed rig and the ragdoll (game/fighter/bench/pose_cases.h).
const CASES = [
  ['standing', 60, 'whole pose, two standing fighters'],
  ['keyed', 60, 'whole pose, two fighters in keyed moves'],
  ['lying', 60, 'whole pose, two lying fighters, 60 Hz'],
  ['lying', 144, 'whole pose, two lying fighters, 144 Hz'],
  ['getup', 60, 'whole pose, two fighters getting up'],
  ['ragdoll', 60, 'ragdoll step, one fighter, 60 Hz'],
  ['ragdoll', 144, 'ragdoll step, one fighter, 144 Hz'],
  ['keyedBody', 60, 'keyed track + build, one fighter'],
  ['getupFrame', 60, 'get-up routine, one frame'],
];
for (const [name, hz, label] of CASES) {
  const runs = [0, 1, 2].map(() => engine.fightersPoseBench(name, hz, 2000));
  console.log(`${label}: ${(Math.min(...runs) * 1000).toFixed(2)} µs per frame (best of 3 x 2000 frames)`);
}

// The face rig: both faces per drawn frame, and the one-off weight build of each head with
// landmarks (the heads loaded as the page loads them).
{
  const runs = [0, 1, 2].map(() => engine.facesBench(20000));
  console.log(`face update, both fighters: ${(Math.min(...runs) * 1000).toFixed(2)} µs per frame (best of 3 x 20000 frames)`);
  const { readFileSync } = await import('node:fs');
  const { gunzipSync } = await import('node:zlib');
  const content = process.env.ZORV_CONTENT_DIR || join(ROOT, 'build/native/content');
  for (const key of Object.keys(engine.facesLandmarks())) {
    let bytes;
    try {
      bytes = gunzipSync(readFileSync(join(content, `${key}.mesh.gz`)));
    } catch {
      console.log(`face rig build, ${key}: no generated head in ${content}`);
      continue;
    }
    const address = engine._malloc(bytes.length);
    engine.HEAPU8.set(bytes, address);
    const failure = engine.assetsAddMesh(key, address, bytes.length);
    engine._free(address);
    if (failure) {
      console.log(`face rig build, ${key}: ${failure}`);
      continue;
    }
    const ms = Math.min(...[0, 1, 2].map(() => engine.facesBuildBench(key, 5)));
    console.log(`face rig build, ${key}: ${ms.toFixed(2)} ms (best of 3 x 5 builds)`);
  }
}
