// Applies the persisted settings to the live objects and stores them.
import { persist, settings } from './settings';
import { shell } from './state';

/**
 * Hands every setting to the object it governs, then persists. The renderer, sound and
 * settings screens are not built yet; their settings are applied here as they arrive.
 */
export function syncSettings(): void {
  if (!shell.ready) return;
  shell.input?.configure({ deadzone: settings.deadzone, rumble: settings.rumble, maps: settings.padMaps });
  const game = shell.game;
  if (game) {
    game.record.difficulty = settings.difficulty;
    game.record.cinematics = settings.cinematics;
  }
  persist();
}
