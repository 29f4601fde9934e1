// Photo mode: the game paused under a free camera the player orbits, pans and zooms with the
// pointer, keys or a controller; four colour looks; PNG export of the displayed image. Keys are
// taken before anything else on the page while it is open. The camera formulas and limits are
// the engine's (game/render/camera/director.*).
import type { MenuAction } from '../controls/keymap';
import type { CameraReplacement } from '../render/director';
import type { PhotoViewRecord, Vec3 } from '../shell/engine_module';
import { clearModals, openModal, type ModalName } from '../shell/modals';
import { toast } from '../shell/notices/toast';
import { shell } from '../shell/state';
import { cameraState } from '../render/director';
import { pageRenderer } from '../render/renderer';
import { displayedFilter, flashWhite, replayActive, setLookFilter } from './replay';

export interface Look {
  name: string;
  filter: string;
}

export const LOOKS: readonly Look[] = [
  { name: 'NATURAL', filter: '' },
  { name: 'MARBLE', filter: 'grayscale(1) contrast(1.12) brightness(1.04)' },
  { name: 'ANTIQUE', filter: 'sepia(0.78) contrast(1.06) brightness(0.98) saturate(0.9)' },
  { name: 'VIVID', filter: 'saturate(1.35) contrast(1.1)' },
];

export interface PhotoDrag {
  pan: boolean;
  last: [number, number];
  pinch: number | null;
}

export interface PhotoRecord {
  from: ModalName | null;
  target: Vec3;
  yaw: number;
  pitch: number;
  dist: number;
  filter: number;
  drag: PhotoDrag | null;
  held: string[];
}

const PHASES = new Set(['intro', 'fight', 'ending', 'victory']);
const DEAD_ZONE = 0.2;

let photo: PhotoRecord | null = null;
const held = new Set<string>();
const pointers = new Map<number, [number, number]>();
let saveRequested = false;
let barHidden = false;

export function photoOpen(): boolean {
  return photo !== null;
}

/** A copy of the photo record, or null. */
export function photoRecord(): PhotoRecord | null {
  if (!photo) return null;
  return { ...photo, target: [...photo.target] as Vec3, held: [...held], drag: photo.drag ? { ...photo.drag } : null };
}

const $ = (id: string) => document.getElementById(id);

function setView(v: PhotoViewRecord): void {
  if (!photo) return;
  photo.target = [v.target[0], v.target[1], v.target[2]];
  photo.yaw = v.yaw;
  photo.pitch = v.pitch;
  photo.dist = v.dist;
}

function clampView(): void {
  const engine = shell.engine;
  if (!photo || !engine) return;
  const [x, y, z] = photo.target;
  setView(engine.photoClamp(x, y, z, photo.yaw, photo.pitch, photo.dist));
}

function pan(dx: number, dy: number): void {
  const engine = shell.engine;
  if (!photo || !engine) return;
  const [x, y, z] = photo.target;
  setView(engine.photoPan(x, y, z, photo.yaw, photo.pitch, photo.dist, dx, dy));
}

function showLook(): void {
  if (!photo) return;
  const look = LOOKS[photo.filter];
  setLookFilter(look.filter);
  const button = $('photo-filter');
  if (button) button.textContent = `FILTER: ${look.name}`;
}

function cycleLook(): void {
  if (!photo) return;
  photo.filter = (photo.filter + 1) % LOOKS.length;
  showLook();
}

function toggleBar(): void {
  barHidden = !barHidden;
  $('photo-bar')?.classList.toggle('concealed', barHidden);
}

/** Whether photo mode may open: a game in a phase with something to frame, not open yet. */
function canEnter(): boolean {
  const phase = shell.game?.record.phase;
  return !photo && !!phase && phase !== 'menu' && phase !== 'match';
}

/** Whether P opens it: a match on screen in a live phase, no modal but the pause menu. */
function keyMayEnter(): boolean {
  const g = shell.game?.record;
  if (!g || !canEnter() || document.body.dataset.screen !== 'play') return false;
  if (!PHASES.has(String(g.phase))) return false;
  return !shell.modal || shell.modal === 'pause';
}

export function enterPhoto(): boolean {
  const engine = shell.engine;
  const game = shell.game;
  if (!engine || !game || !canEnter()) return false;
  const eye = pageRenderer()?.eye ?? cameraState.eye;
  const view = engine.photoEnter(eye[0], eye[1], eye[2]);
  if (!view) return false;
  const from = (shell.modal as ModalName | null) ?? null;
  if (from) clearModals();
  game.record.paused = true;
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  photo = { from, target: [0, 0, 0], yaw: 0, pitch: 0, dist: 4, filter: 0, drag: null, held: [] };
  setView(view);
  held.clear();
  pointers.clear();
  barHidden = false;
  $('photo-bar')?.classList.remove('concealed');
  const bar = $('photo-bar');
  if (bar) bar.hidden = false;
  document.body.classList.add('photo-mode');
  showLook();
  if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  return true;
}

export function exitPhoto(): void {
  if (!photo) return;
  const from = photo.from;
  photo = null;
  held.clear();
  pointers.clear();
  saveRequested = false;
  document.body.classList.remove('photo-mode');
  const bar = $('photo-bar');
  if (bar) bar.hidden = true;
  setLookFilter('');
  if (from === 'pause') {
    openModal('pause');
    const resume = $('pause-resume');
    if (resume) resume.focus({ preventScroll: true });
    return;
  }
  if (shell.game) shell.game.record.paused = false;
  if (shell.input) {
    shell.input.menuMode = false;
    shell.input.clear();
  }
}

/** The photo camera of this frame, or null when photo mode is closed. */
export function photoCamera(): CameraReplacement | null {
  const engine = shell.engine;
  if (!photo || !engine) return null;
  const [x, y, z] = photo.target;
  const c = engine.photoCamera(x, y, z, photo.yaw, photo.pitch, photo.dist);
  return { eye: [c[0], c[1], c[2]], at: [c[3], c[4], c[5]], replay: replayActive() };
}

// ------------------------------------------------------------------ saving

function stamp(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getUTCFullYear()}-${two(date.getUTCMonth() + 1)}-${two(date.getUTCDate())}T` +
    `${two(date.getUTCHours())}-${two(date.getUTCMinutes())}-${two(date.getUTCSeconds())}`;
}

export function photoFileName(date = new Date()): string {
  return `zorvane-photo-${stamp(date)}.png`;
}

function requestSave(): void {
  if (photo) saveRequested = true;
}

function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function saveFailed(err?: unknown): void {
  if (err) console.warn('Photo not saved:', err);
  toast('Could not save the photo');
}

/**
 * Right after the scene draw, in the same task (the drawing buffer still holds the frame):
 * copies the displayed image with its look into a 2D canvas and saves it as a PNG.
 */
export function afterSceneDraw(): void {
  if (!saveRequested) return;
  saveRequested = false;
  try {
    const canvas = document.getElementById('stage') as HTMLCanvasElement | null;
    if (!canvas || !canvas.width || !canvas.height) throw new Error('no scene canvas');
    const gl = canvas.getContext('webgl2');
    if (gl && gl.isContextLost()) throw new Error('the WebGL context is lost');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const ctx = copy.getContext('2d');
    if (!ctx) throw new Error('no 2D canvas');
    ctx.filter = displayedFilter();
    ctx.drawImage(canvas, 0, 0);
    const name = photoFileName();
    copy.toBlob((blob) => {
      if (!blob) {
        saveFailed(new Error('no PNG'));
        return;
      }
      try {
        download(blob, name);
        flashWhite(0.75, 0.35);
        toast('Photo saved');
      } catch (err) {
        saveFailed(err);
      }
    }, 'image/png');
  } catch (err) {
    saveFailed(err);
  }
}

// ------------------------------------------------------------------ devices

/** Keys photo mode takes; true when the event was taken. */
function keyDown(e: KeyboardEvent): boolean {
  if (!photo) {
    if (e.code === 'KeyP' && !e.repeat && !e.ctrlKey && !e.metaKey && keyMayEnter()) return enterPhoto();
    return false;
  }
  if (e.ctrlKey || e.metaKey) return false;
  switch (e.code) {
    case 'Escape':
    case 'Backspace':
    case 'KeyP':
      if (!e.repeat) exitPhoto();
      return true;
    case 'Enter':
    case 'Space':
    case 'NumpadEnter':
      // One photo per press: a held key's repeats would drop a file each.
      if (!e.repeat) requestSave();
      return true;
    case 'KeyH':
      if (!e.repeat) toggleBar();
      return true;
    case 'KeyT':
    case 'KeyG':
      if (!e.repeat) cycleLook();
      return true;
    default:
      held.add(e.code);
      return true;
  }
}

function installKeys(): void {
  window.addEventListener('keydown', (e) => {
    if (!keyDown(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
  window.addEventListener('keyup', (e) => {
    held.delete(e.code);
  }, true);
  window.addEventListener('blur', () => held.clear());
}

function onBar(e: Event): boolean {
  const bar = $('photo-bar');
  return !!bar && e.target instanceof Node && bar.contains(e.target);
}

function pinchDistance(): number | null {
  if (pointers.size < 2) return null;
  const [a, b] = [...pointers.values()];
  return Math.hypot(a[0] - b[0], a[1] - b[1]);
}

/** Applies a pointer move of (dx, dy) pixels: an orbit or, for a pan drag, a pan. */
export function photoDragBy(dx: number, dy: number, panDrag: boolean): void {
  if (!photo) return;
  if (panDrag) {
    pan(-0.0022 * dx * photo.dist / 4, 0.0022 * dy * photo.dist / 4);
  } else {
    photo.yaw -= 0.006 * dx;
    photo.pitch += 0.005 * dy;
    clampView();
  }
}

/** A wheel turn of `deltaY`. */
export function photoWheel(deltaY: number): void {
  if (!photo) return;
  photo.dist *= Math.exp(0.0012 * deltaY);
  clampView();
}

function installPointer(): void {
  window.addEventListener('pointerdown', (e) => {
    if (!photo || onBar(e)) return;
    pointers.set(e.pointerId, [e.clientX, e.clientY]);
    photo.drag = { pan: e.shiftKey || e.button === 2, last: [e.clientX, e.clientY], pinch: pinchDistance() };
    e.preventDefault();
  });
  window.addEventListener('pointermove', (e) => {
    if (!photo || !photo.drag || !pointers.has(e.pointerId)) return;
    pointers.set(e.pointerId, [e.clientX, e.clientY]);
    const drag = photo.drag;
    if (pointers.size >= 2) {
      const d = pinchDistance();
      if (d && drag.pinch) {
        photo.dist *= drag.pinch / d;
        clampView();
      }
      drag.pinch = d;
      return;
    }
    const dx = e.clientX - drag.last[0];
    const dy = e.clientY - drag.last[1];
    drag.last = [e.clientX, e.clientY];
    photoDragBy(dx, dy, drag.pan);
  });
  const release = (e: PointerEvent) => {
    pointers.delete(e.pointerId);
    if (!photo) return;
    if (pointers.size === 0) photo.drag = null;
    else if (photo.drag) {
      const [rest] = [...pointers.values()];
      photo.drag.last = [rest[0], rest[1]];
      photo.drag.pinch = pinchDistance();
    }
  };
  window.addEventListener('pointerup', release);
  window.addEventListener('pointercancel', release);
  window.addEventListener('wheel', (e) => {
    if (!photo || onBar(e)) return;
    photoWheel(e.deltaY);
    e.preventDefault();
  }, { passive: false });
  window.addEventListener('contextmenu', (e) => {
    if (photo) e.preventDefault();
  });
}

function deadZone(v: number | undefined): number {
  const x = typeof v === 'number' && Number.isFinite(v) ? v : 0;
  return Math.abs(x) < DEAD_ZONE ? 0 : x;
}

/** Once per drawn frame: held keys and controllers move the camera. */
export function photoFrame(frameTime: number | undefined): void {
  if (!photo) return;
  const d = typeof frameTime === 'number' && Number.isFinite(frameTime) ? Math.min(frameTime, 0.05) : 0.016;
  const k = (code: string) => held.has(code);
  if (k('KeyA') || k('ArrowLeft')) photo.yaw += 1.4 * d;
  if (k('KeyD') || k('ArrowRight')) photo.yaw -= 1.4 * d;
  if (k('KeyW') || k('ArrowUp')) photo.pitch += 0.9 * d;
  if (k('KeyS') || k('ArrowDown')) photo.pitch -= 0.9 * d;
  if (k('KeyQ')) photo.dist *= Math.exp(-1.2 * d);
  if (k('KeyE')) photo.dist *= Math.exp(1.2 * d);
  clampView();
  if (k('KeyR')) pan(0, 1.2 * d);
  if (k('KeyF')) pan(0, -1.2 * d);
  const pads = typeof navigator.getGamepads === 'function' ? navigator.getGamepads() : [];
  for (const pad of pads) {
    if (!pad || !pad.connected) continue;
    const lx = deadZone(pad.axes[0]);
    const ly = deadZone(pad.axes[1]);
    const rx = deadZone(pad.axes[2]);
    const ry = deadZone(pad.axes[3]);
    const lt = pad.buttons[6]?.value ?? 0;
    const rt = pad.buttons[7]?.value ?? 0;
    photo.yaw -= 1.8 * d * lx;
    photo.pitch -= 1.2 * d * ly;
    photo.dist *= Math.exp(1.4 * d * (lt - rt));
    clampView();
    if (rx || ry) pan(1.5 * d * rx, -1.5 * d * ry);
  }
}

/** The menu router's first stop: photo mode takes every action while open. */
export function photoTakes(action: MenuAction): boolean {
  if (!photo) return false;
  if (action === 'back') exitPhoto();
  else if (action === 'confirm' || action === 'start') requestSave();
  else if (action === 'switch') cycleLook();
  return true;
}

export function installPhotoMode(): void {
  installKeys();
  installPointer();
  const on = (id: string, act: () => void) => $(id)?.addEventListener('click', act);
  on('pause-photo', () => {
    enterPhoto();
  });
  on('photo-filter', cycleLook);
  on('photo-hide', toggleBar);
  on('photo-save', requestSave);
  on('photo-exit', exitPhoto);
}
