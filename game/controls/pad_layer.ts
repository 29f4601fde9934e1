// Raw controllers into the standard layout. Pads that the browser already reports in the standard
// layout pass through; GameCube adapters, PlayStation and SNES-style USB pads and other DirectInput
// pads are rebuilt from a built-in profile or from a layout the player recorded. Everything here is
// pure: the installed query (gamepad_layer.ts) brings the browser and storage.
import type { PadButton, PadLike } from './pads';

export type PadFamily = 'xb' | 'ps' | 'nin' | 'gc';
export type HatDirection = 'up' | 'down' | 'left' | 'right';

/** Where one standard button reads from: a raw button, half of a raw axis, a hat direction. */
export type ButtonSource = { b: number } | { a: number; s: 1 | -1 } | { hat: HatDirection } | null;
/** Where one standard axis reads from: a raw axis, optionally inverted. */
export type AxisSource = { a: number; inv?: boolean } | null;

export interface PadLayout {
  name: string;
  family: PadFamily;
  /** 17 sources: A B X Y LB RB LT RT View Start L3 R3, d-pad up down left right, Home. */
  buttons: ButtonSource[];
  /** Left stick x, y, right stick x, y. */
  axes: AxisSource[];
}

export interface PadProfile extends PadLayout {
  /** Lower-case fragments of the identification key; empty matches every pad. */
  patterns: string[];
}

export const BUTTON_COUNT = 17;
export const AXIS_COUNT = 4;
/** A raw axis beyond this magnitude is a hat at rest (or a broken reading), never a direction. */
export const AXIS_LIMIT = 1.05;
export const CUSTOM_LAYOUT_NAME = 'Custom layout';

const b = (i: number): ButtonSource => ({ b: i });
const hat = (d: HatDirection): ButtonSource => ({ hat: d });
const half = (a: number, s: 1 | -1): ButtonSource => ({ a, s });
const ax = (a: number): AxisSource => ({ a });
const HAT_PAD: ButtonSource[] = [hat('up'), hat('down'), hat('left'), hat('right')];

export const PROFILES: readonly PadProfile[] = [
  {
    name: 'GameCube adapter', family: 'gc',
    patterns: ['0079-1846', '057e-0337', 'gamecube', 'mayflash'],
    buttons: [b(1), b(2), b(0), b(3), null, b(7), b(4), b(5), null, b(9), null, null,
      b(12), b(14), b(15), b(13), null],
    axes: [ax(0), ax(1), ax(5), ax(2)],
  },
  {
    name: 'PlayStation USB adapter', family: 'ps',
    patterns: ['0810-0001', '0810-0003', 'psx', 'ps2', 'playstation(r)2', 'twin usb'],
    buttons: [b(2), b(1), b(3), b(0), b(6), b(7), b(4), b(5), b(8), b(9), b(10), b(11), ...HAT_PAD, null],
    axes: [ax(0), ax(1), ax(2), ax(5)],
  },
  {
    name: 'SNES-style USB pad', family: 'nin',
    patterns: ['0079-0011', '0583-2060', '0810-e501', 'snes', 'super famicom'],
    buttons: [b(2), b(1), b(3), b(0), b(4), b(5), b(6), b(7), b(8), b(9), null, null,
      half(1, -1), half(1, 1), half(0, -1), half(0, 1), null],
    axes: [null, null, null, null],
  },
  {
    name: 'DirectInput pad', family: 'xb',
    patterns: [],
    buttons: [b(1), b(2), b(0), b(3), b(4), b(5), b(6), b(7), b(8), b(9), b(10), b(11), ...HAT_PAD, null],
    axes: [ax(0), ax(1), ax(2), ax(5)],
  },
];

/**
 * The id plus " vvvv-pppp" when it names its vendor and product the Firefox way ("Vendor: 054c
 * Product: 0268"), so that both browsers' id formats match the same patterns.
 */
export function identificationKey(id: string): string {
  const vendor = /Vendor: ([0-9a-fA-F]{4})/.exec(id);
  const product = /Product: ([0-9a-fA-F]{4})/.exec(id);
  if (!vendor || !product) return id;
  return `${id} ${vendor[1].toLowerCase()}-${product[1].toLowerCase()}`;
}

const GC_PATTERNS = PROFILES[0].patterns;

/**
 * The glyph family of a pad. Xbox names are tried first: "Xbox Wireless Controller" would
 * otherwise match the PlayStation "wireless controller".
 */
export function padFamily(id: string): PadFamily {
  const key = identificationKey(String(id)).toLowerCase();
  const has = (words: readonly string[]) => words.some((w) => key.includes(w));
  if (has(['xbox', 'xinput', '045e'])) return 'xb';
  if (has(['054c', 'playstation', 'dualshock', 'dualsense', 'wireless controller'])) return 'ps';
  if (has(GC_PATTERNS)) return 'gc';
  if (has(['057e', 'nintendo', 'pro controller', 'joy-con', 'switch'])) return 'nin';
  return 'xb';
}

/** The first built-in profile whose pattern matches the pad (the DirectInput one matches all). */
export function profileFor(id: string): PadProfile {
  const key = identificationKey(String(id)).toLowerCase();
  return PROFILES.find((p) => p.patterns.length === 0 || p.patterns.some((w) => key.includes(w)))!;
}

export type LayoutKind = 'recorded' | 'standard' | 'profile';

/** The layout a pad plays with: a recorded one first, then the standard layout, then a profile. */
export function chooseLayout(
  pad: Pick<PadLike, 'id' | 'mapping'>, recorded: PadLayout | null,
): { kind: LayoutKind; layout: PadLayout | null } {
  if (recorded) return { kind: 'recorded', layout: recorded };
  if (pad.mapping === 'standard') return { kind: 'standard', layout: null };
  return { kind: 'profile', layout: profileFor(pad.id) };
}

/** The name a connect banner gives the layout in use. */
export function layoutLabel(kind: LayoutKind, layout: PadLayout | null): string {
  if (kind === 'recorded') return 'your saved layout';
  if (kind === 'standard' || !layout) return 'standard layout';
  return layout.name;
}

// ---------------------------------------------------------------------------------------------
// Stored layouts

const isIndex = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < 256;
const FAMILIES: readonly string[] = ['xb', 'ps', 'nin', 'gc'];
const HATS: readonly string[] = ['up', 'down', 'left', 'right'];

function buttonSource(v: unknown): ButtonSource | undefined {
  if (v === null) return null;
  if (!v || typeof v !== 'object') return undefined;
  const o = v as Record<string, unknown>;
  if ('b' in o) return isIndex(o.b) ? { b: o.b } : undefined;
  if ('hat' in o) return typeof o.hat === 'string' && HATS.includes(o.hat) ? { hat: o.hat as HatDirection } : undefined;
  if ('a' in o) return isIndex(o.a) && (o.s === 1 || o.s === -1) ? { a: o.a, s: o.s } : undefined;
  return undefined;
}

function axisSource(v: unknown): AxisSource | undefined {
  if (v === null) return null;
  if (!v || typeof v !== 'object') return undefined;
  const o = v as Record<string, unknown>;
  if (!isIndex(o.a) || (o.inv !== undefined && typeof o.inv !== 'boolean')) return undefined;
  return o.inv ? { a: o.a, inv: true } : { a: o.a };
}

/** A stored layout, or null when it does not parse or lacks any of its 17 + 4 sources. */
export function parseLayout(text: string | null | undefined): PadLayout | null {
  if (typeof text !== 'string') return null;
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!data || typeof data !== 'object') return null;
  const o = data as Record<string, unknown>;
  if (!Array.isArray(o.buttons) || o.buttons.length !== BUTTON_COUNT) return null;
  if (!Array.isArray(o.axes) || o.axes.length !== AXIS_COUNT) return null;
  const buttons = o.buttons.map(buttonSource);
  const axes = o.axes.map(axisSource);
  if (buttons.includes(undefined) || axes.includes(undefined)) return null;
  return {
    name: typeof o.name === 'string' ? o.name : CUSTOM_LAYOUT_NAME,
    family: typeof o.family === 'string' && FAMILIES.includes(o.family) ? (o.family as PadFamily) : 'xb',
    buttons: buttons as ButtonSource[],
    axes: axes as AxisSource[],
  };
}

// ---------------------------------------------------------------------------------------------
// Hat switch

/** Where each pad's hat axis was seen at rest, by pad index and id. */
export class HatMemory {
  /** Pad index → id → hat axis; nested so that a query builds no key strings. */
  private seen = new Map<number, Map<string, number>>();

  /** The pad's hat axis, or -1 when it has none. */
  axisOf(pad: Pick<PadLike, 'index' | 'id' | 'axes'>): number {
    const known = this.seen.get(pad.index)?.get(pad.id);
    if (known !== undefined && known < pad.axes.length) return known;
    for (let i = pad.axes.length - 1; i >= 0; i--) {
      const v = pad.axes[i];
      if (Number.isFinite(v) && Math.abs(v) > AXIS_LIMIT) {
        this.remember(pad, i);
        return i;
      }
    }
    return pad.axes.length > 9 ? 9 : -1;
  }

  remember(pad: Pick<PadLike, 'index' | 'id'>, axis: number): void {
    let byId = this.seen.get(pad.index);
    if (!byId) this.seen.set(pad.index, (byId = new Map()));
    byId.set(pad.id, axis);
  }

  clear(): void {
    this.seen.clear();
  }
}

/** Eighth of the hat's circle a reading points at (0 up, 2 right, 4 down, 6 left), or -1 at rest. */
export function hatOctant(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) > AXIS_LIMIT) return -1;
  return ((Math.round((value + 1) / (2 / 7)) % 8) + 8) % 8;
}

export function hatHolds(value: number, dir: HatDirection): boolean {
  const k = hatOctant(value);
  if (k < 0) return false;
  switch (dir) {
    case 'up': return k === 7 || k === 0 || k === 1;
    case 'right': return k >= 1 && k <= 3;
    case 'down': return k >= 3 && k <= 5;
    default: return k >= 5 && k <= 7;
  }
}

/** The one direction a wizard step takes from an octant: the diagonals lean clockwise. */
export function hatStepDirection(k: number): HatDirection {
  return (['up', 'up', 'right', 'right', 'down', 'down', 'left', 'left'] as const)[k & 7];
}

const DPAD_BUTTON: Record<HatDirection, number> = { up: 12, down: 13, left: 14, right: 15 };

// ---------------------------------------------------------------------------------------------
// Rebuilding a pad

export interface TranslatedButton {
  pressed: boolean;
  touched: boolean;
  value: number;
}

export interface TranslatedPad {
  id: string;
  index: number;
  connected: boolean;
  timestamp: number;
  mapping: 'standard';
  buttons: TranslatedButton[];
  axes: number[];
  vibrationActuator: PadLike['vibrationActuator'] | null;
  hapticActuators?: PadLike['hapticActuators'];
  /** The name of the layout that rebuilt the pad. */
  layout: string;
}

export type RawPad = PadLike & { timestamp?: number };

function rawButtonValue(raw: PadButton | number | null | undefined): number {
  if (raw === null || raw === undefined) return 0;
  if (typeof raw === 'number') return Number.isFinite(raw) ? raw : 0;
  const v = Number.isFinite(raw.value) ? (raw.value as number) : 0;
  return raw.pressed ? Math.max(1, v) : v;
}

/** A raw axis as a stick reads it: 0 when missing, not a number or beyond ±1.05. */
export function axisValue(axes: readonly number[], i: number): number {
  const v = axes[i];
  return Number.isFinite(v) && Math.abs(v) <= AXIS_LIMIT ? v : 0;
}

function sourceValue(pad: RawPad, src: ButtonSource, hatAxis: number): number {
  if (!src) return 0;
  if ('b' in src) return rawButtonValue(pad.buttons[src.b] as PadButton | undefined);
  if ('hat' in src) {
    if (hatAxis < 0) return rawButtonValue(pad.buttons[DPAD_BUTTON[src.hat]] as PadButton | undefined);
    return hatHolds(pad.axes[hatAxis], src.hat) ? 1 : 0;
  }
  return Math.max(0, axisValue(pad.axes, src.a) * src.s);
}

/** The pad in the standard layout, read through `layout`. */
export function translatePad(pad: RawPad, layout: PadLayout, hatAxis: number): TranslatedPad {
  const buttons: TranslatedButton[] = new Array(BUTTON_COUNT);
  for (let i = 0; i < BUTTON_COUNT; i++) {
    const v = sourceValue(pad, layout.buttons[i] ?? null, hatAxis);
    const on = v > 0.5;
    buttons[i] = { pressed: on, touched: on, value: Math.min(1, v) };
  }
  const axes: number[] = new Array(AXIS_COUNT);
  for (let i = 0; i < AXIS_COUNT; i++) {
    const src = layout.axes[i];
    const v = src ? axisValue(pad.axes, src.a) : 0;
    axes[i] = src?.inv ? -v : v;
  }
  return {
    id: pad.id, index: pad.index, connected: pad.connected !== false, timestamp: pad.timestamp ?? 0,
    mapping: 'standard', buttons, axes,
    vibrationActuator: pad.vibrationActuator ?? null, hapticActuators: pad.hapticActuators,
    layout: layout.name,
  };
}

/** The pad with nothing pressed and no vibration (while the wizard listens to it). */
export function restingPad(pad: RawPad): TranslatedPad {
  const buttons: TranslatedButton[] = [];
  for (let i = 0; i < BUTTON_COUNT; i++) buttons.push({ pressed: false, touched: false, value: 0 });
  return {
    id: pad.id, index: pad.index, connected: pad.connected !== false, timestamp: pad.timestamp ?? 0,
    mapping: 'standard', buttons, axes: [0, 0, 0, 0], vibrationActuator: null, hapticActuators: [],
    layout: 'at rest',
  };
}
