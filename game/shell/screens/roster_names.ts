// Fighter names as the screens show them.
import { fighters } from './roster_content';

/** The short name ("THALES" for "THALES OF MILETUS", "MARCUS" for "MARCUS AURELIUS"). */
export function shortName(char: number): string {
  return fighters()[char]?.short ?? '';
}
