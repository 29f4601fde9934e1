// The camera director's page side. The engine's director decides the shot from the displayed
// game; this hands it what only the page knows (screen, window and canvas sizes, touch layout,
// shake, wall clock, the arena-select preview) and applies its answer: the renderer's eye and
// at, `cameraState`, the cinematic overlay, the input manager's cinematic mode, and the frame
// loop's time scale during an impact.
import { syncDialogueCaptions } from '../modes/story_dialogue';
import type { Vec3 } from '../shell/engine_module';
import type { GameEvent } from '../shell/game';
import { shell } from '../shell/state';
import { pageRenderer } from './renderer';

export interface CameraState {
  eye: Vec3;
  at: Vec3;
  shot: string;
}

export interface DirectorResult {
  home: boolean;
  select: boolean;
  menu: boolean;
  focus: number;
  shot: string;
}

/** A camera that replaces the director's own (the K.O. replay, photo mode). */
export interface CameraReplacement {
  eye: Vec3;
  at: Vec3;
  /** A replay is playing: no impacts are registered and a running one ends. */
  replay: boolean;
}

/** What the engine's `directorFrame` answers. */
export interface DirectorFrame {
  eye: Vec3;
  at: Vec3;
  stateEye: Vec3;
  stateAt: Vec3;
  shot: string;
  home: boolean;
  select: boolean;
  menu: boolean;
  focus: number;
  cinematic: boolean;
  copyHidden: boolean;
  skipHidden: boolean;
  /** Present when the shot has captions. */
  name?: string;
  label?: string;
  caption?: string;
  drift: number;
  zoom: number;
}

export interface CameraAutomation {
  /** A copy of `cameraState`. */
  readonly state: CameraState;
  /** The frame loop's current time-scale factor. */
  timeScale(): number;
}

declare global {
  interface Window {
    ZORV_CAMERA?: CameraAutomation;
  }
}

/** The camera the director settled on this frame (before shake, push-in and kick). */
export const cameraState: CameraState = { eye: [0, 2.3, 7], at: [0, 1.08, 0], shot: '' };

let replacementSource: (() => CameraReplacement | null) | null = null;

/** The K.O. replay and photo mode hand their camera here (null gives the director back). */
export function replaceCamera(source: (() => CameraReplacement | null) | null): void {
  replacementSource = source;
}

// A camera framed by hand (test drivers): it holds until the director's shot changes.
let manual: { eye: Vec3; at: Vec3; shot: string | null } | null = null;

/** Points the renderer's camera by hand; kept until the next change of shot. */
export function lookAt(eye: Vec3, at: Vec3): void {
  manual = { eye: [eye[0], eye[1], eye[2]], at: [at[0], at[1], at[2]], shot: null };
  const r = pageRenderer();
  if (r) {
    r.eye = manual.eye;
    r.at = manual.at;
  }
}

/** Impacts and kicks run on the wall clock, not on the simulation's. */
function now(): number {
  return performance.now() / 1000;
}

function timeScale(): number {
  return shell.engine ? shell.engine.directorTimeScale(now()) : 1;
}

window.__zorvTimeScale = timeScale;
window.ZORV_CAMERA = {
  get state() {
    return { eye: [...cameraState.eye] as Vec3, at: [...cameraState.at] as Vec3, shot: cameraState.shot };
  },
  timeScale,
};

interface Overlay {
  root: HTMLElement;
  copy: HTMLElement;
  name: HTMLElement;
  label: HTMLElement;
  caption: HTMLElement;
  skip: HTMLElement;
}

let overlay: Overlay | null = null;

function skipCinematic(): void {
  if (shell.modal || !shell.game) return;
  if (shell.game.skipCinematic()) shell.input?.clear();
}

function overlayElements(): Overlay | null {
  if (overlay) return overlay;
  const get = (id: string) => document.getElementById(id);
  const [root, copy, name, label, caption, skip] =
    ['cinema-overlay', 'cine-copy', 'cine-name', 'cine-label', 'cine-caption', 'skip-cinematic'].map(get);
  if (!root || !copy || !name || !label || !caption || !skip) return null;
  skip.addEventListener('click', skipCinematic);
  overlay = { root, copy, name, label, caption, skip };
  return overlay;
}

function setText(element: HTMLElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

function setHidden(element: HTMLElement, hidden: boolean): void {
  if (element.hidden !== hidden) element.hidden = hidden;
}

function showOverlay(frame: DirectorFrame): void {
  document.body.classList.toggle('cinematic', frame.cinematic);
  const o = overlayElements();
  if (!o) return;
  setHidden(o.root, !frame.cinematic);
  // Shots without captions (the knock-out ending) leave the last ones in place.
  if (frame.name !== undefined) {
    setText(o.name, frame.name);
    setText(o.label, frame.label ?? '');
    setText(o.caption, frame.caption ?? '');
  }
  setHidden(o.copy, frame.copyHidden);
  setHidden(o.skip, frame.skipHidden);
  syncDialogueCaptions();
}

let canvas: HTMLElement | null = null;

function pageInput(dt: number, replacement: CameraReplacement | null): Record<string, unknown> {
  canvas ??= document.getElementById('stage');
  const preview = shell.stagePreview;
  return {
    dt,
    now: now(),
    screen: shell.screen,
    windowWidth: window.innerWidth,
    windowHeight: window.innerHeight,
    canvasWidth: canvas?.clientWidth || window.innerWidth,
    canvasHeight: canvas?.clientHeight || window.innerHeight,
    touchLayout: document.documentElement.classList.contains('phone-build'),
    shake: shell.effects?.shake ?? 0,
    arena: shell.arena?.id ?? '',
    preview: { open: preview.open, drift: preview.drift, zoom: preview.zoom },
    replacement,
    replayRunning: !!replacement?.replay,
  };
}

/**
 * Runs the director for this frame: sets the renderer's camera, `cameraState`, the overlay and
 * the cinematic mode, and says which menu (if any) is showing, the focus and the shot.
 */
export function director(dt: number): DirectorResult {
  const engine = shell.engine;
  const renderer = pageRenderer();
  if (!engine || !renderer) {
    const menu = !shell.game || shell.game.record.phase === 'menu';
    return { home: menu && shell.screen === 'main', select: menu && shell.screen === 'select', menu, focus: -1, shot: cameraState.shot };
  }
  const replacement = replacementSource ? replacementSource() : null;
  const frame = engine.directorFrame(pageInput(dt, replacement));

  cameraState.eye = frame.stateEye;
  cameraState.at = frame.stateAt;
  cameraState.shot = frame.shot;
  if (shell.stagePreview.open) {
    shell.stagePreview.drift = frame.drift;
    shell.stagePreview.zoom = frame.zoom;
  }

  if (manual) {
    manual.shot ??= frame.shot;
    if (manual.shot !== frame.shot) manual = null;
  }
  renderer.eye = manual ? manual.eye : frame.eye;
  renderer.at = manual ? manual.at : frame.at;

  showOverlay(frame);
  if (shell.input) shell.input.cinematicMode = frame.cinematic;
  return { home: frame.home, select: frame.select, menu: frame.menu, focus: frame.focus, shot: frame.shot };
}

/** Hits and wall splats of the live game start the camera's reactions. */
export function directorEvent(event: GameEvent): void {
  if (event.type !== 'hit' && event.type !== 'wallSplat') return;
  const engine = shell.engine;
  if (!engine) return;
  const replacement = replacementSource ? replacementSource() : null;
  engine.directorEvent(event, now(), !!replacement?.replay);
}
