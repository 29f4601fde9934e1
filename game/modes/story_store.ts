// The story's saved values: the unlocked fighters ("zorv.unlocks.v1") and the journey in
// progress ("zorv.story.v1"), read and written only through the shell's guarded store.
//
// Unlocks are stored as roster indices in the order they were won; a list of the older text ids
// ("plotinus", "julian", "marcus", "thoth") names the same fighters. Anything unreadable reads
// as the default and is only overwritten when the player makes new progress. The values are
// also kept in memory, so with storage unavailable the journey and its unlocks last until the
// page is closed.
import { readStorage, writeStorage } from '../shell/storage';
import { CH, isLockable, LOCKABLE_IDS } from './story_chapters';

export const UNLOCKS_KEY = 'zorv.unlocks.v1';
export const PROGRESS_KEY = 'zorv.story.v1';

export interface StoryProgress {
  char: number;
  /** The fighter's palette; null when none (or an invalid one) was stored. */
  palette: number | null;
  chapter: number;
}

function parse(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The unlocked fighters from a stored text: unknown and repeated entries dropped. */
export function readUnlocks(text: string | null): number[] {
  const value = parse(text);
  if (!Array.isArray(value)) return [];
  const out: number[] = [];
  for (const entry of value) {
    const char = typeof entry === 'string' ? LOCKABLE_IDS[entry] : entry;
    if (typeof char === 'number' && isLockable(char) && !out.includes(char)) out.push(char);
  }
  return out;
}

const isIndex = (v: unknown, count: number): v is number =>
  typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < count;

/**
 * A journey in progress from a stored text, or null: the fighter must be a roster index and
 * the chapter a whole chapter index; a palette that is not a palette index reads as none.
 */
export function readProgress(text: string | null, rosterSize: number, paletteCount: number): StoryProgress | null {
  const value = parse(text);
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (!isIndex(record.char, rosterSize) || !isIndex(record.chapter, CH.length)) return null;
  return {
    char: record.char,
    palette: isIndex(record.palette, paletteCount) ? record.palette : null,
    chapter: record.chapter,
  };
}

/** The story's values: memory first, storage behind it. */
export class StoryStore {
  unlocks: number[] = [];
  progress: StoryProgress | null = null;

  constructor(private readonly rosterSize: () => number, private readonly paletteCount: () => number) {}

  /** Reads both values from storage (at boot, or on a driver's request). */
  load(): void {
    this.unlocks = readUnlocks(readStorage(UNLOCKS_KEY));
    this.progress = readProgress(readStorage(PROGRESS_KEY), this.rosterSize(), this.paletteCount());
  }

  isUnlocked(char: number): boolean {
    return this.unlocks.includes(char);
  }

  /** True when the fighter was lockable and not yet unlocked. */
  unlock(char: number): boolean {
    if (!isLockable(char) || this.unlocks.includes(char)) return false;
    this.unlocks.push(char);
    this.writeUnlocks();
    return true;
  }

  clearUnlocks(): void {
    this.unlocks = [];
    this.writeUnlocks();
  }

  setProgress(progress: StoryProgress | null): void {
    this.progress = progress ? { ...progress } : null;
    writeStorage(PROGRESS_KEY, JSON.stringify(this.progress));
  }

  private writeUnlocks(): void {
    writeStorage(UNLOCKS_KEY, JSON.stringify(this.unlocks));
  }
}
