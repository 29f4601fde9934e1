// A fighter's move records as the engine builds them (every move standing, and the moves made
// out of a crouch that differ); read once per fighter, as a record never changes.
import { shell } from '../state';

/** The fields of a move record the command lists show. */
export interface MoveRecord {
  key: string;
  label: string;
  level: string;
  type: string;
  limb: string;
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

export const inputId = (m: MoveInput): string => (m.crouch ? `d:${m.key}` : m.key);

const cache = new Map<number, Map<string, MoveRecord>>();

/** The moves of roster entry `char` by input id (see `inputId`); read once, then cached. */
export function movesOf(char: number): Map<string, MoveRecord> {
  let moves = cache.get(char);
  if (moves) return moves;
  moves = new Map();
  const engine = shell.engine;
  if (!engine) return moves;
  try {
    const records = JSON.parse(engine.frameMoveRecords(char)) as Record<string, MoveRecord>;
    for (const [id, move] of Object.entries(records)) moves.set(id, move);
  } catch (e) {
    console.warn('Move list unavailable', e);
  }
  if (moves.size) cache.set(char, moves);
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
