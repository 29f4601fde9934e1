// The shell's global state: one instance, reachable by every feature of the page.
import type { SoundSystem } from '../audio/sound';
import type { InputManager } from '../controls/input_manager';
import type { MenuFlames } from '../render/menu_flames';
import type { Arena } from '../stages/arena';
import type { EngineModule } from './engine_module';
import type { Game, SelectionEntry } from './game';
import type { Effects } from '../stages/effects';

export type { Effects } from '../stages/effects';

export type Screen = 'main' | 'select' | 'play' | 'online';
/** The mode the character select prepares a match for. */
export type SelectMode = 'cpu' | 'local' | 'training';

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
  /** The controller modal's player (0 or 1) and whether its input test runs. */
  controllerPlayer: 0,
  controllerTesting: false,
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
  sound: null as SoundSystem | null,
  flames: null as MenuFlames | null,
  arena: null as Arena | null,
  assets: null as ShellAssets | null,
  effects: null as Effects | null,
  toastText: '',
  /** The arena select's preview camera: open flag, drift clock and zoom (1 on each adoption). */
  stagePreview: { open: false, drift: 0, zoom: 1 },
  /** Character select: the mode, the player a click or single keyboard edits, the two locks. */
  selectMode: 'cpu' as SelectMode,
  selectPlayer: 0,
  selectLocked: [false, false],
  webglVersion: '',
  bootErrors: null as string | null,
};

/** Fog colour when no arena is built. */
export const DEFAULT_FOG = [0xb9 / 255, 0xcf / 255, 0xd0 / 255] as const;

/** The decoded assets as the shell keeps them. */
export interface ShellAssets {
  keys: string[];
  /** PNG data addresses, one per roster entry in roster order. */
  portraits: string[];
}
