// The band: drums from enveloped oscillators and noise, pitched instruments from music voices.
// All play on the music bus at an audio-clock time `t`; pitched ones take MIDI notes.
import { midi, noiseHit, oscHit, voice, type Voicing } from './voices';

export function kick(s: Voicing, t: number, v = 0.5): void {
  oscHit(s, s.musicBus, t, 160, 0.24, 0.62 * v, 'sine', 38);
  noiseHit(s, s.musicBus, t, 0.028, 0.14 * v, 1100);
}

export function snare(s: Voicing, t: number, v = 0.4, pan = 0): void {
  noiseHit(s, s.musicBus, t, 0.17, 0.36 * v, 2600, pan);
  noiseHit(s, s.musicBus, t, 0.07, 0.18 * v, 900, pan);
  oscHit(s, s.musicBus, t, 215, 0.1, 0.2 * v, 'triangle', 110, pan);
}

export function hat(s: Voicing, t: number, v = 0.13, open = false, pan = 0.25): void {
  noiseHit(s, s.musicBus, t, open ? 0.19 : 0.042, v, open ? 7800 : 9200, pan);
}

export function doum(s: Voicing, t: number, v = 0.4): void {
  oscHit(s, s.musicBus, t, 178, 0.26, 0.55 * v, 'sine', 62);
  noiseHit(s, s.musicBus, t, 0.04, 0.1 * v, 620);
}

export function tek(s: Voicing, t: number, v = 0.3, pan = -0.3): void {
  noiseHit(s, s.musicBus, t, 0.055, 0.42 * v, 3400, pan);
  oscHit(s, s.musicBus, t, 560, 0.05, 0.16 * v, 'triangle', 380, pan);
}

export function lyre(s: Voicing, n: number, t: number, d = 0.6, v = 0.06, pan = 0): void {
  const f = midi(n);
  voice(s, { freq: f, when: t, dur: d, vol: v, type: 'triangle', attack: 0.004, release: 0.7 * d, slide: 0.997 * f, pan });
  voice(s, { freq: 2 * f, when: t, dur: 0.4 * d, vol: 0.3 * v, type: 'sine', attack: 0.003, release: 0.3 * d, pan });
  voice(s, { freq: 3.01 * f, when: t, dur: 0.2 * d, vol: 0.08 * v, type: 'sine', attack: 0.002, release: 0.15 * d, pan });
}

export function pad(s: Voicing, notes: number[], t: number, d: number, v = 0.045, cut = 900, pan = 0): void {
  const each = v / Math.sqrt(Math.max(1, notes.length));
  for (const n of notes) {
    voice(s, {
      freq: midi(n), when: t, dur: d, vol: each, type: 'sawtooth', attack: Math.min(0.9, 0.28 * d),
      release: Math.min(1.4, 0.45 * d), filter: cut, q: 0.7, unison: 3, detune: 9, pan,
    });
  }
}

export function bass(s: Voicing, n: number, t: number, d = 0.14, v = 0.16, cut = 520, env = 0.35): void {
  voice(s, { freq: midi(n), when: t, dur: d, vol: v, type: 'sawtooth', attack: 0.004, release: 0.05, filter: cut, q: 2.2, fenv: env });
  voice(s, { freq: midi(n - 12), when: t, dur: d, vol: 0.55 * v, type: 'square', attack: 0.004, release: 0.05, filter: 0.6 * cut, q: 1 });
}

export function lead(s: Voicing, n: number, t: number, d = 0.2, v = 0.06, pan = 0, cut = 2400): void {
  voice(s, {
    freq: midi(n), when: t, dur: d, vol: v, type: 'sawtooth', attack: 0.012, release: Math.min(0.12, 0.5 * d),
    filter: cut, q: 1.4, fenv: 0.55, unison: 2, detune: 11, vib: d > 0.3 ? 7 : 0, pan,
  });
}

export function aulos(s: Voicing, n: number, t: number, d = 0.5, v = 0.05, pan = 0): void {
  const f = midi(n);
  voice(s, { freq: f, when: t, dur: d, vol: v, type: 'square', attack: 0.05, release: 0.35 * d, filter: 1500, q: 1.1, vib: 9, pan });
  voice(s, { freq: f, when: t, dur: d, vol: 0.5 * v, type: 'sine', attack: 0.05, release: 0.35 * d, vib: 9, pan });
}

export function bell(s: Voicing, n: number, t: number, v = 0.05, pan = 0): void {
  const f = midi(n);
  voice(s, { freq: f, when: t, dur: 1.6, vol: v, type: 'sine', attack: 0.004, release: 1.4, pan });
  voice(s, { freq: 2.76 * f, when: t, dur: 0.7, vol: 0.35 * v, type: 'sine', attack: 0.004, release: 0.6, pan });
  voice(s, { freq: 5.4 * f, when: t, dur: 0.3, vol: 0.15 * v, type: 'sine', attack: 0.002, release: 0.25, pan });
}

/** Short square-wave chord hit (the fight score's stabs). */
export function stab(s: Voicing, notes: number[], t: number, d: number, v = 0.035, pan = 0): void {
  for (const n of notes) {
    voice(s, { freq: midi(n), when: t, dur: d, vol: v / Math.sqrt(notes.length), type: 'square', attack: 0.003, release: 0.6 * d, filter: 2200, q: 1.2, fenv: 0.4, pan });
  }
}
