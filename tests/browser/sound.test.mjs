// Sound, music and the announcer on the real page: cues and instruments rendered offline through
// the live code, the score tables, the live sequencer's answers to scenes, focus and settings,
// and the announcer's calls. One booted page; audio may start without a gesture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { launchBrowser, outputPath, servePage, sleep, unlockRoster } from '../support/harness.mjs';
import { installSoundLab } from '../support/sound_lab.mjs';

let server;
let browser;
let page;
const errors = [];

before(async () => {
  server = await servePage();
  browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
  page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  page.on('pageerror', (e) => errors.push(e));
  await page.addInitScript(() => localStorage.clear());
  await unlockRoster(page);
  await page.addInitScript(installSoundLab);
  await page.goto(server.url);
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && ZORV.diagnostics().ready), null, { timeout: 240000 });
  assert.equal(await page.evaluate(() => window.ZORV_ERROR ?? null), null);
  await page.waitForFunction(() => ZORV.sound.state === 'running', null, { timeout: 20000 });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Renders `what` offline in the page and measures it. */
const measure = (what, seconds, levels = {}) => page.evaluate(async ([what, seconds, levels]) => {
  const s = ZORV.sound;
  const saved = { muted: s.muted, focused: s.focused, stage: s.stage };
  Object.assign(s, levels);
  try {
    return __soundLab.stats(await s.render(what, seconds));
  } finally {
    Object.assign(s, saved);
  }
}, [what, seconds, levels]);

const saveWav = async (name, what, seconds) => {
  const b64 = await page.evaluate(async ([what, seconds]) => __soundLab.wav(await ZORV.sound.render(what, seconds)), [what, seconds]);
  writeFileSync(outputPath(name), Buffer.from(b64, 'base64'));
};

describe('cues rendered offline', () => {
  test('each cue: tail, level and character', async () => {
    const punch = { type: 'hit', rank: 3, x: 0, kind: 'punch', anim: 'jab' };
    // [name, event, {tail: [lo, hi] s, centroid: [lo, hi] Hz}]
    const cases = [
      ['select 5', { type: 'select', character: 5 }, { tail: [0.06, 0.12], centroid: [600, 820] }],
      ['ko (longest part 65 ms late)', { type: 'ko' }, { tail: [0.6, 0.95] }],
      ['victory (110 ms part)', { type: 'victory' }, { tail: [0.95, 1.25] }],
      ['introKnuckle (55 ms part)', { type: 'introKnuckle', x: 0 }, { tail: [0.06, 0.13] }],
      ['punch hit', punch, { tail: [0.12, 0.3] }],
      ['block', { type: 'block', x: 0 }, { tail: [0.07, 0.16] }],
      ['throw break sounds as a block', { type: 'throwBreak', x: 0 }, { tail: [0.07, 0.16] }],
    ];
    for (const [name, event, want] of cases) {
      const m = await measure({ events: [{ at: 0, event }] }, 1.6);
      assert.ok(m.peak > 0.005 && m.peak < 1, `${name}: peak ${m.peak}`);
      assert.ok(m.tail >= want.tail[0] && m.tail <= want.tail[1], `${name}: tail ${m.tail}`);
      if (want.centroid) assert.ok(m.centroid >= want.centroid[0] && m.centroid <= want.centroid[1], `${name}: centroid ${m.centroid}`);
    }
  });

  test('a punch cracks above 4 kHz where a kick attack does not; x = 7 pans right', async () => {
    const crack = await measure({ events: [{ at: 0, event: { type: 'hit', rank: 3, kind: 'punch', anim: 'cross' } }] }, 0.5);
    const plain = await measure({ events: [{ at: 0, event: { type: 'hit', rank: 3, kind: 'kick', anim: 'roundhouse' } }] }, 0.5);
    const kick = await measure({ events: [{ at: 0, event: { type: 'attack', move: { type: 'kick', anim: 'front', rank: 1 } } }] }, 0.5);
    // Energy above 4 kHz.
    assert.ok(crack.high > 1.3 * plain.high, `punch ${crack.high} vs plain hit ${plain.high}`);
    assert.ok(crack.high > 10 * kick.high, `punch ${crack.high} vs kick attack ${kick.high}`);
    const right = await measure({ events: [{ at: 0, event: { type: 'jump', x: 7 } }] }, 0.4);
    const centre = await measure({ events: [{ at: 0, event: { type: 'jump', x: 0 } }] }, 0.4);
    assert.ok(right.right > 3 * right.left, `x=7: L ${right.left} R ${right.right}`);
    assert.ok(Math.abs(centre.right / centre.left - 1) < 0.05, `x=0: L ${centre.left} R ${centre.right}`);
  });

  test('silence: events without a cue, and any cue while muted or unfocused', async () => {
    const cases = [
      [{ type: 'empty', fighter: 0 }, {}],
      [{ type: 'match', winner: 0 }, {}],
      [{ type: 'signature', kind: 'fireFist' }, {}],
      [{ type: 'hit', rank: 4 }, { muted: true }],
      [{ type: 'ko' }, { focused: false }],
    ];
    for (const [event, levels] of cases) {
      const m = await measure({ events: [{ at: 0, event }] }, 0.5, levels);
      assert.equal(m.peak, 0, `${event.type} ${JSON.stringify(levels)}`);
    }
  });

  test('a sequence of cues and a few seconds of each score, written for listening', async () => {
    const events = ['round', 'fight', 'step', 'dash', 'attack', 'hit', 'block', 'grab', 'throwImpact', 'land', 'projectile', 'super', 'ko', 'victory']
      .map((type, i) => ({ at: 0.35 * i, event: { type, x: (i % 5) - 2, rank: 3, kind: 'punch', element: 'fire', move: { type: 'punch', rank: 3 } } }));
    await saveWav('sound-cues.wav', { events }, 6);
    for (const score of ['menuTrack', 'selectTrack', 'fightTrack', 'gizaTrack', 'ephesusTrack', 'caveTrack']) {
      await saveWav(`sound-${score}.wav`, { score, startBeat: 16 * 8 }, 8);
    }
  });
});

describe('fighter cues', () => {
  test('the water sphere sounds each part once as its attack clock passes it; parry and emanation ring', async () => {
    const seen = await page.evaluate(async () => {
      const sources = [];
      const buffer = await ZORV.sound.render({
        play: (t) => {
          for (const kind of ['createOscillator', 'createBufferSource']) {
            const make = t.ctx[kind].bind(t.ctx);
            t.ctx[kind] = () => { sources[sources.length - 1]++; return make(); };
          }
          const sphere = { key: 'special', type: 'watersphere', anim: 'palm', start: 30 };
          const view = { char: 0, attackSerial: 1, attackFrame: 0, attack: () => sphere };
          // Frames 0, 1 (rush), 27 and 28 (submerged at start − 2), 40, 64 (splash at start + 34), 64 again.
          for (const frame of [0, 1, 27, 28, 40, 64, 64]) {
            view.attackFrame = frame;
            sources.push(0);
            t.afterStep([view]);
          }
        },
      }, 2);
      const ring = __soundLab.stats(await ZORV.sound.render({ events: [{ at: 0, event: { type: 'parry', x: 0 } }] }, 1));
      const emanation = __soundLab.stats(await ZORV.sound.render({ events: [{ at: 0, event: { type: 'projectile', signature: 'emanation', element: 'being' } }] }, 2));
      return { sources, peak: __soundLab.stats(buffer).peak, ring, emanation };
    });
    // rush: noise + sine; submerged: noise + LFO + bubbles; splash: noise + sine + 14 bubbles.
    const [f0, rush, f27, submerged, f40, splash, again] = seen.sources;
    assert.deepEqual([f0, f27, f40, again], [0, 0, 0, 0]);
    assert.equal(rush, 2);
    assert.ok(submerged >= 2 + 10, `submerged ${submerged}`);
    assert.equal(splash, 16);
    assert.ok(seen.peak > 0.01);
    assert.ok(seen.ring.tail > 0.35 && seen.ring.tail < 0.5, `parry ring ${seen.ring.tail}`);
    // Plotinus' four tones (1.1 s, the last 0.16 s late) over the being projectile's own cue.
    assert.ok(seen.emanation.tail > 1.0 && seen.emanation.tail < 1.35, `emanation ${seen.emanation.tail}`);
  });
});

describe('instruments', () => {
  test('the kick glides down, the pad is three detuned sawtooths per note, the bell rings at f, 2.76 f, 5.4 f', async () => {
    const seen = await page.evaluate(async () => {
      const s = ZORV.sound;
      const kick = await s.render({ play: (t) => t.kick(0, 0.5) }, 0.3);
      // The pad's oscillators as the offline context makes them.
      const made = [];
      await s.render({
        play: (t) => {
          const create = t.ctx.createOscillator.bind(t.ctx);
          t.ctx.createOscillator = () => {
            const o = create();
            made.push(o);
            return o;
          };
          t.pad([57], 0, 0.5);
        },
      }, 0.6);
      const bell = await s.render({ play: (t) => t.bell(69, 0, 0.1) }, 0.4);
      return {
        early: __soundLab.pitch(kick, 0.005, 0.03),
        late: __soundLab.pitch(kick, 0.15, 0.22),
        pad: made.map((o) => [o.type, Math.round(o.detune.value)]),
        bell: __soundLab.peaks(bell, 3, 100),
      };
    });
    assert.ok(seen.early > 2 * seen.late && seen.late > 30, `kick ${seen.early} → ${seen.late} Hz`);
    assert.deepEqual(seen.pad, [['sawtooth', -9], ['sawtooth', 0], ['sawtooth', 9]]);
    const f = 440;
    [f, 2.76 * f, 5.4 * f].forEach((want, i) => assert.ok(Math.abs(seen.bell[i] - want) < 12, `bell partial ${i}: ${seen.bell}`));
  });
});

describe('scores', () => {
  test('the rule tables: lengths, intro, danger, breakdown and the sparse menu', async () => {
    const seen = await page.evaluate(() => {
      const s = ZORV.sound;
      const kinds = (name, flags, from = 0, to = s.scores[name].length) => {
        const out = {};
        for (let b = from; b < to; b++) for (const n of s.notesAt(name, b, flags)) out[n.i] = (out[n.i] ?? 0) + 1;
        return out;
      };
      const fightLyreOdd = [];
      for (let b = 0; b < 64; b++) {
        const withDanger = s.notesAt('fightTrack', b, { danger: true }).some((n) => n.i === 'lyre');
        const without = s.notesAt('fightTrack', b, {}).some((n) => n.i === 'lyre');
        fightLyreOdd.push([b % 2, withDanger, without]);
      }
      const thin = (flags) => {
        const k = kinds('fightTrack', flags, 256, 384);
        return (k.kick ?? 0) + (k.snare ?? 0) + (k.hat ?? 0) + (k.bass ?? 0);
      };
      const riff = kinds('fightTrack', {}, 0, 128);
      return {
        lengths: Object.fromEntries(Object.entries(s.scores).map(([k, v]) => [k, v.length])),
        intro: Object.fromEntries(['fightTrack', 'gizaTrack', 'ephesusTrack', 'caveTrack'].map((k) => [k, Object.keys(kinds(k, { intro: true })).sort()])),
        fightLyreOdd,
        breakdown: thin({}),
        breakdownInDanger: thin({ danger: true }),
        riff: (riff.kick ?? 0) + (riff.snare ?? 0) + (riff.hat ?? 0) + (riff.bass ?? 0),
        sparse: kinds('menuTrack', { sparse: true }),
        sparseLyreOffGrid: [...Array(512).keys()].some((b) => b % 4 && s.notesAt('menuTrack', b, { sparse: true }).length),
      };
    });
    assert.deepEqual(seen.lengths, { menuTrack: 512, selectTrack: 1024, fightTrack: 512, gizaTrack: 512, ephesusTrack: 512, caveTrack: 512 });
    assert.deepEqual(seen.intro, {
      fightTrack: ['kick', 'pad', 'snare'], gizaTrack: ['doum', 'snare'], ephesusTrack: ['snare'], caveTrack: ['bass', 'doum'],
    });
    for (const [odd, withDanger, without] of seen.fightLyreOdd) {
      assert.equal(withDanger, odd === 1);
      assert.equal(without, false);
    }
    assert.ok(seen.breakdown < 0.5 * seen.riff, `breakdown ${seen.breakdown} vs riff ${seen.riff}`);
    assert.ok(seen.breakdownInDanger > seen.riff, `danger keeps the breakdown full: ${seen.breakdownInDanger}`);
    assert.deepEqual(Object.keys(seen.sparse).sort(), ['lyre', 'pad']);
    assert.equal(seen.sparseLyreOffGrid, false);
  });

  // Where each rendered voice starts, as the offline context is told: every one on the grid.
  test('rendered bars start their voices on the sixteenth grid of each tempo', async () => {
    for (const [score, tempo] of [['menuTrack', 72], ['selectTrack', 106], ['fightTrack', 140], ['gizaTrack', 128], ['ephesusTrack', 124], ['caveTrack', 96]]) {
      const starts = await page.evaluate(async (score) => {
        const times = [];
        await ZORV.sound.render({
          play: (t) => {
            for (const kind of ['createOscillator', 'createBufferSource']) {
              const make = t.ctx[kind].bind(t.ctx);
              t.ctx[kind] = () => {
                const node = make();
                const start = node.start.bind(node);
                node.start = (when, ...rest) => { times.push(when); return start(when, ...rest); };
                return node;
              };
            }
            t.playScore(score, 4);
          },
        }, 4);
        return times;
      }, score);
      const step = 60 / tempo / 4;
      assert.ok(starts.length > 20, `${score}: ${starts.length} voices`);
      for (const t of starts) {
        const phase = (t - 0.05) / step;
        assert.ok(Math.abs(phase - Math.round(phase)) * step < 1e-6, `${score}: a voice starts ${t.toFixed(4)} s, off the grid`);
      }
    }
  });
});

describe('live music', () => {
  /** beat and nextNote sampled twice, 400 ms apart: the tempo the sequencer keeps. */
  const liveTempo = () => page.evaluate(async () => {
    const s = ZORV.sound;
    await new Promise((r) => setTimeout(r, 500));
    const a = [s.beat, s.nextNote];
    await new Promise((r) => setTimeout(r, 400));
    const b = [s.beat, s.nextNote];
    return 60 / 4 / ((b[1] - a[1]) / (b[0] - a[0]));
  });

  // The frame loop hands the scene over every drawn frame, but a software-rendered frame takes
  // far too long here: the loop is held (`testing`) and the scenes are handed over directly.
  test('the pause scene keeps the fight score at 0.17; intro → fight restarts it; each arena its tempo', async () => {
    await page.evaluate(() => {
      ZORV.testing = true;
      ZORV.select(0, 6);
      ZORV.select(1, 4);
      ZORV.setStage('giza');
      ZORV.start('local');
      ZORV.sound.setScene('intro', false);
    });
    await page.waitForFunction(() => ZORV.sound.beat > 8);
    assert.equal(Math.round(await liveTempo()), 128);
    const restart = await page.evaluate(() => {
      ZORV.sound.setScene('fight', false);
      return [ZORV.sound.beat, ZORV.sound.lastMusical];
    });
    assert.deepEqual(restart, [0, 'fight']);
    await sleep(600);
    const levels = await page.evaluate(async () => {
      const s = ZORV.sound;
      const before = s.beat;
      s.setScene('pause', false);
      await new Promise((r) => setTimeout(r, 300));
      const paused = { musical: s.musicalOf(s.scene), gain: s.musicBus.gain.value, beat: s.beat, before };
      s.setScene('fight', false);
      await new Promise((r) => setTimeout(r, 300));
      return { ...paused, after: s.musicBus.gain.value, target: s.musicVolume };
    });
    assert.equal(levels.musical, 'fight');
    assert.ok(Math.abs(levels.gain - 0.17 * levels.target) < 0.01, `paused music ${levels.gain}`);
    assert.ok(levels.beat > levels.before, 'no restart under the pause menu');
    assert.ok(Math.abs(levels.after - levels.target) < 0.01, `resumed music ${levels.after}`);
    for (const stage of ['aegean', 'alexandria', 'colosseum']) {
      await page.evaluate((id) => ZORV.sound.setStage(id), stage);
      assert.equal(Math.round(await liveTempo()), 140, stage);
    }
  });

  test('danger takes effect from the next sixteenth scheduled', async () => {
    const seen = await page.evaluate(async () => {
      const s = ZORV.sound;
      s.setStage('aegean');
      s.setScene('fight', false);
      await new Promise((r) => setTimeout(r, 200));
      // Oscillators per scheduled sixteenth, before and after danger.
      let made = 0;
      const create = s.ctx.createOscillator.bind(s.ctx);
      s.ctx.createOscillator = () => { made++; return create(); };
      const rate = async () => {
        made = 0;
        const b0 = s.beat;
        await new Promise((r) => setTimeout(r, 800));
        return made / Math.max(1, s.beat - b0);
      };
      try {
        const calm = await rate();
        s.setScene('fight', true);
        const urgent = await rate();
        return { calm, urgent };
      } finally {
        delete s.ctx.createOscillator;
        s.setScene('fight', false);
      }
    });
    assert.ok(seen.urgent > seen.calm + 1, `oscillators per sixteenth ${seen.calm} → ${seen.urgent}`);
  });

  test('an unfocused window is silent, holds the sequencer and returns without a burst', async () => {
    const seen = await page.evaluate(async () => {
      const s = ZORV.sound;
      window.dispatchEvent(new Event('blur'));
      await new Promise((r) => setTimeout(r, 300));
      let made = 0;
      const create = s.ctx.createOscillator.bind(s.ctx);
      s.ctx.createOscillator = () => { made++; return create(); };
      s.event({ type: 'ko' });
      const beatAway = s.beat;
      await new Promise((r) => setTimeout(r, 400));
      // One tick now, so that the hold is read whatever the page thread was doing.
      s.tick();
      const away = { master: s.master.gain.value, made, beats: s.beat - beatAway, lead: s.nextNote - s.ctx.currentTime };
      delete s.ctx.createOscillator;
      window.dispatchEvent(new Event('focus'));
      const beatBack = s.beat;
      await new Promise((r) => setTimeout(r, 60));
      return { away, burst: s.beat - beatBack, master: s.master.gain.value, volume: s.volume };
    });
    assert.equal(seen.away.master, 0);
    assert.equal(seen.away.made, 0);
    assert.equal(seen.away.beats, 0);
    assert.ok(seen.away.lead > 0 && seen.away.lead <= 0.1, `held ${seen.away.lead} s ahead`);
    assert.ok(seen.burst <= 7, `${seen.burst} sixteenths on return`);
  });

  test('a step on Ephesus is marble only, on Alexandria plain; a throwing cue spares the rest', async () => {
    const filtersOf = (stage) => page.evaluate(async (stage) => {
      const s = ZORV.sound;
      s.setStage(stage);
      const made = [];
      const create = s.ctx.createBiquadFilter.bind(s.ctx);
      s.ctx.createBiquadFilter = () => { const f = create(); made.push(f); return f; };
      try {
        s.event({ type: 'step', x: 0, fighter: 0 });
      } finally {
        delete s.ctx.createBiquadFilter;
      }
      // Scheduled frequencies show once the audio clock has passed their start.
      await new Promise((r) => setTimeout(r, 80));
      return made.map((f) => `${f.type} ${Math.round(f.frequency.value)}`).sort();
    }, stage);
    assert.deepEqual(await filtersOf('ephesus'), ['bandpass 1150', 'highpass 2600']);
    assert.deepEqual(await filtersOf('alexandria'), ['bandpass 510']);
    const rounds = await page.evaluate(() => {
      const s = ZORV.sound;
      const B = window.ZORV_BANNER;
      const count = () => [...B.history, B.current, ...B.waiting].filter((c) => c && c.big === 'ROUND I').length;
      const before = count();
      s.tone = () => { throw new Error('broken cue'); };
      // Without the introduction the round call is shown at once (dialogue would hold it).
      const cinematics = ZORV.game.cinematics;
      ZORV.game.cinematics = false;
      try {
        ZORV.start('local');
        return { before, after: count() };
      } finally {
        delete s.tone;
        ZORV.game.cinematics = cinematics;
      }
    });
    assert.ok(rounds.after > rounds.before, `ROUND I cards ${rounds.before} → ${rounds.after}`);
  });

  test('the settings controls reach the three bus gains', async () => {
    const gains = await page.evaluate(async () => {
      ZORV.menu();
      ZORV.sound.setScene('menu', false);
      ZORV_MODALS.open('settings');
      const click = (id) => document.getElementById(id).click();
      const slide = (id, v) => {
        const el = document.getElementById(id);
        el.value = String(v);
        el.dispatchEvent(new Event('input'));
      };
      const s = ZORV.sound;
      // The browser stops computing the gain of a bus nothing plays into; a silent source
      // keeps the effects bus live so that its level can be read.
      const keep = s.ctx.createConstantSource();
      keep.offset.value = 0;
      keep.connect(s.fxBus);
      keep.start();
      const read = async () => {
        await new Promise((r) => setTimeout(r, 200));
        return [s.master.gain.value, s.musicBus.gain.value, s.fxBus.gain.value].map((v) => Math.round(v * 1000) / 1000);
      };
      click('volume-down');
      slide('music-level', 20);
      slide('sfx-level', 35);
      const levels = await read();
      click('music-button');
      const musicOff = await read();
      click('sound-button');
      const muted = await read();
      click('sound-button');
      click('music-button');
      keep.stop();
      keep.disconnect();
      ZORV_MODALS.close();
      return { levels, musicOff, muted };
    });
    assert.deepEqual(gains.levels, [0.3, 0.2, 0.35]);
    assert.deepEqual(gains.musicOff, [0.3, 0, 0.35]);
    assert.equal(gains.muted[0], 0);
  });
});

describe('announcer', () => {
  const played = () => page.evaluate(() => ZORV_ANNOUNCER.announcer.played.slice());

  test('fast browsing calls only the last name; fate, then the name 1.25 s later unless moved', async () => {
    await page.evaluate(() => {
      ZORV.characterSelect('cpu');
      ZORV_ANNOUNCER.announcer.played.length = 0;
      for (const c of [0, 1, 2, 3, 5]) ZORV.chooseFighter(0, c);
    });
    await sleep(500);
    assert.deepEqual(await played(), ['socrates']);
    const fate = async (char, moveAfterMs) => {
      await page.evaluate((char) => {
        ZORV_ANNOUNCER.announcer.played.length = 0;
        ZORV_ANNOUNCER.announcer.randomPick();
        ZORV.chooseFighter(0, char);
      }, char);
      if (moveAfterMs !== null) {
        await sleep(moveAfterMs);
        await page.evaluate(() => ZORV.chooseFighter(0, 11));
      }
      await sleep(1600);
      return played();
    };
    assert.deepEqual(await fate(7, null), ['fate', 'epicurus']);
    assert.deepEqual(await fate(8, 500), ['fate', 'thoth']);
  });

  test('muted: no call and no duck; a second duck returns to the first base', async () => {
    const muted = await page.evaluate(async () => {
      const s = ZORV.sound;
      ZORV_ANNOUNCER.announcer.played.length = 0;
      await new Promise((r) => setTimeout(r, 2600));
      s.muted = true;
      const before = s.musicBus.gain.value;
      ZORV_ANNOUNCER.play('thales');
      await new Promise((r) => setTimeout(r, 400));
      s.muted = false;
      return { played: ZORV_ANNOUNCER.announcer.played.slice(), before, after: s.musicBus.gain.value, base: ZORV_ANNOUNCER.announcer.duckingFrom };
    });
    assert.deepEqual(muted.played, []);
    assert.equal(muted.after, muted.before);
    assert.equal(muted.base, null);
    const ducks = await page.evaluate(async () => {
      const s = ZORV.sound;
      const a = ZORV_ANNOUNCER.announcer;
      const target = s.musicTarget;
      ZORV_ANNOUNCER.play('plato');
      await new Promise((r) => setTimeout(r, 300));
      const low = s.musicBus.gain.value;
      ZORV_ANNOUNCER.play('thoth');
      await new Promise((r) => setTimeout(r, 200));
      const base = a.duckingFrom;
      await new Promise((r) => setTimeout(r, 2600));
      return { target, low, base, back: s.musicBus.gain.value, forgotten: a.duckingFrom };
    });
    assert.ok(ducks.low < 0.5 * ducks.target, `ducked to ${ducks.low} of ${ducks.target}`);
    assert.equal(ducks.base, ducks.target);
    assert.ok(Math.abs(ducks.back - ducks.target) < 0.005, `back to ${ducks.back}`);
    assert.equal(ducks.forgotten, null);
  });

  test('a clip that fails to decode never plays and is decoded once; arena calls', async () => {
    const seen = await page.evaluate(async () => {
      const a = ZORV_ANNOUNCER.announcer;
      a.played.length = 0;
      ZORV_ANNOUNCER.add('broken', btoa('not an mp3 at all'));
      const before = a.decodes;
      ZORV_ANNOUNCER.play('broken');
      await new Promise((r) => setTimeout(r, 300));
      ZORV_ANNOUNCER.play('broken');
      await new Promise((r) => setTimeout(r, 300));
      const broken = { decodes: a.decodes - before, played: a.played.slice() };
      ZORV_STAGESELECT.open();
      await new Promise((r) => setTimeout(r, 400));
      ZORV_STAGESELECT.select(1);
      ZORV_STAGESELECT.select(2);
      return { broken, list: ZORV_STAGESELECT.LIST };
    });
    // The preview builds the arena on the page thread, so the call may come late.
    await page.waitForFunction(() => ZORV_ANNOUNCER.announcer.played.length >= 2, null, { timeout: 30000 });
    await sleep(300);
    seen.arena = await page.evaluate(() => {
      ZORV_STAGESELECT.close(true);
      return ZORV_ANNOUNCER.announcer.played.slice();
    });
    assert.deepEqual(seen.broken, { decodes: 1, played: [] });
    assert.deepEqual(seen.arena, ['st_choose', `st_${seen.list[2]}`]);
    assert.deepEqual(errors, []);
  });
});
