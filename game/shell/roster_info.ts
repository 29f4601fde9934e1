// The roster as the shell's overlays need it (names, glow colours, the training string); one
// table with the menus' (screens/roster_content.ts).
import { fighters, type FighterInfo } from './screens/roster_content';

export type RosterInfo = FighterInfo;

export function rosterInfo(): RosterInfo[] {
  return fighters();
}

export function fighterInfo(char: unknown): RosterInfo | null {
  const i = Number(char);
  return Number.isInteger(i) ? fighters()[i] ?? null : null;
}
