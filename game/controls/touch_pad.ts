// The on-screen pad's state: face presses single or chorded, held directions, double taps that
// dash or sidestep, jump and crouch pulses. It is merged into Player I's record once per step.
// Pure: time and delayed calls come from the clock it is given.
import type { InputRecord } from '../shell/game';
import type { Action } from './actions';

export type Face = 'x' | 'y' | 'a' | 'b';
/** What the pad queues: a button action, or the signature special that X + Y starts directly. */
export type TouchAction = Action | 'special';
export type TouchDirection = 'up' | 'down' | 'left' | 'right';

export const FACE_ACTION: Record<Face, Action> = { x: 'lp', y: 'rp', a: 'lk', b: 'rk' };

/** Two face buttons pressed together; the key lists them in x y a b order. */
export const FACE_CHORDS: Record<string, TouchAction> = {
  'x+y': 'special', 'a+b': 'bothK', 'x+a': 'throw', 'y+b': 'throwR', 'y+a': 'super', 'x+b': 'rise',
};
const FACE_ORDER: readonly Face[] = ['x', 'y', 'a', 'b'];

export const CHORD_WINDOW_MS = 110;
export const FACE_SINGLE_DELAY_MS = 118;
export const DOUBLE_TAP_MS = 235;
export const BOUNCE_MS = 35;
export const VERTICAL_SINGLE_DELAY_MS = 155;
export const CROUCH_PULSE_STEPS = 7;
export const DEPTH_BURST_STEPS = 12;
export const PENDING_LIMIT = 18;

export interface TouchClock {
  now(): number;
  /** Runs `fn` after `ms`; the answer cancels it. */
  after(ms: number, fn: () => void): () => void;
}

export interface TouchFeedback {
  /** A device vibration of `ms`. */
  vibrate(ms: number): void;
}

export function chordOf(a: Face, b: Face): TouchAction | undefined {
  const [first, second] = FACE_ORDER.indexOf(a) < FACE_ORDER.indexOf(b) ? [a, b] : [b, a];
  return FACE_CHORDS[`${first}+${second}`];
}

export class TouchPad {
  held = { left: false, right: false, down: false };
  jumpPulse = false;
  crouchPulse = 0;
  depthBurst = 0;
  depthDirection = 0;
  lastTap: Partial<Record<'up' | 'down', number>> = {};
  faceHeld = new Map<Face, number>();
  pending: TouchAction[] = [];
  private faceTimers = new Map<Face, () => void>();
  private verticalTimers = new Map<'up' | 'down', () => void>();
  /** Whether a pointer holds the down button now. */
  downPointer = false;

  constructor(private clock: TouchClock, private feedback: TouchFeedback = { vibrate() {} }) {}

  /** Whether actions are taken now; outside play a delayed single is dropped, not kept. */
  accepts: () => boolean = () => true;

  private queue(action: TouchAction): void {
    if (!this.accepts()) return;
    this.pending.push(action);
    if (this.pending.length > PENDING_LIMIT) this.pending.splice(0, this.pending.length - PENDING_LIMIT);
    this.feedback.vibrate(7);
  }

  private cancelFace(face: Face): void {
    this.faceTimers.get(face)?.();
    this.faceTimers.delete(face);
  }

  pressFace(face: Face): void {
    // A press outside play is not taken at all: its delayed single could otherwise land in the
    // fight that starts a moment later.
    if (!this.accepts()) return;
    const now = this.clock.now();
    let partner: Face | null = null;
    let closest = Infinity;
    for (const [other, at] of this.faceHeld) {
      const gap = now - at;
      if (other === face || gap > CHORD_WINDOW_MS || gap < 0 || !chordOf(face, other)) continue;
      if (gap < closest) {
        closest = gap;
        partner = other;
      }
    }
    this.faceHeld.set(face, now);
    if (partner) {
      this.cancelFace(partner);
      this.cancelFace(face);
      this.queue(chordOf(face, partner)!);
      return;
    }
    this.cancelFace(face);
    this.faceTimers.set(face, this.clock.after(FACE_SINGLE_DELAY_MS, () => {
      this.faceTimers.delete(face);
      this.queue(FACE_ACTION[face]);
    }));
  }

  releaseFace(face: Face): void {
    this.faceHeld.delete(face);
  }

  pressDirection(dir: TouchDirection): void {
    if (dir === 'left' || dir === 'right') {
      this.held[dir] = true;
      return;
    }
    if (dir === 'down') this.downPointer = true;
    if (!this.accepts()) return;
    const now = this.clock.now();
    const last = this.lastTap[dir];
    if (last !== undefined && now - last > BOUNCE_MS && now - last <= DOUBLE_TAP_MS) {
      this.verticalTimers.get(dir)?.();
      this.verticalTimers.delete(dir);
      this.jumpPulse = false;
      this.crouchPulse = 0;
      this.held.down = false;
      // Up steps away from the camera (z -1) and down toward it, as on the keyboard and pads.
      this.depthDirection = dir === 'up' ? -1 : 1;
      this.depthBurst = DEPTH_BURST_STEPS;
      delete this.lastTap[dir];
      this.feedback.vibrate(12);
      return;
    }
    this.lastTap[dir] = now;
    this.verticalTimers.get(dir)?.();
    this.verticalTimers.set(dir, this.clock.after(VERTICAL_SINGLE_DELAY_MS, () => {
      this.verticalTimers.delete(dir);
      if (dir === 'up') this.jumpPulse = true;
      else if (this.downPointer) this.held.down = true;
      else this.crouchPulse = CROUCH_PULSE_STEPS;
    }));
  }

  releaseDirection(dir: TouchDirection): void {
    if (dir === 'left' || dir === 'right') this.held[dir] = false;
    else if (dir === 'down') {
      this.downPointer = false;
      this.held.down = false;
    }
  }

  /** Everything let go and forgotten: pointers, held buttons, pulses, bursts, actions, timers. */
  clear(): void {
    for (const cancel of this.faceTimers.values()) cancel();
    for (const cancel of this.verticalTimers.values()) cancel();
    this.faceTimers.clear();
    this.verticalTimers.clear();
    this.held = { left: false, right: false, down: false };
    this.downPointer = false;
    this.jumpPulse = false;
    this.crouchPulse = 0;
    this.depthBurst = 0;
    this.depthDirection = 0;
    this.lastTap = {};
    this.faceHeld.clear();
    this.pending = [];
  }

  /**
   * One step: merges the pad into Player I's record. Outside play the pending actions are
   * dropped and the record is left alone. True while a depth step runs.
   */
  merge(rec: InputRecord, playing: boolean): boolean {
    if (!playing) {
      this.pending = [];
      return false;
    }
    const actions = this.pending;
    this.pending = [];
    const x = Number(this.held.right) - Number(this.held.left);
    const jump = this.jumpPulse;
    this.jumpPulse = false;
    let crouching = this.held.down;
    if (this.crouchPulse > 0) {
      crouching = true;
      this.crouchPulse--;
    }
    const depth = this.depthBurst > 0;
    if (depth) this.depthBurst--;
    rec.x = depth ? 0 : x !== 0 ? x : rec.x;
    rec.y = depth ? 0 : crouching ? -1 : rec.y;
    rec.z = depth ? this.depthDirection : rec.z;
    rec.jump = !depth && (jump || rec.jump);
    if (actions.length) rec.actions = [...rec.actions, ...actions];
    return depth;
  }
}
