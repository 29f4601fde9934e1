// The shell's global state: one instance, reachable by every feature of the page.
import type { InputManager } from '../controls/input_manager';
import type { EngineModule } from './engine_module';
import type { Game, SelectionEntry } from './game';

export type Screen = 'main' | 'select' | 'play';

export const VERSION = '0.29';
export const BUILD = '0.10.4';

export const shell = {
  screen: 'main' as Screen,
  selection: [
    { char: 6, palette: 2 }, // Aristotle
    { char: 4, palette: 5 }, // Plato
  ] as SelectionEntry[],
  modal: null as string | null,
  modalParent: null as string | null,
  globalTime: 0,
  toastUntil: 0,
  bannerUntil: 0,
  resultShown: false,
  ready: false,
  fps: 60,
  frameCounter: 0,
  engine: null as EngineModule | null,
  game: null as Game | null,
  input: null as InputManager | null,
  toastText: '',
  webglVersion: '',
  stage: 'aegean',
  bootErrors: null as string | null,
};

/** Fog colour of the current arena (until arenas exist, the default one). */
export const DEFAULT_FOG = [0xb9 / 255, 0xcf / 255, 0xd0 / 255] as const;
