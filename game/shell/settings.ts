// The persisted settings: one record, stored as JSON under the current key. Older records
// are read once for migration and carried forward by the first persist.
import { copyPadMap, PAD_DEFAULT, type PadMap } from '../controls/pad_map';
import { readStorage, writeStorage } from './storage';

export interface Settings {
  stage: string;
  cinematics: boolean;
  clothQuality: number;
  musicEnabled: boolean;
  musicVolume: number;
  sfxVolume: number;
  difficulty: number;
  quality: number;
  shadows: boolean;
  muted: boolean;
  volume: number;
  deadzone: number;
  rumble: boolean;
  padMaps: PadMap[];
}

export const SETTINGS_KEY = 'zorv-settings-0.4';
/** Read in this order; the first that holds a value wins. Only SETTINGS_KEY is ever written. */
export const SETTINGS_READ_KEYS = [
  SETTINGS_KEY, 'zorv-settings-0.1', 'tessk-settings-v4', 'tessk-settings-v2', 'tessk-settings-v1',
] as const;

/** The menu's stick dead-zone choices. */
export const DEADZONE_CHOICES = [0.16, 0.2, 0.24, 0.28, 0.32, 0.36] as const;

export function defaultSettings(): Settings {
  return {
    stage: 'aegean',
    cinematics: true,
    clothQuality: 1,
    musicEnabled: true,
    musicVolume: 0.55,
    sfxVolume: 0.85,
    difficulty: 1,
    quality: 1,
    shadows: true,
    muted: false,
    volume: 0.4,
    deadzone: 0.24,
    rumble: true,
    padMaps: [copyPadMap(PAD_DEFAULT), copyPadMap(PAD_DEFAULT)],
  };
}

/** number, flag, text, or list-or-record: a stored value replaces a default of its own kind only. */
function kindOf(value: unknown): string {
  if (value !== null && typeof value === 'object') return 'structured';
  return typeof value;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Settings from a stored JSON text: matching fields taken, the rest defaults. */
export function migrateSettings(stored: string | null): Settings {
  const out = defaultSettings();
  if (stored === null) return out;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return out;
  }
  if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) {
    const record = parsed as Record<string, unknown>;
    const target = out as unknown as Record<string, unknown>;
    for (const field of Object.keys(out)) {
      if (Object.prototype.hasOwnProperty.call(record, field) && kindOf(record[field]) === kindOf(target[field])) {
        target[field] = record[field];
      }
    }
  }
  out.difficulty = clamp(out.difficulty, 0, 2);
  out.volume = clamp(out.volume, 0, 1);
  return out;
}

export function loadSettings(): Settings {
  for (const key of SETTINGS_READ_KEYS) {
    const text = readStorage(key);
    if (text !== null) return migrateSettings(text);
  }
  return defaultSettings();
}

/** The live settings object; changed in place and persisted after each change. */
export const settings: Settings = loadSettings();

/**
 * What is written in place of the live settings. Story mode lends the arena and difficulty to
 * its bouts; the player's own values are the ones that must be stored meanwhile.
 */
let storedForm: (live: Settings) => Settings = (live) => live;

export function setStoredSettingsForm(form: (live: Settings) => Settings): void {
  storedForm = form;
}

/** Writes the whole settings record; a storage failure is ignored. */
export function persist(): void {
  writeStorage(SETTINGS_KEY, JSON.stringify(storedForm(settings)));
}
