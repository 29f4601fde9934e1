// The roster as the shell's overlays need it: names, glow colours and the training string,
// read once from the engine's table.
import { shell } from './state';

export interface RosterInfo {
  id: string;
  name: string;
  short: string;
  glow: string;
  /** The string the training panel suggests, in button notation. */
  route: string;
}

let table: RosterInfo[] | null = null;

export function rosterInfo(): RosterInfo[] {
  if (!table) {
    if (!shell.engine) return [];
    table = (JSON.parse(shell.engine.rosterJson()) as RosterInfo[]).map((r) => ({
      id: r.id, name: r.name, short: r.short, glow: r.glow, route: r.route,
    }));
  }
  return table;
}

export function fighterInfo(char: unknown): RosterInfo | null {
  const i = Number(char);
  return Number.isInteger(i) ? rosterInfo()[i] ?? null : null;
}
