// window.ZORV (alias window.TESSK): the automation object a driver uses to step, inspect
// and configure the game.
import type { InputManager } from '../controls/input_manager';
import { touchFirstDevice } from './device';
import { eventLog } from './events';
import { copyInput, type InputRecord } from './game';
import { settings, type Settings } from './settings';
import { BUILD, shell, VERSION } from './state';

export interface ZorvAutomation {
  title: string;
  version: string;
  dimensions: number;
  testing: boolean;
  readonly game: Record<string, unknown> | null;
  readonly input: InputManager | null;
  readonly settings: Settings;
  readonly screen: string;
  readonly stage: string;
  readonly roster: { id: string; name: string; style: string }[];
  readonly events: readonly unknown[];
  snapshot(): Record<string, unknown>;
  step(n?: number, inputs?: (Partial<InputRecord> | null | undefined)[]): void;
  start(mode: string): void;
  skipCinematic(): boolean;
  diagnostics(): Record<string, unknown>;
  saveState(): string;
  adoptState(json: string): void;
  checksum(): string;
}

declare global {
  interface Window {
    ZORV: ZorvAutomation;
    TESSK: ZorvAutomation;
  }
}

function requireGame() {
  if (!shell.game) throw new Error('The game is not ready yet.');
  return shell.game;
}

export function createAutomation(): ZorvAutomation {
  const roster = shell.engine ? JSON.parse(shell.engine.rosterJson()) : [];
  const zorv: ZorvAutomation = {
    title: 'Zorvane',
    version: VERSION,
    dimensions: 3,
    testing: false,
    get game() { return shell.game ? shell.game.record : null; },
    get input() { return shell.input; },
    get settings() { return settings; },
    get screen() { return shell.screen; },
    get stage() { return shell.stage; },
    get roster() { return roster.map((r: { id: string; name: string; style: string }) => ({ id: r.id, name: r.name, style: r.style })); },
    get events() { return eventLog.slice(); },
    snapshot() {
      const snap = shell.game ? shell.game.snapshot() : {};
      const controllers = shell.input ? shell.input.padIds.slice() : [null, null];
      return { ...snap, controllers, fps: shell.fps, webgl: shell.webglVersion };
    },
    step(n = 1, inputs) {
      const game = requireGame();
      const count = Math.max(0, Math.floor(Number(n) || 0));
      for (let i = 0; i < count; i++) {
        // Fresh copies every step so that the caller's records are never shared.
        game.step(copyInput(inputs?.[0]), copyInput(inputs?.[1]));
      }
    },
    start(mode: string) {
      const game = requireGame();
      game.setTouchBuffer(touchFirstDevice());
      game.start(mode, shell.selection);
      shell.screen = 'play';
      // The match owns the input now; whatever was held in the menu must be let go first.
      if (shell.input) {
        shell.input.menuMode = false;
        shell.input.clear();
      }
    },
    skipCinematic() {
      return shell.game ? shell.game.skipCinematic() : false;
    },
    diagnostics() {
      const g = shell.game?.record;
      const fighters = g
        ? (g.fighters as Record<string, unknown>[]).map((f) => {
            const attack = f.attack as { key?: string } | null;
            return { char: f.char, state: f.state, hp: f.hp, meter: f.meter, attack: attack ? attack.key ?? null : null };
          })
        : [];
      return {
        build: BUILD,
        ready: shell.ready,
        screen: shell.screen,
        stage: shell.stage,
        phase: g ? g.phase : null,
        frame: g ? g.frame : 0,
        fighters,
        errors: shell.bootErrors,
      };
    },
    saveState() { return requireGame().saveState(); },
    adoptState(json: string) { requireGame().adoptState(json); },
    checksum() { return requireGame().checksum(); },
  };
  return zorv;
}
