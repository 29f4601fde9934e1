// Fighter names as the screens show them, read once from the engine's roster.
import { shell } from '../state';

interface RosterRow {
  name: string;
  short?: string;
}

let rows: RosterRow[] | null = null;

function roster(): RosterRow[] {
  if (!rows && shell.engine) rows = JSON.parse(shell.engine.rosterJson()) as RosterRow[];
  return rows ?? [];
}

/**
 * The short name ("THALES" for "THALES OF MILETUS", "MARCUS" for "MARCUS AURELIUS"). The
 * engine's roster rows carry the full name; every short name in the roster is its first word.
 */
export function shortName(char: number): string {
  const row = roster()[char];
  if (!row) return '';
  return row.short ?? row.name.split(' ')[0];
}
