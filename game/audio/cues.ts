// Game events turned into short synthesised cues, panned by where they happened; the arenas'
// footsteps and landings, and the Colosseum crowd.
import { clamp, finite, noiseBurst, type BurstShape, type Voicing } from './voices';

/** What the cues need from the sound system. */
export interface CueHost {
  readonly voicing: Voicing | null;
  readonly stage: string | null;
  tone(freq: number, duration?: number, volume?: number, type?: OscillatorType, slide?: number, pan?: number): void;
  hiss(duration?: number, volume?: number, frequency?: number, pan?: number): void;
  /** Runs `play` `ms` later on the same clock, if the context still runs then. */
  later(ms: number, play: () => void): void;
  /** The audio-clock time a cue starts at. */
  now(): number;
  /** A match is on (not the menus). */
  matchOn(): boolean;
  /** The live match (not a replay). */
  liveMatch(): boolean;
}

export interface CueEvent {
  type: string;
  [field: string]: unknown;
}

const PUNCH_KINDS = new Set(['punch', 'rise', 'rush']);
const PUNCH_ANIMS = new Set(['jab', 'cross', 'hook', 'backfist', 'body', 'uppercut', 'palm', 'elbow', 'shoulder']);
const FALLEN = new Set(['down', 'ko', 'stun']);

type Cue = (h: CueHost, e: CueEvent, pan: number) => void;

function moveOf(e: CueEvent): { anim?: string; type?: string; rank?: number } {
  const move = e.move;
  return move && typeof move === 'object' ? (move as { anim?: string; type?: string; rank?: number }) : {};
}

function punchCrack(h: CueHost, e: CueEvent, pan: number): void {
  const kind = String(e.kind ?? '');
  const anim = String(e.anim ?? '');
  if (!PUNCH_KINDS.has(kind) && !PUNCH_ANIMS.has(anim)) return;
  const r = clamp(finite(e.rank, 2), 1, 5);
  h.hiss(0.022, 0.17 + 0.035 * r, 5600, pan);
  h.tone(158 - 12 * r, 0.075 + 0.018 * r, 0.22 + 0.03 * r, 'sine', 46, pan);
  if (e.counter) {
    h.tone(56, 0.3, 0.24, 'sine', 30, pan);
    h.hiss(0.06, 0.16, 2400, pan);
  }
}

export const CUES: Record<string, Cue> = {
  introKnuckle: (h, _e, p) => {
    h.hiss(0.045, 0.12, 2800, p);
    h.tone(185, 0.045, 0.075, 'triangle', 115, p);
    h.later(55, () => {
      h.hiss(0.035, 0.08, 3400, p);
      h.tone(220, 0.035, 0.055, 'triangle', 140, p);
    });
  },
  introNeck: (h, _e, p) => {
    h.hiss(0.055, 0.11, 1900, p);
    h.tone(125, 0.055, 0.085, 'triangle', 78, p);
  },
  attack: (h, e, p) => {
    const move = moveOf(e);
    if (move.anim === 'spin') {
      h.hiss(0.3, 0.105, 760, p);
      h.tone(120, 0.25, 0.035, 'sine', 260, p);
    } else if (move.type === 'kick') {
      h.hiss(0.085, 0.095, 700, p);
    } else {
      h.hiss(0.085, 0.055, 1450, p);
    }
    const r = finite(move.rank, 2);
    if (r >= 2) {
      h.hiss(0.045, 0.045 + 0.009 * r, 1500 + 400 * r);
      h.tone(165 + 24 * r, 0.045, 0.025 + 0.007 * r, 'sine', 110);
    }
  },
  hit: (h, e, p) => {
    const rank = finite(e.rank, 0);
    h.tone(94 + 7 * rank, 0.15, 0.28, 'triangle', 36, p);
    h.hiss(0.12, 0.26, 650 + 195 * rank, p);
    if (e.element === 'fire') h.hiss(0.19, 0.08, 3700, p);
    if (e.element === 'harmony') h.tone(660, 0.19, 0.045, 'sine', 0, p);
    const r = finite(e.rank, 2);
    h.tone(55 + 8 * r, 0.1 + 0.015 * r, 0.09 + 0.025 * r, 'triangle', 32);
    if (r >= 4) h.hiss(0.11, 0.08, 3300);
    punchCrack(h, e, p);
  },
  block: (h, _e, p) => {
    h.tone(230, 0.11, 0.14, 'triangle', 138, p);
    h.hiss(0.09, 0.19, 2250, p);
    h.tone(360, 0.055, 0.065, 'triangle', 210);
  },
  armor: (h, _e, p) => {
    h.tone(160, 0.14, 0.23, 'triangle', 90, p);
    h.hiss(0.12, 0.19, 410, p);
  },
  step: (h, e, p) => {
    if (surfaceOf(h)) surfaceStep(h, p);
    else {
      h.hiss(0.052, 0.06, 510, p);
      h.tone(100, 0.035, 0.027, 'sine', 70, p);
    }
  },
  land: (h, e, p) => {
    h.hiss(0.11, 0.1, 380, p);
    h.tone(80, 0.1, 0.1, 'sine', 38, p);
    const strength = FALLEN.has(String(e.state ?? '')) ? 1.6 : clamp(finite(e.strength, 3) / 5, 0.4, 1);
    surfaceLanding(h, p, strength);
  },
  jump: (h, _e, p) => h.hiss(0.15, 0.085, 930, p),
  dash: (h, _e, p) => {
    h.hiss(0.14, 0.09, 1400, p);
    surfaceStep(h, p);
  },
  sidestep: (h, _e, p) => {
    h.hiss(0.13, 0.07, 830, p);
    surfaceStep(h, p);
  },
  grab: (h, _e, p) => {
    h.hiss(0.16, 0.16, 580, p);
    h.tone(117, 0.13, 0.1, 'triangle', 70, p);
  },
  throwImpact: (h, _e, p) => {
    h.tone(61, 0.35, 0.37, 'sine', 28, p);
    h.hiss(0.28, 0.31, 410, p);
    surfaceLanding(h, p, 2);
  },
  projectile: (h, e, p) => {
    if (e.element === 'fire') {
      h.hiss(0.34, 0.16, 2200, p);
      h.tone(190, 0.32, 0.1, 'sawtooth', 80, p);
    } else if (e.element === 'harmony') {
      for (const k of [1, 1.25, 1.5]) h.tone(420 * k, 0.34, 0.055, 'sine', 0, p);
    } else {
      const being = e.element === 'being';
      h.tone(being ? 110 : 320, 0.3, 0.11, 'sine', being ? 60 : 790, p);
      h.hiss(0.24, 0.07, 1300, p);
    }
  },
  super: (h, _e, p) => {
    for (const k of [1, 1.5, 2]) h.tone(100 * k, 0.7, 0.1, 'triangle', 600 * k, p);
  },
  projectileHit: (h, _e, p) => {
    for (const k of [1, 1.25, 1.5]) h.tone(520 * k, 0.22, 0.06, 'sine', 0, p);
    h.hiss(0.14, 0.2, 1600, p);
    h.tone(110, 0.14, 0.2, 'triangle', 50, p);
  },
  getup: (h, e, p) => {
    h.hiss(0.16, 0.09, 520, p);
    h.tone(96, 0.12, 0.05, 'sine', 60, p);
    if (e.roll || e.tech) surfaceLanding(h, p, 0.7);
  },
  clash: (h, _e, p) => h.hiss(0.22, 0.22, 2000, p),
  tech: (h, _e, p) => h.tone(490, 0.16, 0.14, 'sine', 820, p),
  wallSplat: (h) => {
    h.tone(62, 0.42, 0.34, 'sine', 25);
    h.tone(118, 0.18, 0.16, 'triangle', 25);
    h.hiss(0.3, 0.18, 900);
    h.hiss(0.12, 0.12, 3200);
  },
  groundBounce: (h, _e, p) => {
    h.tone(55, 0.36, 0.3, 'sine', 25);
    h.hiss(0.2, 0.14, 700);
    surfaceLanding(h, p, 2);
  },
  fight: (h) => {
    h.tone(220, 0.4, 0.2, 'triangle', 95);
    h.hiss(0.18, 0.15, 540);
  },
  round: (h) => {
    for (const f of [220, 330, 440]) h.tone(f, 0.6, 0.06);
  },
  ko: (h) => {
    h.tone(78, 0.9, 0.27, 'triangle', 27);
    h.hiss(0.5, 0.13, 500);
    h.tone(52, 0.58, 0.19, 'sine', 28);
    h.later(65, () => h.tone(39, 0.7, 0.13, 'triangle', 24));
  },
  victory: (h) => {
    h.tone(220, 0.8, 0.08);
    h.tone(330, 0.9, 0.07);
    h.tone(440, 1.1, 0.065);
    h.later(110, () => h.tone(660, 0.48, 0.035));
  },
  select: (h, e) => h.tone(390 + 63 * finite(e.character, 0), 0.085, 0.068, 'triangle'),
  ready: (h) => {
    h.tone(660, 0.18, 0.09);
    h.tone(990, 0.24, 0.055);
  },
};
// A broken throw's shove sounds like a block.
CUES.throwBreak = CUES.block;

/** Pan of an event: its world x over 7 m, within ±0.65. */
export const eventPan = (e: CueEvent) => clamp(finite(e.x, 0) / 7, -0.65, 0.65);

// ---------------------------------------------------------------- surfaces

type Layer = (k: number) => BurstShape;
interface Surface {
  step: Layer[];
  landing: Layer[];
  stepTone?: boolean;
  landingTone?: boolean;
  chips?: boolean;
  /** Voices heard from the mirrored side (the cave's far wall). */
  mirrorStep?: Layer[];
  mirrorLanding?: Layer[];
}

const burst = (duration: number, level: number, filter: BiquadFilterType, frequency: number, q: number, attack: number, delay = 0): BurstShape =>
  ({ duration, level, filter, frequency, q, attack, delay });

const SAND: Pick<Surface, 'step' | 'landing'> = {
  step: [() => burst(0.11, 0.07, 'lowpass', 900, 0.5, 0.018), () => burst(0.07, 0.035, 'bandpass', 2600, 0.6, 0.01, 0.03)],
  landing: [(k) => burst(0.24 + 0.1 * k, 0.09 + 0.05 * k, 'lowpass', 520, 0.4, 0.02), (k) => burst(0.18, 0.05 * k, 'bandpass', 2200, 0.5, 0.02, 0.04)],
};

export const SURFACES: Record<string, Surface> = {
  giza: SAND,
  ephesus: {
    step: [() => burst(0.03, 0.07, 'highpass', 2600, 0.7, 0.002), () => burst(0.05, 0.05, 'bandpass', 1150, 2.5, 0.002)],
    landing: [(k) => burst(0.06, 0.11 + 0.04 * k, 'highpass', 2000, 0.7, 0.002), (k) => burst(0.14, 0.08 + 0.04 * k, 'bandpass', 700, 1.6, 0.003)],
    stepTone: true,
    landingTone: true,
    chips: true,
  },
  aegean: {
    step: [() => burst(0.09, 0.045, 'bandpass', 3400, 0.55, 0.012), () => burst(0.05, 0.035, 'lowpass', 380, 0.5, 0.004)],
    landing: [(k) => burst(0.2, 0.06 + 0.03 * k, 'bandpass', 3000, 0.5, 0.015), (k) => burst(0.16, 0.09 + 0.04 * k, 'lowpass', 300, 0.5, 0.006)],
  },
  cave: {
    ...SAND,
    mirrorStep: [() => burst(0.05, 0.018, 'bandpass', 1400, 2, 0.004, 0.11)],
    mirrorLanding: [(k) => burst(0.2, 0.03 * k, 'lowpass', 600, 0.5, 0.01, 0.14)],
  },
};

function surfaceOf(h: CueHost): Surface | null {
  if (!h.matchOn() || !h.stage) return null;
  return SURFACES[h.stage] ?? null;
}

function layers(h: CueHost, list: Layer[] | undefined, k: number, pan: number): void {
  const v = h.voicing;
  if (!v || !list) return;
  for (const layer of list) noiseBurst(v, v.fxBus, h.now(), { ...layer(k), pan });
}

function surfaceStep(h: CueHost, pan: number): void {
  const s = surfaceOf(h);
  if (!s) return;
  guarded(() => {
    layers(h, s.step, 1, pan);
    layers(h, s.mirrorStep, 1, -pan);
    if (s.stepTone) h.tone(1480, 0.018, 0.012, 'sine', 0, pan);
  });
}

function surfaceLanding(h: CueHost, pan: number, k: number): void {
  const s = surfaceOf(h);
  if (!s) return;
  guarded(() => {
    layers(h, s.landing, k, pan);
    layers(h, s.mirrorLanding, k, -pan);
    if (s.landingTone) h.tone(170, 0.09, 0.05 + 0.03 * k, 'triangle', 110, pan);
    if (s.chips && k > 1) {
      for (let i = 0; i < 3; i++) {
        const v = h.voicing!;
        noiseBurst(v, v.fxBus, h.now(), { ...burst(0.025, 0.03, 'highpass', 4200, 1, 0.001, 0.07 + 0.05 * i + Math.random() * 0.03), pan });
      }
    }
  });
}

// ---------------------------------------------------------------- crowd

const ROAR_BANDS: [number, number, number][] = [[520, 0.7, 0.14], [1100, 0.9, 0.09], [2300, 1.2, 0.05]];

/** How hard the Colosseum crowd answers an event (0: not at all). */
export function roarStrength(e: CueEvent): number {
  if (e.type === 'ko') return 1;
  if (e.type === 'super') return 0.6;
  if (e.type === 'hit' && finite(e.rank, 0) >= 4) return 0.45;
  if (e.type === 'throwImpact') return 0.5;
  return 0;
}

export function crowd(h: CueHost, e: CueEvent): void {
  const k = roarStrength(e);
  if (!k || h.stage !== 'colosseum' || !h.liveMatch() || !h.voicing) return;
  const v = h.voicing;
  guarded(() => {
    const start = h.now() + 0.02;
    const d = 1.6 + 1.6 * k;
    for (const [frequency, q, level] of ROAR_BANDS) {
      noiseBurst(v, v.fxBus, start, { duration: d, level: level * k, filter: 'bandpass', frequency, q, attack: 0.35, expRise: true, spread: 1.5 });
    }
  });
}

let guardWarned = false;
/** Runs an optional layer; a failure there is logged once and never reaches the game. */
export function guarded(play: () => void): void {
  try {
    play();
  } catch (err) {
    if (!guardWarned) console.warn('Sound cue failed:', err);
    guardWarned = true;
  }
}
