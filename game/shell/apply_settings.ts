// Applies the persisted settings to the live objects and stores them.
import { pageRenderer } from '../render/renderer';
import { persist, settings } from './settings';
import { shell } from './state';

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Cloth quality as every apply stores it: rounded, 0..2 (a non-number counts as the default). */
export function clothQualityOf(value: unknown): number {
  const n = Math.round(Number(value));
  return Number.isFinite(n) ? clamp(n, 0, 2) : 1;
}

/** Run after every apply: the settings screens refresh their labels. */
const listeners: (() => void)[] = [];

export function addSettingsListener(listener: () => void): void {
  listeners.push(listener);
}

/**
 * Hands every setting to the object it governs, then persists. Does nothing before boot has
 * created them.
 */
export function syncSettings(): void {
  if (!shell.ready) return;
  shell.input?.configure({ deadzone: settings.deadzone, rumble: settings.rumble, maps: settings.padMaps });
  const game = shell.game;
  if (game) {
    game.record.difficulty = settings.difficulty;
    game.record.cinematics = settings.cinematics;
  }
  settings.clothQuality = clothQualityOf(settings.clothQuality);
  const renderer = pageRenderer();
  if (renderer) {
    renderer.quality = settings.quality;
    renderer.shadows = settings.shadows;
    renderer.clothQuality = settings.clothQuality;
  }
  const sound = shell.sound;
  if (sound) {
    sound.configure({
      muted: settings.muted,
      volume: settings.volume,
      musicEnabled: settings.musicEnabled,
      musicVolume: settings.musicVolume,
      sfxVolume: settings.sfxVolume,
    });
    sound.apply();
  }
  for (const listener of listeners) listener();
  persist();
}
