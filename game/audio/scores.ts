// The six scores as tables of rules. A rule looks at one sixteenth — its section, bar in the
// section, position in the bar and the state flags — and names the notes to play there. The
// tables are pure: `notesAt` answers what a sixteenth holds, `playNotes` sends it to the band.
import * as band from './instruments';
import type { Voicing } from './voices';

export type Instrument = 'kick' | 'snare' | 'hat' | 'doum' | 'tek' | 'lyre' | 'pad' | 'bass' | 'lead' | 'aulos' | 'bell' | 'stab';

/** One note of a score; durations and offsets are in sixteenths. */
export interface Note {
  i: Instrument;
  n?: number;
  notes?: number[];
  d?: number;
  v?: number;
  pan?: number;
  cut?: number;
  env?: number;
  open?: boolean;
  /** Starts this many sixteenths after the rule's sixteenth (echoes). */
  at?: number;
}

export interface Flags {
  danger?: boolean;
  intro?: boolean;
  sparse?: boolean;
}

/** Everything a rule may look at. */
export interface Sixteenth {
  b: number;
  bar: number;
  pos: number;
  section: number;
  sb: number;
  danger: boolean;
  intro: boolean;
  sparse: boolean;
  /** Densest arrangement: the fourth section, or danger. */
  full: boolean;
  /** Third section, thinned (never in danger or the intro). */
  breakdown: boolean;
}

type Rule = (c: Sixteenth) => Note | Note[] | null | undefined | false;

export interface Score {
  name: ScoreName;
  tempo: number;
  length: number;
  rules: Rule[];
  intro?: Rule[];
}

export type ScoreName = 'menuTrack' | 'selectTrack' | 'fightTrack' | 'gizaTrack' | 'ephesusTrack' | 'caveTrack';

const M = 4;
const m = 3;
type Chord = [root: number, third: number];

/** A triad's tones folded into the octave from `low` (close, voice-led voicing). */
function voiced([root, third]: Chord, low: number): number[] {
  return [root, root + third, root + 7].map((n) => low + ((((n - low) % 12) + 12) % 12)).sort((a, b) => a - b);
}

/** Chord tones for arpeggios: root, third, fifth and the octave, from `low`. */
function arpTones(chord: Chord, low: number): number[] {
  const base = low + ((((chord[0] - low) % 12) + 12) % 12);
  return [base, base + chord[1], base + 7, base + 12];
}

/** A melody: per bar, [pos, note, length] triples. */
type Line = [number, number, number][][];
function lineAt(line: Line, bar: number, pos: number, make: (n: number, d: number) => Note | Note[]): Note | Note[] | null {
  const hit = line[bar % line.length].find(([p]) => p === pos);
  return hit ? make(hit[1], hit[2]) : null;
}

// ---------------------------------------------------------------- menu: D minor, 72 bpm
const MENU_CHORDS: Chord[] = [[62, m], [58, M], [55, m], [57, m], [62, m], [60, M], [58, M], [57, M]];
const MENU_ORDERS = [[0, 1, 2, 3, 2, 1, 0, 1], [3, 2, 1, 0, 1, 2, 3, 2], [0, 2, 1, 3, 2, 0, 3, 1], [0, 1, 2, 3, 0, 2, 1, 3]];
const MENU_AULOS: Line = [
  [[0, 69, 6], [6, 67, 2], [8, 65, 4], [12, 64, 4]],
  [[0, 67, 8], [8, 64, 4], [12, 65, 4]],
  [[0, 62, 4], [4, 65, 4], [8, 70, 6], [14, 69, 2]],
  [[0, 69, 4], [4, 67, 2], [6, 64, 2], [8, 61, 8]],
];
const menuChord = (c: Sixteenth) => MENU_CHORDS[c.bar % 8];
const menuTrack: Score = {
  name: 'menuTrack', tempo: 72, length: 512,
  rules: [
    (c) => c.pos === 0 && { i: 'pad', notes: voiced(menuChord(c), 55), d: 16, v: c.sparse ? 0.028 : 0.045, cut: c.sparse ? 700 : 900 },
    (c) => c.pos === 0 && c.bar % 2 === 0 && { i: 'pad', notes: voiced(menuChord(c), 67), d: 32, v: c.sparse ? 0.014 : 0.024, cut: 1700 },
    (c) => {
      const every = c.sparse || c.bar % 8 >= 4 ? 4 : 2;
      if (c.pos % every) return null;
      const order = MENU_ORDERS[c.section % 4];
      const tones = arpTones(menuChord(c), 62);
      return { i: 'lyre', n: tones[order[(c.pos / every) % order.length]], d: every * 1.8, v: 0.05, pan: 0.2 };
    },
    (c) => !c.sparse && c.pos === 0 && { i: 'doum', v: 0.32 },
    (c) => !c.sparse && c.bar % 2 === 1 && (c.pos === 8 || c.pos === 14) && { i: 'tek', v: c.pos === 8 ? 0.22 : 0.14 },
    (c) => !c.sparse && c.bar % 8 >= 4 && lineAt(MENU_AULOS, c.bar % 8 - 4, c.pos, (n, d) => ({ i: 'aulos', n, d, v: 0.045, pan: -0.15 })),
  ],
};

// ---------------------------------------------------------------- select: E minor, 106 bpm
const SELECT_BASS: Chord[] = [
  [40, m], [40, m], [36, M], [36, M], [43, M], [43, M], [38, M], [38, M],
  [40, m], [40, m], [36, M], [36, M], [45, m], [45, m], [47, M], [47, M],
];
const SELECT_OSTINATO = [0, 7, 12, 7, 3, 7, 10, 7, 0, 7, 12, 14, 15, 14, 12, 7].map((k) => 64 + k);
const SELECT_BASS_HITS: [number, number][] = [[0, 0], [3, 0], [6, 12], [8, 0], [11, 7], [14, 12]];
const SELECT_LEAD: Line = [
  [[0, 76, 3], [3, 74, 3], [6, 71, 2], [8, 74, 4], [12, 76, 4]],
  [[0, 79, 6], [6, 78, 2], [8, 76, 4], [12, 74, 4]],
  [[0, 71, 3], [3, 74, 3], [6, 76, 2], [8, 79, 3], [11, 81, 3], [14, 79, 2]],
  [[0, 78, 8], [8, 75, 4], [12, 71, 4]],
];
const phraseOf = (c: Sixteenth) => Math.floor(c.bar / 4);
const selectTrack: Score = {
  name: 'selectTrack', tempo: 106, length: 1024,
  rules: [
    (c) => (c.pos === 0 || c.pos === 10) && { i: 'doum', v: c.pos ? 0.26 : 0.36 },
    (c) => (c.pos === 4 || c.pos === 12 || c.pos === 14) && { i: 'tek', v: c.pos === 14 ? 0.16 : 0.24 },
    (c) => c.pos % 4 === 2 && !(c.bar % 4 === 3 && c.pos === 14) && { i: 'hat', v: 0.1 },
    (c) => c.bar % 4 === 3 && c.pos === 14 && { i: 'hat', v: 0.12, open: true },
    (c) => c.pos === 0 && { i: 'pad', notes: voiced(SELECT_BASS[c.bar % 16], 55), d: 16, v: 0.035, cut: 1000 },
    (c) => {
      const hit = SELECT_BASS_HITS.find(([p]) => p === c.pos);
      return hit && { i: 'bass', n: SELECT_BASS[c.bar % 16][0] + hit[1], d: 2, v: 0.15 };
    },
    (c) => {
      const phrase = phraseOf(c);
      if (phrase >= 4 && phrase <= 7 && c.pos % 2) return null;
      const shift = phrase >= 8 ? 4 : 0;
      return { i: 'lyre', n: SELECT_OSTINATO[(c.pos + shift) % 16], d: 2, v: 0.038, pan: 0.25 };
    },
    (c) => {
      const phrase = phraseOf(c);
      if (!((phrase >= 4 && phrase <= 7) || phrase >= 12)) return null;
      return lineAt(SELECT_LEAD, c.bar % 4, c.pos, (n, d) => ({ i: 'lead', n, d, v: 0.05, pan: -0.1, cut: phrase >= 12 ? 4200 : 2400 }));
    },
    (c) => c.bar === 63 && c.pos >= 8 && { i: 'hat', v: 0.06 + 0.012 * (c.pos - 8) },
    (c) => c.bar === 63 && (c.pos === 12 || c.pos === 14 || c.pos === 15) && { i: 'snare', v: 0.3 },
  ],
};

// ---------------------------------------------------------------- fight: A minor, 140 bpm
const FIGHT_MAJORS: Chord[] = [[53, M], [55, M], [53, M], [52, M]];
const fightChord = (c: Sixteenth): Chord => (c.bar % 2 === 0 ? [57, m] : FIGHT_MAJORS[(c.bar >> 1) % 4]);
const FIGHT_BASS: [number, number][] = [[0, 0], [2, 0], [3, 12], [5, 0], [6, 7], [8, 0], [10, 0], [11, 12], [13, 0], [14, 10]];
const FIGHT_LEAD: Line = [
  [[0, 76, 4], [4, 72, 2], [6, 74, 2], [8, 76, 3], [11, 77, 3], [14, 76, 2]],
  [[0, 72, 6], [6, 69, 2], [8, 72, 4], [12, 74, 4]],
  [[0, 76, 4], [4, 79, 4], [8, 81, 3], [11, 79, 3], [14, 77, 2]],
  [[0, 79, 8], [8, 74, 4], [12, 71, 4]],
  [[0, 72, 2], [2, 74, 2], [4, 76, 4], [8, 72, 2], [10, 76, 2], [12, 81, 4]],
  [[0, 84, 6], [6, 81, 2], [8, 77, 4], [12, 81, 4]],
  [[0, 79, 3], [3, 77, 3], [6, 76, 2], [8, 74, 4], [12, 72, 4]],
  [[0, 71, 8], [8, 68, 4], [12, 71, 4]],
];
const fightTrack: Score = {
  name: 'fightTrack', tempo: 140, length: 512,
  intro: [
    (c) => c.pos === 0 && { i: 'pad', notes: voiced(fightChord(c), 57), d: 16, v: 0.04, cut: 800 },
    (c) => c.pos % 4 === 0 && { i: 'kick', v: 0.45 },
    (c) => c.bar % 4 === 3 && c.pos === 12 && { i: 'snare', v: 0.35 },
  ],
  rules: [
    (c) => {
      if (c.breakdown) return c.pos === 0 && { i: 'kick', v: 0.4 };
      const hits = c.full ? [0, 3, 6, 8, 10, 11] : [0, 8, 10];
      return hits.includes(c.pos) && { i: 'kick', v: c.pos % 8 === 0 ? 0.55 : 0.42 };
    },
    (c) => !c.breakdown && (c.pos === 4 || c.pos === 12) && { i: 'snare', v: 0.4 },
    (c) => c.breakdown && c.sb === 6 && (c.pos === 12 || c.pos === 14) && { i: 'snare', v: 0.26 },
    (c) => c.breakdown && c.sb === 7 && c.pos >= 8 && { i: 'snare', v: 0.16 + 0.03 * (c.pos - 8), pan: (c.pos % 2 ? 0.2 : -0.2) },
    (c) => {
      const every = c.full || c.danger ? 1 : c.breakdown ? 4 : 2;
      return c.pos % every === 0 && { i: 'hat', v: c.pos % 4 === 2 ? 0.12 : 0.085 };
    },
    (c) => {
      const hit = FIGHT_BASS.find(([p]) => p === c.pos);
      if (!hit || (c.breakdown && c.pos !== 0 && c.pos !== 8)) return null;
      const root = fightChord(c)[0] - 12;
      return { i: 'bass', n: root + hit[1], d: 1.6, v: 0.16, cut: c.danger ? 1500 : 520, env: c.danger ? 0.8 : 0.35 };
    },
    (c) => c.bar % 2 === 0 && c.pos === 0 && { i: 'pad', notes: voiced(fightChord(c), 57), d: 32, v: 0.04, cut: c.breakdown ? 700 : 1100 },
    (c) => (c.section === 1 || c.full) && lineAt(FIGHT_LEAD, c.sb, c.pos, (n, d) => ({ i: 'lead', n, d, v: 0.055, pan: 0.1 })),
    (c) => (c.section === 0 || c.section === 3) && (c.pos === 6 || c.pos === 14) && { i: 'stab', notes: voiced(fightChord(c), 64), d: 1.4, v: 0.04, pan: -0.2 },
    (c) => c.danger && c.pos % 2 === 1 && { i: 'lyre', n: arpTones(fightChord(c), 81)[((c.pos - 1) / 2) % 4], d: 2, v: 0.035, pan: 0.35 },
  ],
};

// ---------------------------------------------------------------- giza: Hijaz on E, 128 bpm
const HIJAZ = [64, 65, 68, 69, 71, 72, 74, 76, 77, 80, 81, 83, 84, 86, 88];
const GIZA_OUD = [64, 65, 68, 65, 64, 65, 68, 69, 71, 69, 68, 65, 64, 68, 65, 64];
const GIZA_NEY: Line = [
  [[0, 76, 8], [8, 77, 4], [12, 76, 4]],
  [[0, 80, 6], [6, 77, 2], [8, 76, 8]],
  [[0, 81, 4], [4, 80, 4], [8, 77, 4], [12, 80, 4]],
  [[0, 76, 16]],
  [[0, 83, 6], [6, 84, 2], [8, 83, 4], [12, 81, 4]],
  [[0, 80, 4], [4, 81, 4], [8, 80, 4], [12, 77, 4]],
  [[0, 76, 4], [4, 77, 4], [8, 80, 4], [12, 77, 4]],
  [[0, 76, 16]],
];
const MAQSUM: [number, 'doum' | 'tek'][] = [[0, 'doum'], [2, 'tek'], [6, 'tek'], [8, 'doum'], [12, 'tek']];
const gizaTrack: Score = {
  name: 'gizaTrack', tempo: 128, length: 512,
  intro: [
    (c) => (c.pos === 0 || c.pos === 8) && { i: 'doum', v: c.pos ? 0.3 : 0.4 },
    (c) => c.pos === 6 && { i: 'doum', v: 0.2 },
    (c) => c.pos === 0 && { i: 'snare', v: 0.3 },
  ],
  rules: [
    (c) => {
      if (c.breakdown) return c.pos === 0 && { i: 'doum', v: 0.38 };
      const hit = MAQSUM.find(([p]) => p === c.pos);
      const loud = c.full ? 1.25 : 1;
      return hit && (hit[1] === 'doum' ? { i: 'doum', v: 0.38 * loud } : { i: 'tek', v: 0.24 * loud });
    },
    (c) => !c.breakdown && c.sb === 7 && c.pos >= 12 && { i: 'tek', v: 0.14 + 0.04 * (c.pos - 12), pan: 0.3 },
    (c) => c.pos === 0 && { i: 'pad', notes: [52, 59, 64], d: 16, v: 0.035, cut: 700 },
    (c) => c.pos % 4 === 0 && { i: 'bass', n: [40, 40, c.bar % 2 ? 45 : 41, 44][c.pos / 4], d: 2.5, v: 0.15 },
    (c) => (c.section >= 1 || c.pos % 2 === 0) && { i: 'lyre', n: GIZA_OUD[c.pos], d: 1.8, v: 0.04, pan: -0.25 },
    (c) => (c.section === 1 || c.section === 2 || c.full) && lineAt(GIZA_NEY, c.sb, c.pos, (n, d) => ({ i: 'aulos', n, d, v: 0.05, pan: 0.15 })),
    (c) => c.danger && c.pos % 2 === 1 && { i: 'lyre', n: HIJAZ[7 + ((c.b >> 1) % 8)], d: 1.5, v: 0.032, pan: 0.4 },
  ],
};

// ---------------------------------------------------------------- ephesus: D minor, 124 bpm
const EPHESUS_CHORDS: Chord[] = [[62, m], [58, M], [60, M], [57, m]];
const ephesusChord = (c: Sixteenth) => EPHESUS_CHORDS[c.bar % 4];
const EPHESUS_FIGURE = [0, 2, 3, 1, 3, 2, 3, 2];
const EPHESUS_THEME: Line = [
  [[0, 74, 6], [6, 72, 2], [8, 69, 4], [12, 72, 4]],
  [[0, 74, 4], [4, 77, 4], [8, 76, 4], [12, 74, 4]],
  [[0, 72, 6], [6, 76, 2], [8, 79, 4], [12, 76, 4]],
  [[0, 76, 12], [12, 72, 4]],
  [[0, 74, 4], [4, 77, 4], [8, 81, 6], [14, 79, 2]],
  [[0, 77, 6], [6, 74, 2], [8, 70, 4], [12, 74, 4]],
  [[0, 72, 4], [4, 76, 4], [8, 79, 4], [12, 77, 4]],
  [[0, 73, 8], [8, 76, 8]],
];
const EPHESUS_ANSWERS: Line = [
  [],
  [[0, 69, 4], [4, 72, 4], [8, 74, 8]],
  [],
  [[0, 77, 4], [4, 76, 4], [8, 74, 8]],
];
const sanctuary = (c: Sixteenth) => c.breakdown;
const ephesusTrack: Score = {
  name: 'ephesusTrack', tempo: 124, length: 512,
  intro: [(c) => c.pos === 0 && { i: 'snare', v: 0.34 }],
  rules: [
    (c) => !sanctuary(c) && (c.pos === 0 || c.pos === 10) && { i: 'kick', v: c.full ? 0.55 : 0.46 },
    (c) => (sanctuary(c) ? c.pos === 0 || c.pos === 8 : c.pos === 4 || c.pos === 12) && { i: 'doum', v: 0.32 },
    (c) => !sanctuary(c) && c.pos === 8 && { i: 'snare', v: 0.36 },
    (c) => c.danger && c.pos % 2 === 1 && { i: 'kick', v: 0.3 },
    (c) => (c.pos === 0 || (c.section >= 1 && c.pos === 8)) && { i: 'bell', n: arpTones(ephesusChord(c), 74)[c.pos ? 2 : 0], v: 0.04, pan: c.pos ? 0.3 : -0.3 },
    (c) => c.pos === 0 && { i: 'pad', notes: voiced(ephesusChord(c), 55), d: 16, v: 0.04, cut: 1000 },
    (c) => c.pos === 0 && (sanctuary(c) || c.full) && { i: 'pad', notes: voiced(ephesusChord(c), 67), d: 16, v: 0.024, cut: 1800 },
    (c) => !c.danger && c.pos % 2 === 0 && { i: 'lyre', n: arpTones(ephesusChord(c), 62)[EPHESUS_FIGURE[c.pos / 2]], d: 2, v: 0.036, pan: 0.2 },
    (c) => c.danger && { i: 'lyre', n: arpTones(ephesusChord(c), 74)[[0, 1, 2, 3, 2, 1][c.pos % 6]], d: 1.5, v: 0.034, pan: 0.2 },
    (c) => (c.section === 1 || c.section === 3) && lineAt(EPHESUS_THEME, c.sb, c.pos, (n, d) => ({ i: 'lead', n, d, v: 0.05, pan: -0.1 })),
    (c) => sanctuary(c) && lineAt(EPHESUS_ANSWERS, c.sb, c.pos, (n, d) => ({ i: 'aulos', n, d, v: 0.045, pan: 0.25 })),
  ],
};

// ---------------------------------------------------------------- cave: around D, 96 bpm
const CAVE_CHAINS: Chord[] = [[50, m], [46, M], [50, m], [45, m]];
const CAVE_DESCENT: Chord[] = [[50, m], [48, M], [46, M], [45, M]];
const caveChord = (c: Sixteenth) => (c.section >= 2 ? CAVE_DESCENT : CAVE_CHAINS)[c.sb >> 1];
const CAVE_OSTINATO: [number, number][] = [[0, 3], [3, 2], [6, 1], [10, 2]];
const CAVE_LAMENT: Line = [
  [[0, 69, 8], [8, 70, 4], [12, 69, 4]],
  [[0, 67, 12], [12, 65, 4]],
  [[0, 65, 4], [4, 67, 4], [8, 69, 8]],
  [[0, 62, 16]],
  [[0, 74, 8], [8, 72, 4], [12, 70, 4]],
  [[0, 69, 12], [12, 67, 4]],
  [[0, 65, 6], [6, 64, 2], [8, 62, 8]],
  [[0, 61, 8], [8, 62, 8]],
];
const CAVE_COUNTER: Line = [[[4, 62, 8], [12, 65, 4]], [[4, 64, 8]], [[4, 58, 8]], [[4, 57, 12]]];
const DROPS = [86, 89, 93, 91, 88];
const dropAt = (b: number) => ((b * 2654435761) >>> 0) % 11 === 0;
const caveTrack: Score = {
  name: 'caveTrack', tempo: 96, length: 512,
  intro: [
    (c) => (c.pos === 0 || c.pos === 3) && { i: 'doum', v: c.pos ? 0.24 : 0.34 },
    (c) => c.bar % 2 === 0 && c.pos === 0 && { i: 'bass', n: 38, d: 30, v: 0.11, cut: 300, env: 1 },
  ],
  rules: [
    (c) => c.sb % 2 === 0 && c.pos === 0 && { i: 'pad', notes: voiced(caveChord(c), 38), d: 32, v: 0.05, cut: 600 },
    (c) => c.section >= 2 && c.sb % 2 === 0 && c.pos === 0 && { i: 'pad', notes: voiced(caveChord(c), 62), d: 32, v: 0.02, cut: 1400, pan: 0.2 },
    (c) => c.pos === 0 && { i: 'kick', v: c.full ? 0.55 : 0.4 },
    (c) => c.pos === 3 && { i: 'doum', v: c.full ? 0.4 : 0.28 },
    (c) => c.section >= 2 && (c.pos === 10 || (c.full && c.pos === 14)) && { i: 'tek', v: 0.18 },
    (c) => c.full && (c.pos === 8 || (c.sb === 7 && c.pos >= 12)) && { i: 'snare', v: c.pos === 8 ? 0.34 : 0.2 },
    (c) => c.full && c.pos % 2 === 0 && { i: 'hat', v: 0.07 },
    (c) => {
      const gap = c.section === 2 && !c.danger;
      if (gap && c.sb === 6) return null;
      if (gap && c.sb === 7) return { i: 'bass', n: caveChord(c)[0] - 12 + Math.floor((c.pos * 12) / 16), d: 1, v: 0.08 + 0.004 * c.pos, cut: 500 };
      return c.pos % 2 === 0 && { i: 'bass', n: caveChord(c)[0] - 12, d: 1.8, v: 0.09, cut: 380 };
    },
    (c) => {
      const hit = CAVE_OSTINATO.find(([p]) => p === c.pos);
      if (!hit) return null;
      const n = arpTones(caveChord(c), 62)[hit[1]];
      return [{ i: 'lyre', n, d: 3, v: 0.04, pan: -0.2 }, { i: 'lyre', n, d: 3, v: 0.014, pan: 0.35, at: 3 }];
    },
    (c) => (c.section === 1 || c.section === 3) && lineAt(CAVE_LAMENT, c.sb, c.pos, (n, d) => [
      { i: 'aulos', n, d, v: 0.045, pan: -0.1 },
      { i: 'aulos', n, d, v: 0.014, pan: 0.45, at: 3 },
    ]),
    (c) => c.section === 3 && c.sb >= 4 && lineAt(CAVE_COUNTER, c.sb - 4, c.pos, (n, d) => ({ i: 'aulos', n, d, v: 0.03, pan: 0.3 })),
    (c) => c.section === 0 && c.pos % 2 === 1 && dropAt(c.b) && { i: 'bell', n: DROPS[c.b % DROPS.length], v: 0.022, pan: ((c.b % 7) - 3) / 5 },
  ],
};

export const SCORES: Record<ScoreName, Score> = { menuTrack, selectTrack, fightTrack, gizaTrack, ephesusTrack, caveTrack };

/** The score a scene plays on an arena. */
export function scoreFor(musical: string, stage: string | null): Score {
  if (musical === 'fight' || musical === 'intro') {
    if (stage === 'cave') return caveTrack;
    if (stage === 'giza') return gizaTrack;
    if (stage === 'ephesus') return ephesusTrack;
    return fightTrack;
  }
  return musical === 'select' ? selectTrack : menuTrack;
}

/** The notes of one sixteenth (pure). */
export function notesAt(score: Score, beat: number, flags: Flags = {}): Note[] {
  const b = ((Math.floor(beat) % score.length) + score.length) % score.length;
  const bar = Math.floor(b / 16);
  const section = Math.floor(bar / 8);
  const intro = !!flags.intro && !!score.intro;
  const danger = !!flags.danger && !intro;
  const c: Sixteenth = {
    b, bar, pos: b % 16, section, sb: bar % 8, danger, intro, sparse: !!flags.sparse,
    full: section === 3 || danger, breakdown: section === 2 && !danger && !intro,
  };
  const out: Note[] = [];
  for (const rule of intro ? score.intro! : score.rules) {
    const made = rule(c);
    if (!made) continue;
    if (Array.isArray(made)) out.push(...made);
    else out.push(made);
  }
  return out;
}

/** Plays a sixteenth's notes at audio time `t`, a sixteenth lasting `step` seconds. */
export function playNotes(s: Voicing, notes: Note[], t: number, step: number): void {
  for (const note of notes) {
    const at = t + (note.at ?? 0) * step;
    const d = (note.d ?? 1) * step;
    switch (note.i) {
      case 'kick': band.kick(s, at, note.v); break;
      case 'snare': band.snare(s, at, note.v, note.pan); break;
      case 'hat': band.hat(s, at, note.v, !!note.open, note.pan); break;
      case 'doum': band.doum(s, at, note.v); break;
      case 'tek': band.tek(s, at, note.v, note.pan); break;
      case 'lyre': band.lyre(s, note.n!, at, d, note.v, note.pan); break;
      case 'pad': band.pad(s, note.notes!, at, d, note.v, note.cut, note.pan); break;
      case 'bass': band.bass(s, note.n!, at, d, note.v, note.cut, note.env); break;
      case 'lead': band.lead(s, note.n!, at, d, note.v, note.pan, note.cut); break;
      case 'aulos': band.aulos(s, note.n!, at, d, note.v, note.pan); break;
      case 'bell': band.bell(s, note.n!, at, note.v, note.pan); break;
      case 'stab': band.stab(s, note.notes!, at, d, note.v, note.pan); break;
    }
  }
}
