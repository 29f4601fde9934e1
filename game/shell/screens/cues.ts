// The menus' own sound cues: `select` when a cursor, fighter, palette or arena changes (the
// roster index varies the pitch; an arena uses 3) and `ready` when a player locks in.
import { shell } from '../state';

export function menuCue(type: 'select' | 'ready', character = 0): void {
  shell.sound?.event({ type, character });
}
