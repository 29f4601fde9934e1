// Controllers as this layer sees them: the browser's gamepad list, read in this one place so
// that a translating layer can sit underneath it, and the per-frame reading of buttons and
// the left stick.

export interface PadButton {
  pressed?: boolean;
  value?: number;
}

interface DualRumble {
  playEffect(type: 'dual-rumble', params: {
    startDelay: number; duration: number; strongMagnitude: number; weakMagnitude: number;
  }): Promise<unknown>;
}

interface HapticActuator {
  pulse(value: number, duration: number): Promise<unknown>;
}

/** The part of the Gamepad interface the input manager uses. */
export interface PadLike {
  index: number;
  id: string;
  connected?: boolean;
  mapping?: string;
  buttons: readonly PadButton[];
  axes: readonly number[];
  vibrationActuator?: DualRumble | null;
  hapticActuators?: readonly HapticActuator[];
}

/** Connected controllers from the browser; a failing or missing list is empty. */
export function readGamepads(): PadLike[] {
  let list: ArrayLike<PadLike | null> = [];
  try {
    if (typeof navigator.getGamepads === 'function') {
      list = (navigator.getGamepads() as unknown as ArrayLike<PadLike | null>) ?? [];
    }
  } catch {
    list = [];
  }
  return connectedPads(list);
}

export function connectedPads(list: ArrayLike<PadLike | null | undefined>): PadLike[] {
  const out: PadLike[] = [];
  for (let i = 0; i < list.length; i++) {
    const pad = list[i];
    if (pad && pad.connected !== false) out.push(pad);
  }
  return out;
}

/** Analogue thresholds of a button: a light touch must not count, and a held one not flicker. */
const BUTTON_ON = 0.56;
const BUTTON_STAYS_ON = 0.42;

/** Which buttons are on, with hysteresis against the previous snapshot of the same controller. */
export function readButtons(pad: PadLike, previous: readonly boolean[] | undefined): boolean[] {
  return pad.buttons.map((b, k) => {
    if (!b) return false;
    if (b.pressed) return true;
    const value = Number.isFinite(b.value) ? (b.value as number) : 0;
    return value > (previous?.[k] ? BUTTON_STAYS_ON : BUTTON_ON);
  });
}

export interface PadDirection {
  x: number;
  /** +1 is up. */
  y: number;
  /** The stick or d-pad is deflected enough that the controller, not the keyboard, steers. */
  directional: boolean;
  rawAxes: [number, number];
}

const finite = (v: number | undefined) => (Number.isFinite(v) ? (v as number) : 0);

/**
 * The direction of one controller. The d-pad wins over the stick. Up needs a firmer push than
 * down (so an up-forward roll does not jump by accident); an axis that already reads a
 * direction keeps it down to 0.68 of its threshold.
 */
export function readDirection(
  pad: PadLike, on: readonly boolean[], deadzone: number, previous: { x: number; y: number },
): PadDirection {
  const ax = finite(pad.axes[0]);
  const ay = finite(pad.axes[1]);
  const rawAxes: [number, number] = [ax, ay];
  const up = on[12] ? 1 : 0, down = on[13] ? 1 : 0, left = on[14] ? 1 : 0, right = on[15] ? 1 : 0;
  if (up || down || left || right) {
    return { x: right - left, y: up - down, directional: true, rawAxes };
  }
  const hold = (prev: number) => (prev !== 0 ? 0.68 : 1);
  const x = Math.abs(ax) >= deadzone * hold(previous.x) ? Math.sign(ax) : 0;
  const vertical = -ay;
  const yThreshold = (vertical > 0 ? Math.max(0.62, deadzone) : Math.max(0.32, deadzone)) * hold(previous.y);
  const y = vertical !== 0 && Math.abs(vertical) >= yThreshold ? Math.sign(vertical) : 0;
  const directional = Math.abs(ax) > 0.7 * deadzone || Math.abs(ay) > deadzone;
  return { x, y, directional, rawAxes };
}
