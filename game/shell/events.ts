// The shell's game-event sink. Each feature (sound, effects, banners, rumble, replay) reacts
// here in a fixed order; the last events are kept for automation drivers.
import { directorEvent } from '../render/director';
import type { GameEvent } from './game';
import { flashHealthArea } from './hud/hud';
import { banner, hideBanner } from './notices/banner';
import { toast } from './notices/toast';
import { showMatchResult } from './modals/match_modal';
import { shell } from './state';
import { crowdReaction } from '../stages/arena';

const LOG_LIMIT = 512;
export const eventLog: GameEvent[] = [];

/** Features that show their own match result instead of the modal (online play's lobby). */
export const matchResultTakers: (() => boolean)[] = [];

const num = (v: unknown, fallback = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

function rumble(player: unknown, strength: number, ms: number): void {
  const slot = num(player, -1);
  if (slot === 0 || slot === 1) shell.input?.rumble(slot, strength, ms);
}

export function romanNumeral(n: number): string {
  const table: [number, string][] = [
    [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'],
    [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
  ];
  let rest = Math.max(1, Math.floor(n));
  let out = '';
  for (const [value, digits] of table) {
    while (rest >= value) {
      out += digits;
      rest -= value;
    }
  }
  return out;
}

function fighters(): { rounds: number; char: number }[] {
  return (shell.game?.record.fighters ?? []) as { rounds: number; char: number }[];
}

function roundCards(round: number): void {
  const training = shell.game?.record.mode === 'training';
  if (training) banner('FREE MOVEMENT · X / Z ARENA', 'TRAINING', 'TAB FOR COMMANDS');
  if (round >= 2) banner('FIRST TO TWO ROUNDS', `ROUND ${round}`, '', 1.1);
  if (training) return;
  const matchPoint = fighters().some((f) => f.rounds >= 1) ? 'MATCH POINT POSSIBLE' : 'FIRST TO TWO ROUNDS';
  if (round <= 1) banner('ZORVANE', 'ROUND I', matchPoint, 0.56);
  else banner('FIRST TO TWO ROUNDS', `ROUND ${romanNumeral(round)}`, matchPoint, 0.56);
}

export function onGameEvent(event: GameEvent): void {
  eventLog.push(event);
  if (eventLog.length > LOG_LIMIT) eventLog.splice(0, eventLog.length - LOG_LIMIT);
  // Sound first; it guards itself, so a failing cue never takes the reactions below with it.
  shell.sound?.event(event);
  directorEvent(event);
  const rank = num(event.rank);
  // The Colosseum's crowd rises with the live game (its roar is the sound system's crowd cue).
  if (shell.game?.record.phase !== 'menu') crowdReaction(String(event.type), rank);
  switch (event.type) {
    case 'clearInputs':
      shell.input?.clear();
      break;
    case 'hit':
      rumble(event.fighter, 0.32 + 0.09 * rank, 65 + 12 * rank);
      rumble(event.attacker, 0.15 + 0.025 * rank, 45);
      flashHealthArea(num(event.fighter, -1));
      break;
    case 'block':
      rumble(event.fighter, 0.2, 45);
      break;
    case 'super':
      rumble(event.fighter, 0.65, 180);
      banner('MELEE SUPER', String(event.name ?? ''), '', 0.65);
      break;
    case 'round':
      shell.resultShown = false;
      hideBanner();
      roundCards(num(event.round, 1));
      break;
    case 'fight':
      banner('', 'FIGHT', '', 0.65);
      // Control begins: presses made during the introduction must not act in the fight.
      shell.input?.clear();
      banner('', 'FIGHT', '', 0.46);
      break;
    case 'empty':
      if (num(event.fighter) === 0) {
        const text = event.kind === 'special'
          ? `Signature special requires ${num(event.required, 100)}% Insight.`
          : 'A super requires 100% Insight.';
        toast(text, 1.5);
      }
      break;
    case 'tech':
      banner('', 'THROW ESCAPE');
      break;
    case 'ko': {
      const small = event.timeout ? 'TIME UP' : '';
      banner(small, num(event.winner, -1) === -1 ? 'DRAW' : 'K.O.', '', 1.2);
      banner(small, 'K.O.', '', 0.88);
      break;
    }
    case 'victory':
      hideBanner();
      break;
    case 'match':
      if (!matchResultTakers.some((take) => take())) showMatchResult(num(event.winner, -1));
      break;
  }
}
