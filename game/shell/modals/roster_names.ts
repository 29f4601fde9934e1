// The names the command lists show for each fighter. The engine's roster export carries the
// full name only; the short names and guard-stance names are the roster's own, in roster order.
import { shell } from '../state';

const SHORT_NAMES = [
  'THALES', 'PARMENIDES', 'PYTHAGORAS', 'HERACLITUS', 'PLATO', 'SOCRATES',
  'ARISTOTLE', 'EPICURUS', 'PLOTINUS', 'JULIAN', 'MARCUS', 'THOTH',
];

const STANCE_NAMES = [
  'Miletian open guard', 'Eleatic rooted guard', 'Harmonic mobile guard', 'Ember pressure guard',
  'Academy boxer-wrestler guard', 'Socratic compact guard', 'Lyceum measured guard', 'Garden timid guard',
  'Contemplative open guard', 'Legionary forward guard', 'Stoic high guard', 'Temple staff guard',
];

let rosterSize = -1;

/** Number of roster entries, as the engine has them. */
export function rosterCount(): number {
  if (rosterSize < 0 && shell.engine) rosterSize = (JSON.parse(shell.engine.rosterJson()) as unknown[]).length;
  return Math.max(0, rosterSize);
}

export const shortName = (char: number): string => SHORT_NAMES[char] ?? '';
export const stanceName = (char: number): string => STANCE_NAMES[char] ?? '';
