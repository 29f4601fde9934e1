// Costs of the sound system. Prints figures; not a test.
//   ZORV_PAGE_FILE=dist/game-v0.29.html node tests/browser/sound_bench.mjs
// - offline render time of 30 s of each score (the music's synthesis cost per second of audio);
// - page-thread time in the sequencer per second of live play;
// - the peak number of live audio nodes in a busy Colosseum fight (events driven at a high rate);
// - the announcer clips' share of the page.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, ROOT, servePage } from '../support/harness.mjs';

const server = await servePage();
const browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV && window.ZORV.diagnostics().ready, null, { timeout: 240000 });
  await page.waitForFunction(() => ZORV.sound.state === 'running', null, { timeout: 20000 });

  const scores = await page.evaluate(async () => {
    const out = {};
    for (const score of ['menuTrack', 'selectTrack', 'fightTrack', 'gizaTrack', 'ephesusTrack', 'caveTrack']) {
      const t0 = performance.now();
      await ZORV.sound.render({ score }, 30);
      out[score] = performance.now() - t0;
    }
    return out;
  });
  console.log('offline render of 30 s (ms; CPU ms per second of audio in brackets):');
  for (const [k, ms] of Object.entries(scores)) console.log(`  ${k.padEnd(13)} ${ms.toFixed(0).padStart(6)}  (${(ms / 30).toFixed(1)})`);

  const live = await page.evaluate(async () => {
    ZORV.select(0, 6);
    ZORV.select(1, 4);
    ZORV.setStage('colosseum');
    ZORV.start('local');
    ZORV.skipCinematic();
    const s = ZORV.sound;
    // Live nodes: made by the context, not yet disconnected.
    let alive = 0;
    let peak = 0;
    const ctx = s.ctx;
    for (const name of ['createOscillator', 'createGain', 'createBiquadFilter', 'createBufferSource', 'createStereoPanner']) {
      const make = ctx[name].bind(ctx);
      ctx[name] = (...args) => {
        const node = make(...args);
        alive++;
        peak = Math.max(peak, alive);
        const disconnect = node.disconnect.bind(node);
        let gone = false;
        node.disconnect = (...a) => {
          if (!gone) alive--;
          gone = true;
          return disconnect(...a);
        };
        return node;
      };
    }
    await new Promise((r) => setTimeout(r, 1000));
    const ms0 = s.sequencerMs;
    const t0 = performance.now();
    // A busy fight: steps, dashes, attacks, hits of every rank, blocks, landings, throws and the
    // crowd, about 14 events a second, for 10 s.
    const types = ['step', 'attack', 'hit', 'block', 'step', 'dash', 'hit', 'land', 'throwImpact', 'hit', 'super', 'projectile', 'clash', 'ko'];
    for (let i = 0; i < 140; i++) {
      const type = types[i % types.length];
      s.event({ type, x: (i % 9) - 4, rank: 1 + (i % 5), kind: 'punch', anim: 'jab', counter: i % 7 === 0, element: 'fire', move: { type: 'kick', rank: 3 } });
      await new Promise((r) => setTimeout(r, 70));
    }
    const seconds = (performance.now() - t0) / 1000;
    return { sequencerMsPerSecond: (s.sequencerMs - ms0) / seconds, peakNodes: peak };
  });
  console.log(`sequencer page-thread time: ${live.sequencerMsPerSecond.toFixed(2)} ms per second of play (Colosseum fight score)`);
  console.log(`peak live audio nodes in a busy Colosseum fight: ${live.peakNodes}`);

  const build = process.env.ZORV_BUILD || 'build';
  const { clips } = JSON.parse(readFileSync(join(ROOT, build, 'native/content/announcer.json'), 'utf8'));
  const mp3 = Object.values(clips).reduce((a, b) => a + Buffer.from(b, 'base64').length, 0);
  const b64 = Object.values(clips).reduce((a, b) => a + b.length, 0);
  const clipsGz = gzipSync(Object.values(clips).join('')).length;
  const pageGz = readFileSync(join(ROOT, process.env.ZORV_DIST || 'dist', 'game-v0.29.html.gz')).length;
  console.log(`announcer clips: ${mp3} MP3 bytes, ${b64} Base64 bytes, ~${clipsGz} bytes compressed = ${((100 * clipsGz) / pageGz).toFixed(1)}% of the ${pageGz}-byte compressed page`);
} finally {
  await browser.close();
  await server.stop();
}
