// A fighter's move records as the engine builds them. The engine hands a move record out only
// when a fighter starts it (the "attack" event), so each record is read by starting the move on
// the live simulation and putting the saved state back; a record never changes during a page's
// life, so each fighter is read once.
import type { SimHandle } from '../engine_module';
import { shell } from '../state';

/** The fields of a move record the command lists show. */
export interface MoveRecord {
  key: string;
  label: string;
  level: string;
  type: string;
  start: number;
  damage: number;
  launch: number;
  down: boolean;
  armor: boolean;
  multi: number[];
}

/** A move as the player makes it: its key, and whether it is made out of a crouch. */
export interface MoveInput {
  key: string;
  crouch: boolean;
}

/** Every distinct way to make a move: the keys, and the crouching variants that differ. */
export const PROBED_INPUTS: readonly MoveInput[] = [
  ...['lp', 'rp', 'lk', 'rk', 'df1', 'df2', 'f2', 'f3', 'f4', 'bothK', 'special', 'rise', 'throw', 'throwR', 'super']
    .map((key) => ({ key, crouch: false })),
  ...['lk', 'rk', 'bothK', 'throw'].map((key) => ({ key, crouch: true })),
];

export const inputId = (m: MoveInput): string => (m.crouch ? `d:${m.key}` : m.key);

/** Steps held down before the button, so that the fighter is crouching when it arrives. */
const CROUCH_STEPS = 1;

const cache = new Map<number, Map<string, MoveRecord>>();

function drain(sim: SimHandle): { type: string; move?: MoveRecord }[] {
  const text = sim.drainEvents();
  return text ? JSON.parse(text) : [];
}

/** Starts `input` from the fight's first frame; the record of the move it began, if any. */
function readMove(sim: SimHandle, fresh: string, input: MoveInput): MoveRecord | null {
  if (sim.adoptState(fresh)) return null;
  drain(sim);
  const y = input.crouch ? -1 : 0;
  for (let i = 0; input.crouch && i < CROUCH_STEPS; i++) {
    sim.setInput(0, 0, y, 0, false, false, false, '');
    sim.step();
  }
  sim.setInput(0, 0, y, 0, false, false, false, input.key);
  sim.step();
  const events = [...drain(sim)];
  // Some moves wait a step for their command to resolve.
  if (!events.some((e) => e.type === 'attack')) {
    sim.setInput(0, 0, y, 0, false, false, false, '');
    sim.step();
    events.push(...drain(sim));
  }
  const move = events.find((e) => e.type === 'attack')?.move;
  return move && move.key === input.key ? move : null;
}

/**
 * Reads every move of roster entry `char`. The live game is saved first and restored exactly
 * afterwards and the probe's events are dropped, so nothing of it reaches the match or the page.
 */
function probe(char: number): Map<string, MoveRecord> {
  const out = new Map<string, MoveRecord>();
  const game = shell.game;
  if (!game) return out;
  const sim = game.sim;
  // The shell drains the queue after every engine call, so it is empty here.
  const saved = sim.saveState();
  try {
    if (sim.setGameField('cinematics', 'false')) return out;
    // Both fighters full of meter, so the signature moves and the super start too.
    if (sim.start('local', char, 0, char === 0 ? 1 : 0, 0)) return out;
    sim.setFighterField(0, 'meter', '100');
    sim.setFighterField(1, 'meter', '100');
    const fresh = sim.saveState();
    for (const input of PROBED_INPUTS) {
      const move = readMove(sim, fresh, input);
      if (move) out.set(inputId(input), move);
    }
  } catch (e) {
    console.warn('Move list unavailable', e);
  } finally {
    const error = sim.adoptState(saved);
    if (error) console.error('Restoring the game after reading moves failed:', error);
    sim.drainEvents();
  }
  return out;
}

/** The moves of roster entry `char` by input id (see `inputId`); read once, then cached. */
export function movesOf(char: number): Map<string, MoveRecord> {
  let moves = cache.get(char);
  if (!moves) {
    moves = probe(char);
    if (moves.size) cache.set(char, moves);
  }
  return moves;
}

/** The name part of a label (after the first "·"), or the whole label. */
export function moveName(label: string): string {
  const dot = label.indexOf('·');
  return (dot < 0 ? label : label.slice(dot + 1)).trim();
}

/** The notation part of a label (before the first "·"), or none. */
export function moveNotation(label: string): string {
  const dot = label.indexOf('·');
  return dot < 0 ? '' : label.slice(0, dot).trim();
}

/** The level tag of a row: "THROW", or the level with multi-hit, launch, knockdown and armour. */
export function moveTag(move: MoveRecord): string {
  if (move.level === 'throw' || move.type === 'throw') return 'THROW';
  let tag = (move.level || 'mid').toUpperCase();
  const hits = move.multi?.length ?? 0;
  if (hits > 1) tag += ` · ${hits} HITS`;
  else if (move.launch > 0) tag += ' · LAUNCH';
  else if (move.down) tag += ' · KNOCKDOWN';
  if (move.armor) tag += ' · ARMOR';
  return tag;
}
