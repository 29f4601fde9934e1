// Controller bindings in the standard layout (0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 LT, 7 RT,
// 8 View, 9 Start, 10 L3, 11 R3, 12-15 d-pad up, down, left, right).
import type { Action } from './actions';

export const BUTTON = {
  A: 0, B: 1, X: 2, Y: 3, LB: 4, RB: 5, LT: 6, RT: 7, VIEW: 8, START: 9, L3: 10, R3: 11,
  UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15,
} as const;

/** The controls a controller map binds: every action but `rise`, and the held guard. */
export type PadControl = Exclude<Action, 'rise'> | 'guard';
export type PadMap = Record<PadControl, number>;

export const PAD_DEFAULT: Readonly<PadMap> = {
  lp: BUTTON.X, rp: BUTTON.Y, lk: BUTTON.A, rk: BUTTON.B, bothP: BUTTON.LB, bothK: BUTTON.RB,
  throw: BUTTON.LT, throwR: BUTTON.RT, super: BUTTON.R3, guard: BUTTON.L3,
};

export const PAD_CONTROLS = Object.keys(PAD_DEFAULT) as PadControl[];

export const BUTTON_NAMES: readonly string[] = [
  'A / ×', 'B / ○', 'X / □', 'Y / △', 'LB / L1', 'RB / R1', 'LT / L2', 'RT / R2',
  'View / Share', 'Start / Options', 'LS / L3', 'RS / R3',
];

export function buttonName(index: number): string {
  return BUTTON_NAMES[index] ?? `Button ${index}`;
}

/** Buttons that keep their fixed meaning and can never be bound: View, Start and the d-pad. */
export function isReservedButton(index: number): boolean {
  return index === BUTTON.VIEW || index === BUTTON.START || (index >= BUTTON.UP && index <= BUTTON.RIGHT);
}

/** A stored map is usable when it binds all ten controls to distinct, bindable buttons 0..31. */
export function isValidPadMap(map: unknown): map is PadMap {
  if (!map || typeof map !== 'object') return false;
  const seen = new Set<number>();
  for (const control of PAD_CONTROLS) {
    const b = (map as Record<string, unknown>)[control];
    if (typeof b !== 'number' || !Number.isInteger(b) || b < 0 || b > 31 || isReservedButton(b) || seen.has(b)) {
      return false;
    }
    seen.add(b);
  }
  return true;
}

export function copyPadMap(map: Readonly<PadMap>): PadMap {
  const out = {} as PadMap;
  for (const control of PAD_CONTROLS) out[control] = map[control];
  return out;
}
