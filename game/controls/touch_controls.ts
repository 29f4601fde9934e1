// The touch layout and the on-screen pad's buttons: switching the page into and out of the touch
// layout by the input actually used, pointer handling with capture and a window-level release
// safeguard, vibration and the sound unlock, and the merge hook into the input manager.
import { readGamepads } from './pads';
import { TouchPad, type Face, type TouchClock, type TouchDirection } from './touch_pad';
import { shell } from '../shell/state';
import { touchFirstDevice } from '../shell/device';

export const CONTROLLER_POLL_MS = 400;
const LAYOUT_CLASS = 'phone-build';
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Fn', 'OS']);

/** A finger is the primary pointer, or touch points exist and no fine pointer does. */
export function touchFirst(): boolean {
  try {
    if (matchMedia('(pointer: coarse)').matches) return true;
    return (navigator.maxTouchPoints ?? 0) > 0 && !matchMedia('(any-pointer: fine)').matches;
  } catch {
    return false;
  }
}

export function touchLayoutOn(): boolean {
  return document.documentElement.classList.contains(LAYOUT_CLASS);
}

/** In play on the touch layout: the canvas then fills the window at a pixel ratio of at most 1. */
export function phonePlaying(): boolean {
  return touchLayoutOn() && document.body.classList.contains('playing');
}

function vibrate(ms: number): void {
  try {
    navigator.vibrate?.(ms);
  } catch {
    // Not every device vibrates.
  }
}

const pageClock: TouchClock = {
  now: () => performance.now(),
  after: (ms, fn) => {
    const id = setTimeout(fn, ms);
    return () => clearTimeout(id);
  },
};

type Held = { el: HTMLElement; face?: Face; dir?: TouchDirection };

export class TouchControls {
  readonly pad: TouchPad;
  /** Pointer id to the button it pressed. */
  private pointers = new Map<number, Held>();
  private padButtonsDown = new Map<number, boolean[]>();
  /** How many times the layout switched, for drivers. */
  switches = 0;

  constructor(clock: TouchClock = pageClock) {
    this.pad = new TouchPad(clock, { vibrate });
    this.pad.accepts = () => document.body.classList.contains('playing');
  }

  install(): void {
    const root = document.getElementById('mobile-controls');
    for (const el of root?.querySelectorAll<HTMLElement>('[data-dir], [data-face]') ?? []) this.bindButton(el);
    root?.addEventListener('contextmenu', (e) => e.preventDefault());
    const release = (e: PointerEvent) => this.release(e.pointerId);
    window.addEventListener('pointerup', release, true);
    window.addEventListener('pointercancel', release, true);
    window.addEventListener('blur', () => this.clear());
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.clear();
    });
    // Layout switching by the input actually used.
    this.setLayout(touchFirst());
    window.addEventListener('touchstart', () => this.setLayout(true), { capture: true, passive: true });
    window.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'touch') this.setLayout(true);
    }, true);
    window.addEventListener('keydown', (e) => {
      if (e.repeat || MODIFIERS.has(e.key)) return;
      if (!touchFirst()) this.setLayout(false);
    }, true);
    setInterval(() => this.pollControllers(), CONTROLLER_POLL_MS);
    if (shell.input) {
      shell.input.touch = { merge: (rec) => this.pad.merge(rec, document.body.classList.contains('playing')) };
    }
  }

  private bindButton(el: HTMLElement): void {
    el.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      try {
        el.setPointerCapture(e.pointerId);
      } catch {
        // Capture refused: the window-level release still lets go.
      }
      this.press(e.pointerId, el);
    });
    const up = (e: PointerEvent) => this.release(e.pointerId);
    el.addEventListener('pointerup', up);
    el.addEventListener('pointercancel', up);
    el.addEventListener('lostpointercapture', up);
    el.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  press(pointerId: number, el: HTMLElement): void {
    this.release(pointerId);
    const face = el.dataset.face as Face | undefined;
    const dir = el.dataset.dir as TouchDirection | undefined;
    this.pointers.set(pointerId, { el, face, dir });
    el.classList.add('pressed');
    vibrate(8);
    shell.sound?.unlock();
    if (face) this.pad.pressFace(face);
    else if (dir) this.pad.pressDirection(dir);
  }

  release(pointerId: number): void {
    const held = this.pointers.get(pointerId);
    if (!held) return;
    this.pointers.delete(pointerId);
    const stillHeld = [...this.pointers.values()].some((h) => h.el === held.el);
    if (!stillHeld) held.el.classList.remove('pressed');
    if (held.face && !stillHeld) this.pad.releaseFace(held.face);
    if (held.dir && !stillHeld) this.pad.releaseDirection(held.dir);
  }

  clear(): void {
    this.pointers.clear();
    this.pad.clear();
    for (const el of document.querySelectorAll('#mobile-controls .pressed')) el.classList.remove('pressed');
  }

  /** Switches the touch layout on or off; each switch resizes the renderer. */
  setLayout(on: boolean): void {
    if (touchLayoutOn() === on) return;
    document.documentElement.classList.toggle(LAYOUT_CLASS, on);
    this.switches++;
    if (!on) this.clear();
    // A local match reads the device kind when it queues commands: keep it current.
    const game = shell.game;
    if (game && game.record.mode !== 'online') game.setTouchBuffer(touchFirstDevice());
    window.dispatchEvent(new Event('resize'));
  }

  /** A fresh controller button press leaves the touch layout on a device that is not touch-first. */
  private pollControllers(): void {
    let fresh = false;
    const seen = new Set<number>();
    for (const pad of readGamepads()) {
      seen.add(pad.index);
      const before = this.padButtonsDown.get(pad.index);
      let now: boolean[] = [];
      try {
        now = Array.from(pad.buttons, (b) => !!b?.pressed);
      } catch {
        // A pad that cannot be read presses nothing.
      }
      if (before && now.some((on, k) => on && !before[k])) fresh = true;
      this.padButtonsDown.set(pad.index, now);
    }
    for (const index of [...this.padButtonsDown.keys()]) if (!seen.has(index)) this.padButtonsDown.delete(index);
    if (fresh && touchLayoutOn() && !touchFirst()) this.setLayout(false);
  }
}

let controls: TouchControls | null = null;

export function touchControls(): TouchControls | null {
  return controls;
}

/** Once the input manager exists. */
export function installTouchControls(): TouchControls {
  if (!controls) {
    controls = new TouchControls();
    controls.install();
  }
  return controls;
}
