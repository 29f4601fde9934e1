// The shell's game-event sink. Each feature (sound, effects, banners, rumble, replay) reacts
// here in a fixed order; the last events are kept for automation drivers.
import type { GameEvent } from './game';
import { showMatchResult } from './modals/match_modal';
import { shell } from './state';

const LOG_LIMIT = 512;
export const eventLog: GameEvent[] = [];

export function onGameEvent(event: GameEvent): void {
  eventLog.push(event);
  if (eventLog.length > LOG_LIMIT) eventLog.splice(0, eventLog.length - LOG_LIMIT);
  // Control begins or a result completes: presses made before it must not act after it.
  if (event.type === 'fight' || event.type === 'clearInputs') shell.input?.clear();
  if (event.type === 'match') showMatchResult(Number(event.winner));
}
