// The page's view of the frame data the engine measures: the tables, sandbox runs and the shared
// presentation of values (signs, tags, colour classes). Nothing is computed here; errors are
// logged and never stop the game.
import { shell } from '../shell/state';

/** One move of a character's frame table, as the engine measured it. */
export interface FrameEntry {
  key: string;
  input: string;
  label: string;
  level: string;
  startup: number;
  damage: number;
  reach: number;
  advance: number;
  homing: boolean;
  track: string;
  bounce: boolean;
  down: boolean;
  launch: number;
  rank: number;
  type: string;
  sig: boolean;
  block: number | null;
  blockTag: string;
  hit: number | null;
  hitTag: string;
}

/** A live or sandbox measurement (the engine's record). */
export interface Measurement {
  att: number;
  def: number;
  char: number;
  key: string;
  label: string;
  atkId: number;
  startup: number;
  hitFrame: number;
  result: 'BLOCK' | 'COUNTER' | 'PUNISH' | 'HIT';
  vf: number;
  remaining: number;
  attFree: number | null;
  defFree: number | null;
  adv: number | null;
  tag: string;
  done: boolean;
  doneFrame: number;
}

/** The last move a fighter started (`fdStart` on the game). */
export interface MoveStart {
  id: number;
  key: string;
  char: number;
  frame: number;
  move: { label: string; start: number };
}

const tables = new Map<number, FrameEntry[]>();

/** A character's frame table: measured once by the engine, then kept for the page's life. */
export function frameTable(char: number): FrameEntry[] {
  const cached = tables.get(char);
  if (cached) return cached;
  const engine = shell.engine;
  if (!engine) return [];
  try {
    const table = JSON.parse(engine.frameTable(char)) as FrameEntry[];
    if (engine.frameTableReady(char)) tables.set(char, table);
    return table;
  } catch (e) {
    console.error('Frame table unavailable', e);
    return [];
  }
}

export function frameEntry(char: number, key: string): FrameEntry | undefined {
  return frameTable(char).find((e) => e.key === key);
}

/** The signed advantage or a table cell ("+4", "−3", "±0", "—", "KND", "STRING"). */
export function cellText(adv: number | null | undefined, tag: string, hitCell: boolean): string {
  const engine = shell.engine;
  if (!engine) return '—';
  const known = typeof adv === 'number';
  return engine.frameCellText(known, known ? adv : 0, tag ?? '', hitCell);
}

/** knd, plus, even, unsafe, minus, or "" when there is no value. */
export function colourClass(adv: number | null | undefined, tag: string): string {
  const engine = shell.engine;
  if (!engine) return '';
  const known = typeof adv === 'number';
  return engine.frameColourClass(known, known ? adv : 0, tag ?? '');
}

export function bestPunisher(char: number, adv: number): FrameEntry | null {
  const engine = shell.engine;
  if (!engine) return null;
  try {
    return JSON.parse(engine.frameBestPunisher(char, adv)) as FrameEntry | null;
  } catch (e) {
    console.error('Best punisher unavailable', e);
    return null;
  }
}

export function keyOf(attack: { key: string; label: string } | null | undefined): string | null {
  const engine = shell.engine;
  if (!engine || !attack) return null;
  return engine.frameKeyOf(String(attack.key), String(attack.label ?? ''));
}

/** A sandbox result: the move as it ran and its measurement, or null when it cannot start. */
export interface SandboxResult {
  move: Record<string, unknown>;
  measurement: Measurement | null;
}

export function measure(char: number, key: string, block: boolean): SandboxResult | null {
  const engine = shell.engine;
  return engine ? (JSON.parse(engine.frameMeasure(char, key, !!block)) as SandboxResult | null) : null;
}

export function simOnce(char: number, key: string, block: boolean, distance: number): SandboxResult | null {
  const engine = shell.engine;
  return engine
    ? (JSON.parse(engine.frameSimOnce(char, key, !!block, Number(distance))) as SandboxResult | null)
    : null;
}

/** Builds the tables of both selected fighters once the assets are in, ahead of first use. */
export function startWarmUp(): void {
  const poll = window.setInterval(() => {
    if (!shell.ready || !shell.assets) return;
    window.clearInterval(poll);
    window.setTimeout(() => {
      for (const pick of shell.selection) frameTable(pick.char);
    }, 1500);
  }, 500);
}
