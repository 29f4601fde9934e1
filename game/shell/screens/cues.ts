// The menus' own sound cues: `select` when a cursor, fighter or palette changes (the fighter's
// roster index varies the pitch) and `ready` when a player locks in. They go to the sound
// system's cue table, which the synthesiser provides; a sound system without one stays silent.
import { shell } from '../state';

interface CueTarget {
  cue?(event: { type: string; character: number }): void;
}

export function menuCue(type: 'select' | 'ready', character = 0): void {
  (shell.sound as CueTarget | null)?.cue?.({ type, character });
}
