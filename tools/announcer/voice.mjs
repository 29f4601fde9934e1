// The announcer's lines and the processing that turns a plain synthetic read into an arena
// call. Pure functions on sample arrays, so the figures can be checked without the encoders.

export const SPEECH_RATE = 128;

/** [clip key, line] in the order the page lists them (fighters by roster index first). */
export const LINES = [
  ['thales', 'Thales'], ['parmenides', 'Parmenides'], ['pythagoras', 'Pythagoras'],
  ['heraclitus', 'Heraclitus'], ['plato', 'Plato'], ['socrates', 'Socrates'],
  ['aristotle', 'Aristotle'], ['epicurus', 'Epicurus'], ['plotinus', 'Plotinus'],
  ['julian', 'Julian'], ['marcus', 'Marcus Aurelius'], ['thoth', 'Thoth'],
  ['fate', 'Fate decides!'],
  ['st_aegean', 'Aegean Meadow'], ['st_giza', 'Giza Plateau'], ['st_ephesus', 'Ephesus'],
  ['st_cave', "Plato's Cave"], ['st_alexandria', 'Alexandria'], ['st_colosseum', 'The Colosseum'],
  ['st_choose', 'Choose your arena!'],
  ['story', 'The Golden Chain'],
];

/** Clip length bounds in seconds: every call fills about the same slot. */
export const MIN_SECONDS = 2.05;
export const MAX_SECONDS = 2.45;
/** Where the voice begins, after the whoosh has swept in. */
const LEAD_IN = 0.14;
/** Playback-rate drop that deepens the voice (about 1.1 semitones). */
const DEEPEN = 0.94;

/** A second-order section from the usual audio cookbook forms. */
function biquad(kind, f0, rate, q, gainDb = 0) {
  const w = (2 * Math.PI * f0) / rate;
  const cos = Math.cos(w);
  const alpha = Math.sin(w) / (2 * q);
  const a = Math.pow(10, gainDb / 40);
  let b0, b1, b2, a0, a1, a2;
  if (kind === 'highpass') {
    [b0, b1, b2] = [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2];
    [a0, a1, a2] = [1 + alpha, -2 * cos, 1 - alpha];
  } else if (kind === 'bandpass') {
    [b0, b1, b2] = [alpha, 0, -alpha];
    [a0, a1, a2] = [1 + alpha, -2 * cos, 1 - alpha];
  } else if (kind === 'peak') {
    [b0, b1, b2] = [1 + alpha * a, -2 * cos, 1 - alpha * a];
    [a0, a1, a2] = [1 + alpha / a, -2 * cos, 1 - alpha / a];
  } else if (kind === 'lowshelf' || kind === 'highshelf') {
    const s = kind === 'lowshelf' ? 1 : -1;
    const root = 2 * Math.sqrt(a) * alpha;
    b0 = a * ((a + 1) - s * (a - 1) * cos + root);
    b1 = 2 * s * a * ((a - 1) - s * (a + 1) * cos);
    b2 = a * ((a + 1) - s * (a - 1) * cos - root);
    a0 = (a + 1) + s * (a - 1) * cos + root;
    a1 = -2 * s * ((a - 1) + s * (a + 1) * cos);
    a2 = (a + 1) + s * (a - 1) * cos - root;
  } else {
    throw new Error(`unknown filter ${kind}`);
  }
  return { b0: b0 / a0, b1: b1 / a0, b2: b2 / a0, a1: a1 / a0, a2: a2 / a0 };
}

function filter(samples, c) {
  const out = new Float64Array(samples.length);
  let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (let i = 0; i < samples.length; i++) {
    const x = samples[i];
    const y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    out[i] = y;
  }
  return out;
}

/** The voice without the synthesiser's leading and trailing silence. */
export function trimSilence(samples, threshold = 0.01) {
  let start = 0;
  while (start < samples.length && Math.abs(samples[start]) < threshold) start++;
  let end = samples.length;
  while (end > start && Math.abs(samples[end - 1]) < threshold) end--;
  return samples.subarray(start, end);
}

/** Plays the samples slower by `factor` (pitch and tempo drop together), cubic interpolation. */
export function deepen(samples, factor) {
  const out = new Float64Array(Math.floor(samples.length / factor));
  const at = (i) => samples[Math.min(samples.length - 1, Math.max(0, i))];
  for (let i = 0; i < out.length; i++) {
    const pos = i * factor;
    const k = Math.floor(pos);
    const t = pos - k;
    const p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    out[i] = p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  }
  return out;
}

/** Feed-forward compressor: threshold and ratio on a peak envelope, then make-up gain. */
export function compress(samples, rate, thresholdDb = -22, ratio = 4, makeupDb = 9) {
  const attack = Math.exp(-1 / (0.003 * rate));
  const release = Math.exp(-1 / (0.09 * rate));
  const out = new Float64Array(samples.length);
  let env = 0;
  for (let i = 0; i < samples.length; i++) {
    const level = Math.abs(samples[i]);
    env = level > env ? attack * env + (1 - attack) * level : release * env + (1 - release) * level;
    const db = 20 * Math.log10(Math.max(env, 1e-6));
    const over = Math.max(0, db - thresholdDb);
    const gainDb = -over * (1 - 1 / ratio) + makeupDb;
    out[i] = samples[i] * Math.pow(10, gainDb / 20);
  }
  return out;
}

/** Seeded white noise in −1..1 (the same every build). */
function noise(count, seed) {
  const out = new Float64Array(count);
  let s = seed >>> 0;
  for (let i = 0; i < count; i++) {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    out[i] = s / 2147483648 - 1;
  }
  return out;
}

/** A rising band of noise that sweeps in before the voice. */
function whoosh(rate, seconds) {
  const n = Math.floor(rate * seconds);
  const src = noise(n, 1984);
  const out = new Float64Array(n);
  let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  let c = biquad('bandpass', 300, rate, 1.2);
  for (let i = 0; i < n; i++) {
    const t = i / n;
    // Re-designed every 32 samples as the band sweeps 300 Hz → 3.2 kHz.
    if (i % 32 === 0) c = biquad('bandpass', 300 * Math.pow(3200 / 300, t), rate, 1.2);
    const x = src[i];
    const y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    const envelope = Math.sin(Math.PI * Math.min(1, t * 1.15)) ** 2;
    out[i] = y * envelope * 0.5;
  }
  return out;
}

/** A falling sub-bass sine that lands with the first syllable. */
function boom(rate, seconds) {
  const n = Math.floor(rate * seconds);
  const out = new Float64Array(n);
  let phase = 0;
  for (let i = 0; i < n; i++) {
    const t = i / rate;
    const f = 32 + 30 * Math.exp(-t / 0.18);
    phase += (2 * Math.PI * f) / rate;
    const envelope = Math.min(1, t / 0.008) * Math.exp(-t / 0.38);
    out[i] = Math.sin(phase) * envelope * 0.42;
  }
  return out;
}

function mixInto(target, source, offset, gain = 1) {
  for (let i = 0; i < source.length && offset + i < target.length; i++) {
    if (offset + i >= 0) target[offset + i] += source[i] * gain;
  }
}

/** The full chain: a plain read in, the finished call (same rate, peak −1 dBFS) out. */
export function processVoice(samples, rate) {
  let voice = deepen(trimSilence(samples), DEEPEN);
  voice = filter(voice, biquad('highpass', 85, rate, 0.7));
  voice = filter(voice, biquad('lowshelf', 170, rate, 0.7, 4));
  voice = filter(voice, biquad('peak', 2900, rate, 1.1, 5));
  voice = filter(voice, biquad('highshelf', 7500, rate, 0.7, -3));
  voice = compress(voice, rate);
  const voiceStart = Math.round(LEAD_IN * rate);
  const seconds = Math.min(MAX_SECONDS, Math.max(MIN_SECONDS, LEAD_IN + voice.length / rate + 0.5));
  const out = new Float64Array(Math.round(seconds * rate));
  mixInto(out, whoosh(rate, LEAD_IN + 0.18), 0, 0.55);
  mixInto(out, boom(rate, 1.3), voiceStart);
  // Voice, then its slap-back off the far stands.
  mixInto(out, voice, voiceStart);
  mixInto(out, voice, voiceStart + Math.round(0.105 * rate), 0.3);
  mixInto(out, voice, voiceStart + Math.round(0.21 * rate), 0.11);
  const fade = Math.round(0.12 * rate);
  for (let i = 0; i < fade; i++) out[out.length - 1 - i] *= i / fade;
  let peak = 0;
  for (const s of out) peak = Math.max(peak, Math.abs(s));
  const scale = peak > 0 ? 0.891 / peak : 0;
  for (let i = 0; i < out.length; i++) out[i] *= scale;
  return out;
}
