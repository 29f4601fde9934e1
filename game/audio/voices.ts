// The voices every sound is made of: an enveloped oscillator, a noise hit and the music voice.
// Each writes a few native nodes against the context and bus it is handed (the live context or
// an offline one) and disconnects them when it ends.

/** Where voices go: a context, its two buses and the shared noise buffer. */
export interface Voicing {
  ctx: BaseAudioContext;
  musicBus: AudioNode;
  fxBus: AudioNode;
  noise: AudioBuffer;
}

export const midi = (n: number) => 440 * Math.pow(2, (n - 69) / 12);
export const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
/** Numbers that reach an audio parameter: a missing or broken one falls back. */
export const finite = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

/** Nodes that go together; the first source to end takes them all down. */
function disconnectOnEnd(source: AudioScheduledSourceNode, nodes: AudioNode[]): void {
  source.onended = () => {
    for (const node of nodes) node.disconnect();
  };
}

function panner(ctx: BaseAudioContext, pan: number, bus: AudioNode): StereoPannerNode {
  const node = ctx.createStereoPanner();
  node.pan.value = clamp(finite(pan, 0), -0.8, 0.8);
  node.connect(bus);
  return node;
}

/** Oscillator with a fast exponential rise and fall, optionally gliding. */
export function oscHit(
  v: Voicing, bus: AudioNode, at: number, freq: number, duration: number, volume: number,
  type: OscillatorType = 'sine', slide = 0, pan = 0,
): void {
  const ctx = v.ctx;
  const start = Math.max(ctx.currentTime, at);
  const end = start + Math.max(0.008, duration);
  const osc = ctx.createOscillator();
  osc.type = type;
  osc.frequency.setValueAtTime(Math.max(25, freq), start);
  if (slide) osc.frequency.exponentialRampToValueAtTime(Math.max(25, slide), end);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(Math.max(0.001, volume), start + 0.006);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  const out = panner(ctx, pan, bus);
  osc.connect(gain).connect(out);
  disconnectOnEnd(osc, [osc, gain, out]);
  osc.start(start);
  osc.stop(end + 0.02);
}

/** A band of the noise buffer with a linear rise and exponential fall. */
export function noiseHit(
  v: Voicing, bus: AudioNode, at: number, duration: number, volume: number, frequency: number, pan = 0,
): void {
  const ctx = v.ctx;
  const start = Math.max(ctx.currentTime, at);
  const end = start + Math.max(0.008, duration);
  const src = ctx.createBufferSource();
  src.buffer = v.noise;
  const band = ctx.createBiquadFilter();
  band.type = 'bandpass';
  band.frequency.value = Math.max(20, frequency);
  band.Q.value = 0.75;
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.linearRampToValueAtTime(Math.max(0.0001, volume), start + 0.005);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  const out = panner(ctx, pan, bus);
  src.connect(band).connect(gain).connect(out);
  disconnectOnEnd(src, [src, band, gain, out]);
  src.start(start, 0.2);
  src.stop(end + 0.02);
}

/** One burst of noise through one filter, from a random point of the buffer (surfaces, fighters). */
export interface BurstShape {
  duration: number;
  level: number;
  filter: BiquadFilterType;
  frequency: number;
  q: number;
  attack: number;
  delay?: number;
  pan?: number;
  /** Frequency the filter glides to over the duration (exponential). */
  glideTo?: number;
  /** How far into the buffer the burst may start. */
  spread?: number;
  /** Exponential instead of linear rise. */
  expRise?: boolean;
}

export function noiseBurst(v: Voicing, bus: AudioNode, at: number, s: BurstShape): void {
  const ctx = v.ctx;
  const start = Math.max(ctx.currentTime, at) + (s.delay ?? 0);
  const end = start + Math.max(0.01, s.duration);
  const src = ctx.createBufferSource();
  src.buffer = v.noise;
  src.loop = true;
  const filter = ctx.createBiquadFilter();
  filter.type = s.filter;
  filter.frequency.setValueAtTime(Math.max(20, s.frequency), start);
  if (s.glideTo) filter.frequency.exponentialRampToValueAtTime(Math.max(20, s.glideTo), end);
  filter.Q.value = s.q;
  const gain = ctx.createGain();
  const peak = Math.max(0.0002, s.level);
  gain.gain.setValueAtTime(0.0001, start);
  if (s.expRise) gain.gain.exponentialRampToValueAtTime(peak, start + s.attack);
  else gain.gain.linearRampToValueAtTime(peak, start + s.attack);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  const out = panner(ctx, s.pan ?? 0, bus);
  src.connect(filter).connect(gain).connect(out);
  disconnectOnEnd(src, [src, filter, gain, out]);
  src.start(start, Math.random() * (s.spread ?? 0.5));
  src.stop(end + 0.02);
}

/** A plain tone of the fighter cues: exponential rise in `rise` s, fall to silence at the end. */
export function plainTone(
  v: Voicing, bus: AudioNode, at: number, freq: number, duration: number, level: number,
  type: OscillatorType = 'sine', glideTo = 0, rise = Math.min(0.03, 0.2 * duration), pan = 0,
): void {
  const ctx = v.ctx;
  const start = Math.max(ctx.currentTime, at);
  const end = start + duration;
  const osc = ctx.createOscillator();
  osc.type = type;
  osc.frequency.setValueAtTime(Math.max(20, freq), start);
  if (glideTo) osc.frequency.exponentialRampToValueAtTime(Math.max(20, glideTo), start + duration);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(Math.max(0.0002, level), start + rise);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  const out = panner(ctx, pan, bus);
  osc.connect(gain).connect(out);
  disconnectOnEnd(osc, [osc, gain, out]);
  osc.start(start);
  osc.stop(end + 0.02);
}

export interface VoiceOptions {
  freq: number;
  when: number;
  dur?: number;
  vol?: number;
  type?: OscillatorType;
  attack?: number;
  release?: number;
  filter?: number;
  q?: number;
  fenv?: number;
  detune?: number;
  slide?: number;
  pan?: number;
  vib?: number;
  unison?: number;
  bus?: AudioNode;
}

/** The music voice: unison oscillators, optional sweeping low-pass, attack-hold-release. */
export function voice(v: Voicing, o: VoiceOptions): void {
  const ctx = v.ctx;
  const dur = o.dur ?? 0.3;
  const vol = o.vol ?? 0.08;
  const attack = o.attack ?? 0.005;
  const release = o.release ?? 0.08;
  const unison = Math.max(1, Math.round(o.unison ?? 1));
  const detune = o.detune ?? 0;
  const start = Math.max(ctx.currentTime, o.when);
  const nodes: AudioNode[] = [];
  const out = panner(ctx, o.pan ?? 0, o.bus ?? v.musicBus);
  nodes.push(out);
  const gain = ctx.createGain();
  nodes.push(gain);
  const peak = Math.max(0.001, vol);
  const hold = Math.max(attack + 0.005, dur - release);
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(peak, start + attack);
  gain.gain.setValueAtTime(peak, start + hold);
  gain.gain.exponentialRampToValueAtTime(0.0001, start + dur + 0.001);
  let head: AudioNode = gain;
  if (o.filter) {
    const lp = ctx.createBiquadFilter();
    lp.type = 'lowpass';
    lp.frequency.setValueAtTime(Math.max(40, o.filter), start);
    if (o.fenv) lp.frequency.exponentialRampToValueAtTime(Math.max(40, o.filter * o.fenv), start + dur);
    lp.Q.value = o.q ?? 1;
    lp.connect(gain);
    head = lp;
    nodes.push(lp);
  }
  gain.connect(out);
  let lfo: OscillatorNode | null = null;
  let depth: GainNode | null = null;
  if (o.vib) {
    lfo = ctx.createOscillator();
    lfo.frequency.value = 5.6;
    depth = ctx.createGain();
    depth.gain.value = o.vib;
    lfo.connect(depth);
    nodes.push(lfo, depth);
  }
  const oscs: OscillatorNode[] = [];
  for (let u = 0; u < unison; u++) {
    const osc = ctx.createOscillator();
    osc.type = o.type ?? 'sawtooth';
    osc.frequency.setValueAtTime(Math.max(20, o.freq), start);
    if (o.slide) osc.frequency.exponentialRampToValueAtTime(Math.max(20, o.slide), start + dur);
    if (unison > 1) osc.detune.value = (u - (unison - 1) / 2) * detune;
    if (depth) depth.connect(osc.detune);
    osc.connect(head);
    oscs.push(osc);
    nodes.push(osc);
  }
  disconnectOnEnd(oscs[0], nodes);
  for (const osc of oscs) {
    osc.start(start);
    osc.stop(start + dur + 0.03);
  }
  if (lfo) {
    lfo.start(start);
    lfo.stop(start + dur + 0.03);
  }
}
