// The names the command lists show for each fighter, from the shell's one roster table.
import { fighters } from '../screens/roster_content';

/** Number of roster entries, as the engine has them. */
export function rosterCount(): number {
  return fighters().length;
}

export const shortName = (char: number): string => fighters()[char]?.short ?? '';
export const stanceName = (char: number): string => fighters()[char]?.stance ?? '';
