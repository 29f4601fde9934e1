// The match result: the winner, the match's counters, and the way on (rematch or fighter
// select, handed in through setMatchActions). Closing it reopens it until a choice is made.
import { openModal } from '../modals';
import { shell } from '../state';
import { shortName } from './roster_names';

export interface MatchActions {
  rematch(): void;
  fighterSelect(): void;
}

const actions: MatchActions = { rematch() {}, fighterSelect() {} };

export function setMatchActions(wired: Partial<MatchActions>): void {
  Object.assign(actions, wired);
}

/** Summary counter element id → the game's statistic it shows, in display order. */
export const SUMMARY_COUNTERS: readonly [string, string][] = [
  ['match-hits', 'hits'],
  ['match-blocks', 'blocks'],
  ['match-throws', 'throws'],
  ['match-counters', 'counters'],
  ['match-punishes', 'punishes'],
  ['match-sidesteps', 'sidesteps'],
];

/** The counters from the game's statistics as they stand now. */
export function fillMatchSummary(): void {
  const stats = (shell.game?.record.stats ?? {}) as Record<string, number>;
  for (const [id, field] of SUMMARY_COUNTERS) {
    const el = document.getElementById(id);
    if (el) el.textContent = String(Math.round(Number(stats[field]) || 0));
  }
}

/** A mode that shows its own result (story mode): returns true when it took the result. */
let interceptResult: (winner: number) => boolean = () => false;

export function setResultInterceptor(intercept: (winner: number) => boolean): void {
  interceptResult = intercept;
}

/** The match is decided: name the winner (index into the fighters, or none for a draw). */
export function showMatchResult(winner: number): void {
  if (interceptResult(winner)) return;
  const fighters = shell.game?.record.fighters as { char: number }[] | undefined;
  const fighter = winner === 0 || winner === 1 ? fighters?.[winner] : undefined;
  const name = document.getElementById('winner-name');
  if (name) name.textContent = fighter ? shortName(Number(fighter.char)) : 'DRAW';
  openModal('match');
  fillMatchSummary();
}

export function bindMatchModal(): void {
  document.getElementById('match-rematch')?.addEventListener('click', () => actions.rematch());
  document.getElementById('match-select')?.addEventListener('click', () => actions.fighterSelect());
}
