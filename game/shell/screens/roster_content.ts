// What the menus show about each fighter. Name, style line and default palette come from the
// engine's roster; the presentation lines the engine does not publish (short name, epithet,
// origin, glow, stance name, grid caption, showcase quotation) and the palette names and
// colours are kept here, by roster index, and checked against the engine's roster id.
import { shell } from '../state';

export interface FighterInfo {
  index: number;
  id: string;
  name: string;
  short: string;
  epithet: string;
  origin: string;
  style: string;
  palette: number;
  glow: string;
  stance: string;
  role: string;
  quote: string;
}

export interface PaletteInfo {
  name: string;
  color: string;
}

interface Presentation {
  id: string;
  short: string;
  epithet: string;
  origin: string;
  glow: string;
  stance: string;
  role: string;
  quote: string;
}

const PRESENTATION: readonly Presentation[] = [
  { id: 'plato', short: 'THALES', epithet: 'THE MILESIAN', origin: 'MILETUS', glow: '#75caff',
    stance: 'Miletian open guard', role: 'FOOTWORK & PALMS',
    quote: 'Water is the first principle of all things.' },
  { id: 'parmenides', short: 'PARMENIDES', epithet: 'THE ELEATIC', origin: 'ELEA', glow: '#ceaeff',
    stance: 'Eleatic rooted guard', role: 'POWER & ARMOR',
    quote: 'What is, is. What is not, cannot be moved.' },
  { id: 'pythagoras', short: 'PYTHAGORAS', epithet: 'THE HARMONIST', origin: 'SAMOS', glow: '#f8d78e',
    stance: 'Harmonic mobile guard', role: 'RHYTHM & KICKS',
    quote: 'All is number, and every number strikes in time.' },
  { id: 'heraclitus', short: 'HERACLITUS', epithet: 'THE EVER-LIVING FIRE', origin: 'EPHESUS', glow: '#ff8745',
    stance: 'Ember pressure guard', role: 'ELBOWS & PRESSURE',
    quote: 'No one steps into the same fight twice.' },
  { id: 'plato_athens', short: 'PLATO', epithet: 'THE IDEALIST', origin: 'ATHENS', glow: '#aad8ff',
    stance: 'Academy boxer-wrestler guard', role: 'WRESTLING & THROWS',
    quote: 'Your punch is a shadow. Mine is the Form.' },
  { id: 'socrates', short: 'SOCRATES', epithet: 'THE QUESTIONER', origin: 'ATHENS', glow: '#a2d5b4',
    stance: 'Socratic compact guard', role: 'CLINCH & COUNTERS',
    quote: 'The unexamined guard is not worth keeping.' },
  { id: 'aristotle', short: 'ARISTOTLE', epithet: 'THE PERIPATETIC', origin: 'STAGIRA', glow: '#f0ce78',
    stance: 'Lyceum measured guard', role: 'PRECISION & KICKS',
    quote: 'Virtue lies in the mean, and so does the range.' },
  { id: 'epicurus', short: 'EPICURUS', epithet: 'OF THE GARDEN', origin: 'SAMOS', glow: '#f2b0c6',
    stance: 'Garden timid guard', role: 'SLAPS & PANIC',
    quote: 'Death is nothing to us. Pain, however, is a concern.' },
  { id: 'plotinus', short: 'PLOTINUS', epithet: 'THE NEOPLATONIST', origin: 'LYCOPOLIS', glow: '#ece4ff',
    stance: 'Contemplative open guard', role: 'PALMS & RADIANCE',
    quote: 'Never cease sculpting your own statue.' },
  { id: 'julian', short: 'JULIAN', epithet: 'THE PHILOSOPHER-EMPEROR', origin: 'CONSTANTINOPLE', glow: '#ffc861',
    stance: 'Legionary forward guard', role: 'ELBOWS & CHARGES',
    quote: 'King Helios marches with me, and so do my elbows.' },
  { id: 'marcus', short: 'MARCUS', epithet: 'THE STOIC EMPEROR', origin: 'ROME', glow: '#e2cf9f',
    stance: 'Stoic high guard', role: 'PARRIES & COUNTERS',
    quote: 'What stands in the way becomes the way.' },
  { id: 'thoth', short: 'THOTH', epithet: 'LORD OF WRITING', origin: 'HERMOPOLIS', glow: '#9cc7ff',
    stance: 'Temple staff guard', role: 'STAFF & SPELLS',
    quote: 'What I have written, no hand can unwrite.' },
];

/** The tunic palettes in table order. */
export const PALETTES: readonly PaletteInfo[] = [
  { name: 'AEGEAN', color: '#245f96' },
  { name: 'WINE', color: '#852d45' },
  { name: 'SAFFRON', color: '#b88628' },
  { name: 'IVORY', color: '#d4cbb2' },
  { name: 'LAUREL', color: '#3c6e59' },
  { name: 'TYRIAN', color: '#663b83' },
  { name: 'ROSE', color: '#d06b98' },
  { name: 'NOUS', color: '#8a84c6' },
  { name: 'SOL', color: '#b3472b' },
  { name: 'PORPHYRY', color: '#5b2449' },
  { name: 'LAPIS', color: '#23478f' },
];

let roster: FighterInfo[] | null = null;

/** The roster in engine order with its presentation lines; empty before the engine exists. */
export function fighters(): FighterInfo[] {
  if (roster) return roster;
  const engine = shell.engine;
  if (!engine) return [];
  const entries = JSON.parse(engine.rosterJson()) as { id: string; name: string; style: string; palette: number }[];
  roster = entries.map((entry, index) => {
    const extra = PRESENTATION[index];
    // A reordered engine roster must not put one fighter's lines under another's name.
    if (!extra || extra.id !== entry.id) throw new Error(`No menu lines for roster entry ${entry.id}`);
    return {
      index,
      id: entry.id,
      name: entry.name,
      style: entry.style,
      palette: Number(entry.palette) || 0,
      short: extra.short,
      epithet: extra.epithet,
      origin: extra.origin,
      glow: extra.glow,
      stance: extra.stance,
      role: extra.role,
      quote: extra.quote,
    };
  });
  return roster;
}

/** The number of palettes the engine accepts (the table above names them). */
export function paletteCount(): number {
  const count = shell.engine ? shell.engine.paletteCount() : PALETTES.length;
  return Math.min(count, PALETTES.length);
}

const signatures = new Map<number, string>();

/**
 * The fighter's signature special as the engine names it: the label of the move his
 * `special` command starts, read once from a private simulation that runs a single step.
 */
export function signatureName(char: number): string {
  const known = signatures.get(char);
  if (known !== undefined) return known;
  const engine = shell.engine;
  if (!engine) return '';
  const sim = new engine.Sim(1);
  let label = '';
  try {
    sim.setGameField('cinematics', 'false');
    const error = sim.start('training', char, 0, char === 0 ? 1 : 0, 0);
    if (error) throw new Error(error);
    sim.drainEvents();
    sim.setInput(0, 0, 0, 0, false, false, false, 'special');
    sim.step();
    sim.drainEvents();
    const attack = JSON.parse(sim.getFighterField(0, 'attack')) as { key?: string; label?: string } | null;
    if (attack && attack.key === 'special' && attack.label) label = attack.label;
  } finally {
    sim.delete();
  }
  signatures.set(char, label);
  return label;
}

/** Story progress, once story mode is on the page: which fighters it still keeps locked. */
interface StoryLocks {
  isLocked(char: number): boolean;
}

/**
 * Whether story mode still keeps this fighter locked. Only story progress can lock a fighter,
 * so without story mode on the page every fighter is free.
 */
export function isStoryLocked(char: number): boolean {
  const story = (window as unknown as { ZORV_STORY?: StoryLocks }).ZORV_STORY;
  return story ? story.isLocked(char) : false;
}

/** The toast a locked fighter answers with. */
export function lockedMessage(char: number): string {
  const f = fighters()[char];
  return `${f ? f.short : 'He'} is locked · defeat him in Story Mode to unlock him.`;
}
