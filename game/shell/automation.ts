// window.ZORV (alias window.TESSK): the automation object a driver uses to step, inspect
// and configure the game.
import type { SoundSystem } from '../audio/sound';
import type { InputManager } from '../controls/input_manager';
import { pageRenderer } from '../render/renderer';
import { stageIds, type Arena } from '../stages/arena';
import { clothQualityOf, syncSettings } from './apply_settings';
import type { EngineModule, RendererHandle } from './engine_module';
import { renderScene } from './render_scene';
import { refresh as refreshDisplay } from './frame_loop';
import { drawGuard } from './draw_guard';
import { assetsView, liveGame, visualsView, type AssetsView, type VisualView } from './live_objects';
import type { RecordView } from './sim_view';
import { chooseStage } from './stage_choice';
import { touchFirstDevice } from './device';
import { syncSelection } from './screens/lobby';
import { startMatch } from './screens/match_start';
import { eventLog } from './events';
import { showMoves } from './modals/help_modal';
import { copyInput, type InputRecord } from './game';
import { settings, type Settings } from './settings';
import { BUILD, shell, VERSION, type Effects } from './state';

export interface ZorvAutomation {
  title: string;
  version: string;
  dimensions: number;
  testing: boolean;
  readonly game: RecordView | null;
  readonly input: InputManager | null;
  readonly renderer: RendererHandle | null;
  readonly assets: AssetsView | null;
  readonly sound: SoundSystem | null;
  readonly arena: Arena | null;
  readonly effects: Effects | null;
  readonly settings: Settings;
  readonly screen: string;
  readonly stage: string;
  readonly stages: string[];
  readonly roster: { id: string; name: string; style: string }[];
  readonly gear: Record<string, number>;
  readonly visuals: (VisualView | null)[];
  clothStats(): ReturnType<EngineModule['fightersClothStats']>;
  select(player: number, char: number, palette?: number): void;
  setStage(id: string): void;
  setQuality(high?: boolean): void;
  setClothQuality(n: number): void;
  render(dt: number): void;
  /** Runs one refresh of the real frame loop as if the display called it at `now` (ms). */
  refresh(now: number): void;
  readonly events: readonly unknown[];
  snapshot(): Record<string, unknown>;
  step(n?: number, inputs?: (Partial<InputRecord> | null | undefined)[]): void;
  start(mode?: string): void;
  showMoves(char?: number): void;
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
  const paletteCount = shell.engine ? shell.engine.paletteCount() : 0;
  const zorv: ZorvAutomation = {
    title: 'Zorvane',
    version: VERSION,
    dimensions: 3,
    testing: false,
    get game() { return liveGame(); },
    get input() { return shell.input; },
    get renderer() { return pageRenderer(); },
    get assets() { return assetsView(); },
    get sound() { return shell.sound; },
    get arena() { return shell.arena; },
    get effects() { return shell.effects; },
    get settings() { return settings; },
    get screen() { return shell.screen; },
    get stage() { return settings.stage; },
    get stages() { return stageIds(); },
    get roster() { return roster.map((r: { id: string; name: string; style: string }) => ({ id: r.id, name: r.name, style: r.style })); },
    select(player: number, char: number, palette?: number) {
      if ((player !== 0 && player !== 1) || !Number.isInteger(char) || char < 0 || char >= roster.length) {
        throw new Error('Invalid fighter selection');
      }
      const own = Number(roster[char].palette) || 0;
      const chosen = palette === undefined ? own : Math.round(Number(palette));
      const count = Math.max(1, paletteCount);
      shell.selection[player] = { char, palette: Math.min(count - 1, Math.max(0, Number.isFinite(chosen) ? chosen : own)) };
      if (shell.game?.record.phase === 'menu') syncSelection();
    },
    gear: shell.engine ? shell.engine.fightersGear() : {},
    get visuals() { return visualsView(); },
    clothStats() { return shell.engine ? shell.engine.fightersClothStats() : [null, null]; },
    setStage(id: string) { chooseStage(id); },
    setQuality(high = true) {
      settings.quality = high ? 1 : 0;
      syncSettings();
    },
    setClothQuality(n: number) {
      settings.clothQuality = clothQualityOf(n);
      syncSettings();
    },
    render(dt: number) {
      drawGuard.before();
      renderScene(dt);
      drawGuard.after();
    },
    refresh(now: number) {
      refreshDisplay(Number(now) || 0);
    },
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
    start(mode?: string) {
      requireGame();
      startMatch(mode);
    },
    showMoves(char?: number) { showMoves(char); },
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
        stage: settings.stage,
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
