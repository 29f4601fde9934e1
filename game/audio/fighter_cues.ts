// Sounds of the fighters' signature moves. They watch the displayed game after every step (the
// attack frame crossing a mark) or answer its events; each is guarded.
import { guarded } from './cues';
import { noiseBurst, plainTone, type Voicing } from './voices';

/** What the cues read of a fighter after a step. */
export interface FighterView {
  char: number;
  attackSerial: number;
  attackFrame: number;
  /** The move in progress; read only when a new attack begins. */
  attack(): MoveView | null;
}

export interface MoveView {
  key: string;
  type: string;
  anim: string;
  start: number;
  glyph?: boolean;
  parry?: number[];
}

export interface FighterCueHost {
  readonly voicing: Voicing | null;
  /** The context runs and sound is not muted. */
  fighterCuesOn(): boolean;
  /** A knockout replay is showing. */
  replaying(): boolean;
  now(): number;
}

const PLOTINUS = 8;
const JULIAN = 9;
const MARCUS = 10;
const THOTH = 11;

/** A sound at an attack frame, played once per attack. */
interface Mark {
  frame: number;
  play: (h: FighterCueHost, v: Voicing, at: number) => void;
}

// ---------------------------------------------------------------- recipes

function bubble(v: Voicing, at: number, freq: number, level: number, pan: number): void {
  const length = 0.035 + Math.random() * 0.05;
  plainTone(v, v.fxBus, at, freq, length, level, 'sine', freq * (1.8 + Math.random() * 0.9), 0.004, pan);
}

/** Looping noise through a chain of filters with an envelope of [time, level] points. */
function shapedNoise(
  v: Voicing, at: number, duration: number, filters: { type: BiquadFilterType; f: number; q?: number; to?: number; over?: number }[],
  envelope: [number, number][], spread = 1.5,
): BiquadFilterNode[] {
  const ctx = v.ctx;
  const src = ctx.createBufferSource();
  src.buffer = v.noise;
  src.loop = true;
  const nodes: AudioNode[] = [src];
  let head: AudioNode = src;
  const made: BiquadFilterNode[] = [];
  for (const f of filters) {
    const filter = ctx.createBiquadFilter();
    filter.type = f.type;
    filter.frequency.setValueAtTime(f.f, at);
    if (f.to) filter.frequency.exponentialRampToValueAtTime(f.to, at + (f.over ?? duration));
    filter.Q.value = f.q ?? 0.7;
    head.connect(filter);
    head = filter;
    nodes.push(filter);
    made.push(filter);
  }
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, at);
  for (const [t, level] of envelope) gain.gain.exponentialRampToValueAtTime(Math.max(0.0001, level), at + t);
  head.connect(gain).connect(v.fxBus);
  nodes.push(gain);
  src.onended = () => nodes.forEach((n) => n.disconnect());
  src.start(at, Math.random() * spread);
  src.stop(at + duration + 0.02);
  return made;
}

function rush(v: Voicing, at: number, d: number, level: number): void {
  shapedNoise(v, at, d, [{ type: 'bandpass', f: 260, q: 0.9, to: 2400, over: 0.8 * d }], [[0.45 * d, level], [d, 0.0001]]);
  const ctx = v.ctx;
  const osc = ctx.createOscillator();
  osc.frequency.setValueAtTime(55, at);
  osc.frequency.exponentialRampToValueAtTime(92, at + d);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, at);
  gain.gain.exponentialRampToValueAtTime(0.55 * level, at + d / 2);
  gain.gain.exponentialRampToValueAtTime(0.0001, at + d);
  osc.connect(gain).connect(v.fxBus);
  osc.onended = () => { osc.disconnect(); gain.disconnect(); };
  osc.start(at);
  osc.stop(at + d + 0.02);
}

function submerged(v: Voicing, at: number, d: number, level: number): void {
  const [low] = shapedNoise(v, at, d, [{ type: 'lowpass', f: 420, q: 4 }], [[0.25, level], [Math.max(0.26, d - 0.2), level], [d, 0.0001]]);
  const ctx = v.ctx;
  const lfo = ctx.createOscillator();
  lfo.frequency.value = 3.2;
  const depth = ctx.createGain();
  depth.gain.value = 160;
  lfo.connect(depth).connect(low.frequency);
  lfo.onended = () => { lfo.disconnect(); depth.disconnect(); };
  lfo.start(at);
  lfo.stop(at + d + 0.02);
  const count = Math.round(22 * d);
  for (let i = 0; i < count; i++) {
    bubble(v, at + Math.random() * d, 260 + Math.random() * 700, 0.05 + Math.random() * 0.06, (Math.random() * 2 - 1) * 0.6);
  }
}

function splash(v: Voicing, at: number, level: number): void {
  shapedNoise(v, at, 0.9, [{ type: 'highpass', f: 700 }, { type: 'lowpass', f: 7000, to: 1400, over: 0.7 }],
    [[0.008, level], [0.14, 0.35 * level], [0.85, 0.0001]]);
  plainTone(v, v.fxBus, at, 120, 0.36, 0.9 * level, 'sine', 38, 0.006);
  for (let i = 0; i < 14; i++) {
    bubble(v, at + 0.08 + Math.random() * 0.7, 1100 + Math.random() * 2400, 0.035 + Math.random() * 0.04, (Math.random() * 2 - 1) * 0.7);
  }
}

function gulp(v: Voicing, at: number): void {
  plainTone(v, v.fxBus, at, 190, 0.13, 0.32, 'sine', 85, 0.012);
  noiseBurst(v, v.fxBus, at, { duration: 0.08, level: 0.12, filter: 'lowpass', frequency: 700, q: 0.7, attack: 0.01, spread: 1.5 });
}

function spit(v: Voicing, at: number): void {
  for (const [delay, f, q, d, level] of [[0, 2100, 1.4, 0.2, 0.45], [0.03, 3600, 0.8, 0.55, 0.16], [0, 500, 1.2, 0.12, 0.22]]) {
    noiseBurst(v, v.fxBus, at, { duration: d, level, filter: 'bandpass', frequency: f, glideTo: 0.55 * f, q, attack: 0.006, delay, spread: 1.5 });
  }
  shapedNoise(v, at + 0.05, 0.7, [{ type: 'highpass', f: 3500 }], [[0.05, 0.06], [0.7, 0.0001]]);
}

/** Tones [frequency, offset, level, wave] of one duration. */
function chord(v: Voicing, at: number, d: number, tones: [number, number, number, OscillatorType?][], rise?: number): void {
  for (const [f, offset, level, type] of tones) plainTone(v, v.fxBus, at + offset, f, d, level, type ?? 'sine', 0, rise ?? Math.min(0.03, 0.2 * d));
}

const burst = (v: Voicing, at: number, filter: BiquadFilterType, f: number, q: number, d: number, level: number, glideTo?: number) =>
  noiseBurst(v, v.fxBus, at, { duration: d, level, filter, frequency: f, q, attack: 0.01, glideTo, spread: 1.5 });

function marksFor(char: number, move: MoveView, replaying: boolean): Mark[] {
  const start = move.start;
  const marks: Mark[] = [];
  if (move.type === 'watersphere' && !replaying) {
    marks.push(
      { frame: 1, play: (_h, v, at) => rush(v, at, Math.max(0.4, (start - 2) / 60), 0.3) },
      { frame: start - 2, play: (_h, v, at) => submerged(v, at, 36 / 60, 0.2) },
      { frame: start + 34, play: (_h, v, at) => splash(v, at, 0.5) },
    );
  }
  if (move.anim === 'hemlock') {
    for (const k of [0.5, 0.6, 0.7]) marks.push({ frame: k * start, play: (_h, v, at) => gulp(v, at) });
    marks.push({ frame: start, play: (_h, v, at) => spit(v, at) });
  }
  if (char === PLOTINUS && move.key === 'super') {
    marks.push({
      frame: Math.max(1, start - 6),
      play: (_h, v, at) => {
        chord(v, at, 1.5, [[392, 0, 0.06], [587.3, 0.04, 0.06], [784, 0.08, 0.06], [1174.7, 0.12, 0.06], [1568, 0.16, 0.06]]);
        burst(v, at, 'bandpass', 3000, 0.5, 1.0, 0.1, 9000);
      },
    });
  }
  if (char === JULIAN && move.key === 'special') {
    marks.push({
      frame: Math.max(1, start - 9),
      play: (_h, v, at) => {
        burst(v, at, 'bandpass', 500, 0.8, 0.6, 0.3, 3200);
        plainTone(v, v.fxBus, at, 110, 0.7, 0.18, 'sawtooth', 231);
        chord(v, at, 0.9, [[440, 0.05, 0.045, 'triangle'], [554.4, 0.09, 0.045, 'triangle'], [659.3, 0.13, 0.045, 'triangle']]);
      },
    });
  }
  if (char === MARCUS && move.parry && move.parry.length === 2) {
    marks.push({ frame: 3, play: (_h, v, at) => burst(v, at, 'bandpass', 900, 1.2, 0.14, 0.12) });
  }
  if (char === THOTH && (move.glyph || move.key === 'super')) {
    marks.push({
      frame: Math.max(1, start - 9),
      play: (_h, v, at) => {
        if (move.key === 'super') {
          chord(v, at, 2.2, [[55, 0, 0.22, 'triangle'], [110, 0, 0.1], [164.8, 0, 0.06], [220, 0, 0.05], [329.6, 0, 0.03]], 0.02);
        } else {
          chord(v, at, 1.2, [[587.3, 0, 0.06], [880, 0.07, 0.06], [1318.5, 0.14, 0.06]], 0.02);
          chord(v, at, 1.3, [[73.4, 0, 0.16, 'triangle']], 0.02);
        }
      },
    });
  }
  return marks;
}

// ---------------------------------------------------------------- the watcher

interface Watch {
  serial: number;
  frame: number;
  marks: Mark[];
  fired: Set<number>;
}

export class FighterCues {
  private readonly watches: Watch[] = [];

  constructor(private readonly host: FighterCueHost) {}

  /** After each step of the displayed game. */
  afterStep(fighters: FighterView[]): void {
    fighters.forEach((f, i) => guarded(() => this.watchFighter(i, f)));
  }

  private watchFighter(i: number, f: FighterView): void {
    let w = this.watches[i];
    const serial = f.attackSerial;
    if (!w || w.serial !== serial) {
      const move = f.attack();
      w = { serial, frame: 0, marks: move ? marksFor(f.char, move, this.host.replaying()) : [], fired: new Set() };
      this.watches[i] = w;
    }
    const frame = f.attackFrame;
    const previous = w.frame;
    w.frame = frame;
    if (!w.marks.length || frame === previous) return;
    const v = this.host.voicing;
    const on = v && this.host.fighterCuesOn();
    w.marks.forEach((mark, k) => {
      if (w!.fired.has(k) || frame < mark.frame) return;
      w!.fired.add(k);
      if (on) guarded(() => mark.play(this.host, v!, this.host.now() + 0.01));
    });
  }

  /** Event cues of the fighters (Plotinus' emanation, Marcus Aurelius' parry ring). */
  event(e: { type: string; signature?: unknown }): void {
    const v = this.host.voicing;
    if (!v || !this.host.fighterCuesOn()) return;
    if (e.type === 'projectile' && e.signature === 'emanation') {
      guarded(() => {
        const at = this.host.now() + 0.01;
        chord(v, at, 1.1, [[523.25, 0, 0.05], [659.25, 0.05, 0.05], [783.99, 0.1, 0.05], [1046.5, 0.16, 0.05]]);
        burst(v, at, 'highpass', 5200, 0.7, 0.7, 0.05);
        plainTone(v, v.fxBus, at, 130.8, 0.9, 0.12, 'triangle');
      });
    } else if (e.type === 'parry') {
      guarded(() => {
        const at = this.host.now() + 0.005;
        plainTone(v, v.fxBus, at, 1320, 0.45, 0.18, 'triangle');
        plainTone(v, v.fxBus, at, 1980, 0.35, 0.09);
        plainTone(v, v.fxBus, at, 2640, 0.25, 0.05);
        burst(v, at, 'bandpass', 4200, 2, 0.18, 0.25);
        plainTone(v, v.fxBus, at, 90, 0.25, 0.25, 'sine', 54);
      });
    }
  }
}
