// The K.O. replay's page side. The engine records the displayed game and plays the replay in
// its held knock-out ending (game/modes/replay.*); here the page shows it: the replay screen
// (letterbox, tag, hint), the freeze look and its heavy hit, the replayed events handed to the
// sound system and to whoever listens (the effects), the recorded frame swapped in around each
// scene draw, and `window.ZORV_REPLAY`.
import type { CameraReplacement } from '../render/director';
import type { GameEvent } from '../shell/game';
import { REPLAY_KEY, readSwitch, refreshSettingsLabels } from '../shell/modals/settings_modal';
import { shell } from '../shell/state';
import { writeStorage } from '../shell/storage';

/** The replay record while one plays (engine fields). */
export interface ReplayRecord {
  start: number;
  end: number;
  t: number;
  loser: number;
  side: number;
  fired: number;
  clock: number;
  imp: [number, number, number] | null;
  hitAt: number;
  freeze: number;
  frozen: boolean;
  sweep: number;
}

/** A replayed event goes to these (the effects system subscribes here), never to banners,
 * rumble, the HUD or the event log. */
export type ReplayEventListener = (event: GameEvent) => void;
const eventListeners: ReplayEventListener[] = [];

export function onReplayEvent(listener: ReplayEventListener): () => void {
  eventListeners.push(listener);
  return () => {
    const i = eventListeners.indexOf(listener);
    if (i >= 0) eventListeners.splice(i, 1);
  };
}

/** Told whether a recorded frame is on screen (the in-between frames stand aside while it is). */
export type ReplayShowingListener = (showing: boolean) => void;
const showingListeners: ReplayShowingListener[] = [];

export function onReplayShowing(listener: ReplayShowingListener): void {
  showingListeners.push(listener);
}

/** While > 0 the replay is off whatever the stored switch says (online matches). */
let suspended = 0;

/**
 * Switches the replay off (an online match) and ends one that plays, with the ending going on;
 * the stored switch is left as it is. Call the returned function to restore it.
 */
export function suspendReplay(): () => void {
  suspended++;
  const engine = shell.engine;
  engine?.setReplayEnabled(false);
  if (engine && replayActive()) engine.replayEnd(true);
  let restored = false;
  return () => {
    if (restored) return;
    restored = true;
    suspended = Math.max(0, suspended - 1);
    syncEnabled();
  };
}

function syncEnabled(): void {
  shell.engine?.setReplayEnabled(suspended === 0 && readSwitch(REPLAY_KEY));
}

export function replayActive(): boolean {
  return !!shell.engine && shell.engine.replayActiveJson() !== 'null';
}

export function replayRecord(): ReplayRecord | null {
  const engine = shell.engine;
  return engine ? (JSON.parse(engine.replayActiveJson()) as ReplayRecord | null) : null;
}

// ------------------------------------------------------------------ screen, flash, freeze look

const FREEZE_FILTER = 'saturate(0.35) contrast(1.22) brightness(1.06)';
let freezeLook = false;
/** The photo look's filter (photo mode sets it); combined with the freeze look on the canvas. */
let lookFilter = '';

function stageCanvas(): HTMLCanvasElement | null {
  return document.getElementById('stage') as HTMLCanvasElement | null;
}

function applyCanvasFilter(transition: string): void {
  const canvas = stageCanvas();
  if (!canvas) return;
  const filter = [freezeLook ? FREEZE_FILTER : '', lookFilter].filter(Boolean).join(' ');
  canvas.style.transition = transition;
  canvas.style.filter = filter || '';
}

export function setLookFilter(filter: string): void {
  lookFilter = filter;
  applyCanvasFilter('none');
}

/** The filter the displayed image carries now (the look of a saved photo). */
export function displayedFilter(): string {
  return [freezeLook ? FREEZE_FILTER : '', lookFilter].filter(Boolean).join(' ') || 'none';
}

/** A white flash over the whole window: `opacity` fading to nothing over `seconds`. */
export function flashWhite(opacity: number, seconds: number): void {
  const flash = document.getElementById('replay-flash');
  if (!flash) return;
  flash.style.transition = 'none';
  flash.style.opacity = String(opacity);
  void flash.offsetWidth; // the start value takes effect before the fade
  flash.style.transition = `opacity ${seconds}s ease-out`;
  flash.style.opacity = '0';
}

function startFreezeLook(record: ReplayRecord | null): void {
  flashWhite(0.8, 0.45);
  freezeLook = true;
  applyCanvasFilter('filter 0.15s ease-out');
  const loser = record ? record.loser : 1;
  const heavy: GameEvent = { type: 'hit', rank: 5, damage: 200, fighter: loser, attacker: 1 - loser };
  if (record?.imp) [heavy.x, heavy.y, heavy.z] = record.imp;
  shell.sound?.event(heavy);
}

function endFreezeLook(): void {
  if (!freezeLook) return;
  freezeLook = false;
  applyCanvasFilter('filter 0.5s ease-in-out');
}

function showReplayScreen(on: boolean): void {
  document.body.classList.toggle('replaying', on);
}

// ------------------------------------------------------------------ after steps, around draws

/** Hands the replayed events to sound and listeners, and applies the replay's cues. */
export function replayAfterStep(): void {
  const engine = shell.engine;
  if (!engine) return;
  const text = engine.replayDrainEvents();
  if (text) {
    for (const { sound, event } of JSON.parse(text) as { sound: boolean; event: GameEvent }[]) {
      if (sound) shell.sound?.event(event);
      for (const listener of eventListeners) {
        try {
          listener(event);
        } catch (err) {
          console.warn('Replay event listener failed:', err);
        }
      }
    }
  }
  const cues = engine.replayTakeCues();
  if (cues & 1) startFreezeLook(replayRecord());
  if (cues & 2) endFreezeLook();
  if (cues & 4) endFreezeLook();
  const active = replayActive();
  if (document.body.classList.contains('replaying') !== active) showReplayScreen(active);
}

let drawing = false;
let replayCam: CameraReplacement | null = null;

/** Before the camera director: the recorded frame at the play head and its camera. */
export function prepareReplayDraw(): boolean {
  const engine = shell.engine;
  replayCam = null;
  if (!engine) return false;
  syncEnabled();
  replayAfterStep();
  if (!engine.replayPrepareDraw()) return false;
  const c = engine.replayCamera();
  replayCam = { eye: [c[0], c[1], c[2]], at: [c[3], c[4], c[5]], replay: true };
  return true;
}

/** The replay camera of this frame, or null. */
export function replayCamera(): CameraReplacement | null {
  return replayCam;
}

/** After the director: the recorded frame takes the live game's place for the draw. */
export function swapReplayIn(): void {
  const engine = shell.engine;
  if (!engine || !replayCam || drawing) return;
  drawing = engine.replaySwapIn();
  if (drawing) for (const listener of showingListeners) listener(true);
}

/** Right after the renderer drew: the live game back. */
export function endReplayDraw(): void {
  if (!drawing) return;
  shell.engine?.replayEndDraw();
  drawing = false;
  for (const listener of showingListeners) listener(false);
}

// ------------------------------------------------------------------ automation

/** Starts a replay for the live game; "" or why not. */
export function startReplay(): string {
  const engine = shell.engine;
  if (!engine) return 'no engine';
  syncEnabled();
  const why = engine.replayStart();
  replayAfterStep();
  return why;
}

export function endReplay(resume: boolean): void {
  shell.engine?.replayEnd(!!resume);
  replayAfterStep();
}

/** A read-only view of the recorded snapshots, built from the engine on access. */
function bufferView(): { readonly length: number; readonly [index: number]: unknown } {
  return new Proxy({} as { length: number }, {
    get(_target, key) {
      const engine = shell.engine;
      if (key === 'length') return engine ? engine.replayLength() : 0;
      if (typeof key === 'string' && /^\d+$/.test(key) && engine) return JSON.parse(engine.replaySnapshotJson(Number(key)));
      return undefined;
    },
    has(_target, key) {
      const engine = shell.engine;
      return typeof key === 'string' && /^\d+$/.test(key) && !!engine && Number(key) < engine.replayLength();
    },
    set() {
      return false;
    },
  });
}

export interface ReplayAutomation {
  readonly active: ReplayRecord | null;
  readonly buffer: { readonly length: number; readonly [index: number]: unknown };
  readonly koAt: number;
  start(): boolean;
  end(resume?: boolean): void;
  enterPhoto(): boolean;
  exitPhoto(): void;
  readonly photo: unknown;
  enabled: boolean;
  /** Why the last start() was refused ("" after a start). */
  readonly lastRefusal: string;
  suspend(): () => void;
}

declare global {
  interface Window {
    ZORV_REPLAY?: ReplayAutomation;
  }
}

export interface PhotoHooks {
  enter(): boolean;
  exit(): void;
  record(): unknown;
}

export function publishReplayAutomation(photo: PhotoHooks): void {
  let lastRefusal = '';
  const buffer = bufferView();
  window.ZORV_REPLAY = {
    get active() {
      return replayRecord();
    },
    buffer,
    get koAt() {
      return shell.engine ? shell.engine.replayKoAt() : -1;
    },
    start() {
      lastRefusal = startReplay();
      return lastRefusal === '';
    },
    end(resume = false) {
      endReplay(resume);
    },
    enterPhoto: () => photo.enter(),
    exitPhoto: () => photo.exit(),
    get photo() {
      return photo.record();
    },
    get enabled() {
      return readSwitch(REPLAY_KEY);
    },
    set enabled(on: boolean) {
      writeStorage(REPLAY_KEY, on ? '1' : '0');
      syncEnabled();
      refreshSettingsLabels();
    },
    get lastRefusal() {
      return lastRefusal;
    },
    suspend: () => suspendReplay(),
  };
}
