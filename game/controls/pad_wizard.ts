// The layout wizard's listening logic: twenty prompts, each answered by the first raw button,
// axis or hat direction that moves away from how the pad rested when the wizard opened. Pure: it
// is handed the raw pad and the time of every display frame.
import {
  AXIS_COUNT, AXIS_LIMIT, BUTTON_COUNT, CUSTOM_LAYOUT_NAME, hatOctant, hatStepDirection,
  type AxisSource, type ButtonSource, type PadFamily, type PadLayout, type RawPad,
} from './pad_layer';
import type { PadButton } from './pads';

export interface WizardStep {
  name: string;
  prompt: string;
  kind: 'button' | 'axis';
  /** Standard button or axis the answer is stored for. */
  target: number;
}

const button = (name: string, prompt: string, target: number): WizardStep => ({ name, prompt, kind: 'button', target });
const axis = (name: string, prompt: string, target: number): WizardStep => ({ name, prompt, kind: 'axis', target });

export const WIZARD_STEPS: readonly WizardStep[] = [
  button('A', 'bottom face button', 0),
  button('B', 'right face button', 1),
  button('X', 'left face button', 2),
  button('Y', 'top face button', 3),
  button('LB', 'left shoulder / L', 4),
  button('RB', 'right shoulder / R', 5),
  button('LT', 'left trigger', 6),
  button('RT', 'right trigger', 7),
  button('Select', 'Select / Share / View / −', 8),
  button('Start', 'Start / Options / +', 9),
  button('L3', 'press the left stick', 10),
  button('R3', 'press the right stick', 11),
  button('Up', 'D-pad up', 12),
  button('Down', 'D-pad down', 13),
  button('Left', 'D-pad left', 14),
  button('Right', 'D-pad right', 15),
  axis('stickX', 'push the LEFT stick to the RIGHT', 0),
  axis('stickY', 'push the LEFT stick DOWN', 1),
  axis('rstickX', 'push the RIGHT stick to the RIGHT', 2),
  axis('rstickY', 'push the RIGHT stick DOWN', 3),
];

/** A step that hears nothing for this long is skipped. */
export const STEP_TIMEOUT_MS = 6000;
const CALM_BUTTON = 0.3;
const CALM_AXIS = 0.35;
const TAKE_BUTTON = 0.6;
const TAKE_AXIS = 0.6;

function buttonValue(raw: PadButton | number | null | undefined): number {
  if (raw === null || raw === undefined) return 0;
  if (typeof raw === 'number') return Number.isFinite(raw) ? raw : 0;
  const v = Number.isFinite(raw.value) ? (raw.value as number) : 0;
  return raw.pressed ? Math.max(1, v) : v;
}

export type WizardState = 'listening' | 'finished' | 'disconnected';

export class PadWizard {
  readonly id: string;
  readonly index: number;
  step = 0;
  armed = false;
  stepStart: number;
  buttons: ButtonSource[] = new Array(BUTTON_COUNT).fill(null);
  axes: AxisSource[] = new Array(AXIS_COUNT).fill(null);
  /** The raw axis a hat answer came from, or -1. */
  hatAxis = -1;
  state: WizardState = 'listening';
  private restAxes: number[];
  /** Buttons that read on when the wizard opened; they are calm and answer nothing until let go. */
  private stuck: boolean[];

  constructor(pad: RawPad, now: number, readonly family: PadFamily) {
    this.id = pad.id;
    this.index = pad.index;
    this.stepStart = now;
    this.restAxes = Array.from(pad.axes, (v) => (Number.isFinite(v) ? v : 0));
    this.stuck = Array.from(pad.buttons, (b) => buttonValue(b as PadButton) >= CALM_BUTTON);
  }

  get current(): WizardStep | null {
    return WIZARD_STEPS[this.step] ?? null;
  }

  /** One display frame with the pad as it reads now (undefined: it is gone). */
  frame(pad: RawPad | undefined, now: number): WizardState {
    if (this.state !== 'listening') return this.state;
    if (!pad) return (this.state = 'disconnected');
    for (let k = 0; k < pad.buttons.length; k++) {
      if (this.stuck[k] && buttonValue(pad.buttons[k] as PadButton) < CALM_BUTTON) this.stuck[k] = false;
    }
    if (!this.armed) {
      if (this.calm(pad)) this.armed = true;
    } else {
      const found = this.listen(pad, this.current!);
      if (found !== undefined) {
        this.store(found);
        return this.advance(now);
      }
    }
    if (now - this.stepStart >= STEP_TIMEOUT_MS) {
      this.store(null);
      return this.advance(now);
    }
    return this.state;
  }

  /** "Skip (not on this pad)": the step gets no source. */
  skip(now: number): WizardState {
    if (this.state !== 'listening') return this.state;
    this.store(null);
    return this.advance(now);
  }

  layout(): PadLayout {
    return { name: CUSTOM_LAYOUT_NAME, family: this.family, buttons: this.buttons.slice(), axes: this.axes.slice() };
  }

  private restOf(i: number): number {
    return this.restAxes[i] ?? 0;
  }

  private calm(pad: RawPad): boolean {
    for (let k = 0; k < pad.buttons.length; k++) {
      if (!this.stuck[k] && buttonValue(pad.buttons[k] as PadButton) >= CALM_BUTTON) return false;
    }
    for (let i = 0; i < pad.axes.length; i++) {
      const v = pad.axes[i];
      if (Number.isFinite(v) && Math.abs(v - this.restOf(i)) > CALM_AXIS) return false;
    }
    return true;
  }

  /** The first source that answers the step, undefined while nothing does. */
  private listen(pad: RawPad, step: WizardStep): ButtonSource | AxisSource | undefined {
    if (step.kind === 'button') {
      for (let k = 0; k < pad.buttons.length; k++) {
        if (!this.stuck[k] && buttonValue(pad.buttons[k] as PadButton) > TAKE_BUTTON) return { b: k };
      }
    }
    for (let i = 0; i < pad.axes.length; i++) {
      const v = pad.axes[i];
      if (!Number.isFinite(v)) continue;
      const rest = this.restOf(i);
      if (Math.abs(rest) > AXIS_LIMIT) {
        if (step.kind === 'button' && Math.abs(v) <= AXIS_LIMIT) {
          this.hatAxis = i;
          return { hat: hatStepDirection(hatOctant(v)) };
        }
        continue;
      }
      const moved = v - rest;
      if (Math.abs(moved) <= TAKE_AXIS) continue;
      if (step.kind === 'axis') return moved < 0 ? { a: i, inv: true } : { a: i };
      return { a: i, s: moved < 0 ? -1 : 1 };
    }
    return undefined;
  }

  private store(source: ButtonSource | AxisSource): void {
    const step = this.current!;
    if (step.kind === 'button') this.buttons[step.target] = source as ButtonSource;
    else this.axes[step.target] = source as AxisSource;
  }

  private advance(now: number): WizardState {
    this.step++;
    this.armed = false;
    this.stepStart = now;
    if (this.step >= WIZARD_STEPS.length) this.state = 'finished';
    return this.state;
  }
}
