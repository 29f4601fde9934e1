// What the screens show about each fighter. Names, epithet, origin, glow, style line, signature
// special, training string and default palette come from the engine's roster, the palettes from
// its palette table; the lines only the menus use (stance name, grid caption, showcase
// quotation) are kept here by roster index and checked against the engine's roster id.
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
  special: string;
  /** The string the training panel suggests, in button notation. */
  route: string;
}

export interface PaletteInfo {
  name: string;
  color: string;
  glow: string;
}

interface Presentation {
  id: string;
  stance: string;
  role: string;
  quote: string;
}

const PRESENTATION: readonly Presentation[] = [
  { id: 'plato', stance: 'Miletian open guard', role: 'FOOTWORK & PALMS',
    quote: 'Water is the first principle of all things.' },
  { id: 'parmenides', stance: 'Eleatic rooted guard', role: 'POWER & ARMOR',
    quote: 'What is, is. What is not, cannot be moved.' },
  { id: 'pythagoras', stance: 'Harmonic mobile guard', role: 'RHYTHM & KICKS',
    quote: 'All is number, and every number strikes in time.' },
  { id: 'heraclitus', stance: 'Ember pressure guard', role: 'ELBOWS & PRESSURE',
    quote: 'No one steps into the same fight twice.' },
  { id: 'plato_athens', stance: 'Academy boxer-wrestler guard', role: 'WRESTLING & THROWS',
    quote: 'Your punch is a shadow. Mine is the Form.' },
  { id: 'socrates', stance: 'Socratic compact guard', role: 'CLINCH & COUNTERS',
    quote: 'The unexamined guard is not worth keeping.' },
  { id: 'aristotle', stance: 'Lyceum measured guard', role: 'PRECISION & KICKS',
    quote: 'Virtue lies in the mean, and so does the range.' },
  { id: 'epicurus', stance: 'Garden timid guard', role: 'SLAPS & PANIC',
    quote: 'Death is nothing to us. Pain, however, is a concern.' },
  { id: 'plotinus', stance: 'Contemplative open guard', role: 'PALMS & RADIANCE',
    quote: 'Never cease sculpting your own statue.' },
  { id: 'julian', stance: 'Legionary forward guard', role: 'ELBOWS & CHARGES',
    quote: 'King Helios marches with me, and so do my elbows.' },
  { id: 'marcus', stance: 'Stoic high guard', role: 'PARRIES & COUNTERS',
    quote: 'What stands in the way becomes the way.' },
  { id: 'thoth', stance: 'Temple staff guard', role: 'STAFF & SPELLS',
    quote: 'What I have written, no hand can unwrite.' },
];

let palettes: PaletteInfo[] | null = null;

/** The tunic palettes in table order; empty before the engine exists. */
export function palettesTable(): PaletteInfo[] {
  if (!palettes && shell.engine) palettes = JSON.parse(shell.engine.palettesJson()) as PaletteInfo[];
  return palettes ?? [];
}

let roster: FighterInfo[] | null = null;

/** The roster in engine order with its presentation lines; empty before the engine exists. */
export function fighters(): FighterInfo[] {
  if (roster) return roster;
  const engine = shell.engine;
  if (!engine) return [];
  const entries = JSON.parse(engine.rosterJson()) as (Omit<FighterInfo, 'index' | 'stance' | 'role' | 'quote'>)[];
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
      short: entry.short,
      epithet: entry.epithet,
      origin: entry.origin,
      glow: entry.glow,
      special: entry.special,
      route: entry.route,
      stance: extra.stance,
      role: extra.role,
      quote: extra.quote,
    };
  });
  return roster;
}

/** The number of palettes the engine accepts. */
export function paletteCount(): number {
  return palettesTable().length;
}

/** The fighter's signature special as the engine names it. */
export function signatureName(char: number): string {
  return fighters()[char]?.special ?? '';
}

/** Story progress, once story mode is on the page: which fighters it still keeps locked. */
interface StoryLocks {
  isLocked(char: number): boolean;
  /** `allow` is set only while a story bout starts, so that it may use locked fighters. */
  readonly state?: { allow?: boolean };
}

/** Whether a start now in progress may use locked fighters (a story bout being started). */
export function lockedPicksAllowed(): boolean {
  const story = (window as unknown as { ZORV_STORY?: StoryLocks }).ZORV_STORY;
  return !!story?.state?.allow;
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
