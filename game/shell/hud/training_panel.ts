// The training panel: player 1's last move, combo, frame data and suggested string, the input
// history, spacing and states, and the dummy's behaviour.
import type { RecordView } from '../sim_view';
import { fighterInfo } from '../roster_info';
import { shell } from '../state';
import { byId, setText } from './dom';

/** Hand-picked strings for the first five fighters; the rest follow their string routes. */
const FIXED_ROUTES = [
  '1 › 2 › 3 › f+4', '1 › d/f+1 › 2', '1 › 2 › 3 › f+4', '1 › 2 › f+2', '1 › d/f+1 › f+3',
];
const HISTORY_SHOWN = 7;

export type DummyMode = 'stand' | 'guard' | 'sparring';

const DUMMY_LABELS: Record<DummyMode, string> = {
  stand: 'DUMMY: STAND',
  guard: 'DUMMY: GUARD ALL',
  sparring: 'DUMMY: SPARRING',
};
const NEXT_DUMMY: Record<DummyMode, DummyMode> = { stand: 'guard', guard: 'sparring', sparring: 'stand' };

/**
 * The measured frame-data line for a fighter's last move, or null while it is unmeasured. The
 * frame-data measurement supplies it; without one every move is unmeasured.
 */
let measuredLine: (fighter: RecordView) => string | null = () => null;
/** Refreshes the frame-data card that the measurement adds beside the panel. */
let refreshFrameCard: () => void = () => {};

export function setMeasuredLine(line: (fighter: RecordView) => string | null): void {
  measuredLine = line;
}

export function setFrameDataCardRefresh(refresh: () => void): void {
  refreshFrameCard = refresh;
}

export function trainingRoute(char: number): string {
  return FIXED_ROUTES[char] ?? fighterInfo(char)?.route ?? '';
}

export function dummyMode(game: RecordView): DummyMode {
  if (game.trainingCPU) return 'sparring';
  return game.trainingGuard ? 'guard' : 'stand';
}

/** The dummy button: stand → guard everything → spar with the CPU → stand. */
export function cycleDummy(): void {
  const game = shell.game?.record;
  if (!game) return;
  const next = NEXT_DUMMY[dummyMode(game)];
  game.trainingGuard = next === 'guard';
  game.trainingCPU = next === 'sparring';
  setText(byId('dummy-button'), DUMMY_LABELS[next]);
}

export function updateTrainingPanel(game: RecordView): void {
  const [p1, p2] = game.fighters as RecordView[];
  setText(byId('last-move'), String(p1.lastMove ?? ''));
  setText(byId('train-damage'), String(Math.round(Number(p1.comboTotal) || 0)));
  setText(byId('train-hits'), String(Math.round(Number(p1.comboCount) || 0)));
  setText(byId('train-frames'), measuredLine(p1) ?? 'LAND A HIT TO MEASURE');
  setText(byId('train-route'), trainingRoute(Number(p1.char)));
  const history = (p1.buttonHistory ?? []) as { code: string }[];
  setText(byId('input-history'), history.slice(-HISTORY_SHOWN).map((h) => h.code).join('  ›  '));
  const distance = Math.hypot(Number(p2.x) - Number(p1.x), Number(p2.z) - Number(p1.z));
  setText(byId('pro-train-distance'), `${distance.toFixed(2)} m`);
  setText(byId('pro-train-state'), `${String(p1.state).toUpperCase()} · ${String(p2.state).toUpperCase()}`);
  setText(byId('dummy-button'), DUMMY_LABELS[dummyMode(game)]);
}

export function refreshFrameDataCard(): void {
  refreshFrameCard();
}
