// The input manager: keyboard and up to two controllers become one input record per player
// per simulation step; in menus they become menu actions instead. Keys and buttons held
// across a change of screen are quarantined until released, so a button that closed a menu
// never fires an attack.
import type { InputRecord } from '../shell/game';
import { CONTROL_ACTIONS, resolveButtons, type Action, type Control } from './actions';
import {
  CROUCH_KEYS, JUMP_KEYS, keyMatches, MENU_KEYS, menuPlayerOf, suppressesDefault, type MenuAction,
} from './keymap';
import { mergeChordPackets, pushPacket, type PressPacket } from './packets';
import {
  BUTTON, buttonName, copyPadMap, isReservedButton, isValidPadMap, PAD_CONTROLS, PAD_DEFAULT,
  type PadControl, type PadMap,
} from './pad_map';
import { readButtons, readDirection, readGamepads, connectedPads, type PadLike } from './pads';
import { applyVerticalRules, newVerticalState, type VerticalState } from './vertical';

export type MenuSource = 'keyboard' | 'pad';
export type MenuCallback = (action: MenuAction, player: number, source: MenuSource) => void;
export type PauseCallback = (force?: boolean) => void;
export type ResetCallback = () => void;
export type HotplugCallback = (ids: (string | null)[]) => void;
export type CaptureDone = (button: number | null, message: string) => void;

/** Latest direction state of a player's controller. */
export interface PadState {
  x: number;
  /** +1 is up. */
  y: number;
  actions: Action[];
  directional: boolean;
  rawAxes: [number, number];
  mapping: string;
}

export interface PadOwner {
  index: number;
  id: string;
}

export interface Capture {
  slot: number;
  action: PadControl;
  done: CaptureDone;
  until: number;
  armed: boolean;
}

/** Touch controls add their actions and directions to Player I's record. */
export interface TouchSource {
  /** Merges into the record; true while a touch depth step is running. */
  merge(record: InputRecord): boolean;
}

export interface InputSettings {
  deadzone?: unknown;
  rumble?: unknown;
  maps?: unknown;
}

export const DEFAULT_DEADZONE = 0.24;
export const CAPTURE_SECONDS = 12;
const NAV_FIRST_REPEAT_S = 0.32;
const NAV_REPEAT_S = 0.13;
const RUMBLE_GAP_S = 0.04;
const RECORD_ACTION_LIMIT = 8;

const MENU_BUTTONS: readonly (readonly [number, MenuAction])[] = [
  [BUTTON.LB, 'colorPrev'], [BUTTON.RB, 'colorNext'], [BUTTON.X, 'switch'],
  [BUTTON.Y, 'random'], [BUTTON.A, 'confirm'], [BUTTON.B, 'back'],
];

const neutralPadState = (): PadState =>
  ({ x: 0, y: 0, actions: [], directional: false, rawAxes: [0, 0], mapping: 'nonstandard' });

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Whether the player's binding of `control`, or one of its aliases, is held (and counts). */
export function keyHeld(manager: InputManager, player: number, control: Control): boolean {
  for (const code of manager.keys) {
    if (!manager.keyQuarantine.has(code) && keyMatches(player, control, code)) return true;
  }
  return false;
}

function isTextEntry(target: EventTarget | null): boolean {
  if (typeof HTMLElement === 'undefined' || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image']
    .includes(target.type);
}

export class InputManager {
  keys = new Set<string>();
  keyQuarantine = new Set<string>();
  keyPending: PressPacket[][] = [[], []];
  pending: PressPacket[][] = [[], []];
  padPrev = new Map<number, boolean[]>();
  padStates: PadState[] = [neutralPadState(), neutralPadState()];
  padHeld: Set<PadControl>[] = [new Set(), new Set()];
  padQuarantine: Set<number>[] = [new Set(), new Set()];
  directionGate = [false, false];
  slots: (number | null)[] = [null, null];
  owners: (PadOwner | null)[] = [null, null];
  padIds: (string | null)[] = [null, null];
  nav: { dir: MenuAction | null; at: number }[] = [{ dir: null, at: 0 }, { dir: null, at: 0 }];
  maps: PadMap[] = [copyPadMap(PAD_DEFAULT), copyPadMap(PAD_DEFAULT)];
  deadzone = DEFAULT_DEADZONE;
  rumbleEnabled = true;
  lastRumble = [-99, -99];
  capture: Capture | null = null;
  time = 0;
  menuMode = true;
  cinematicMode = false;
  /** Per player: the rules that turn up and down into crouch, sidestep and jump. */
  vertical: VerticalState[] = [newVerticalState(), newVerticalState()];
  touch: TouchSource | null = null;
  /** Milliseconds of the high-resolution clock; the vertical rules measure holds with it. */
  clock: () => number = () => performance.now();
  /** Controllers of the last poll by index (rumble needs the live objects). */
  private pads = new Map<number, PadLike>();

  constructor(
    public onMenu: MenuCallback,
    public onPause: PauseCallback,
    public onReset: ResetCallback,
    public onHotplug: HotplugCallback,
  ) {
    window.addEventListener('keydown', (e) => this.keyDown(e));
    window.addEventListener('keyup', (e) => this.keyUp(e));
    window.addEventListener('blur', () => this.focusLost());
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.focusLost();
    });
    window.addEventListener('gamepaddisconnected', (e) => {
      const pad = (e as GamepadEvent).gamepad;
      if (pad) this.padPrev.delete(pad.index);
      this.focusLost();
    });
  }

  // ---------------------------------------------------------------------------------------
  // Keyboard

  private keyDown(e: KeyboardEvent): void {
    const code = e.code;
    if (code !== 'Escape' && isTextEntry(e.target)) return;
    if (suppressesDefault(code)) e.preventDefault();
    if (this.keyQuarantine.has(code)) return;
    const fresh = !this.keys.has(code);
    this.keys.add(code);
    if (fresh && !this.menuMode && !this.capture) this.keyPress(code, e.timeStamp / 1000);
    if (e.repeat) return;

    if (code === 'Escape') {
      if (this.capture) this.cancelCapture('Mapping unchanged.');
      else if (this.menuMode) this.onMenu('back', 0, 'keyboard');
      else this.onPause();
    } else if (code === 'F2') {
      if (!this.menuMode) this.onReset();
    } else if (code === 'Tab') {
      this.onMenu('help', 0, 'keyboard');
    } else if (code === 'Enter' && !this.menuMode && this.cinematicMode) {
      this.onMenu('skip', 0, 'keyboard');
    }
    const menuAction = MENU_KEYS[code];
    if (this.menuMode && menuAction) this.onMenu(menuAction, menuPlayerOf(code), 'keyboard');
  }

  /** A fresh key press in play: one packet per player whose action the key serves. */
  private keyPress(code: string, time: number): void {
    for (let p = 0; p < 2; p++) {
      const action = CONTROL_ACTIONS.find((a) => keyMatches(p, a, code));
      if (!action) continue;
      const held = CONTROL_ACTIONS.filter((a) => keyHeld(this, p, a));
      pushPacket(this.keyPending[p], resolveButtons([action], held), time);
    }
  }

  private keyUp(e: KeyboardEvent): void {
    this.keys.delete(e.code);
    this.keyQuarantine.delete(e.code);
  }

  /** Lost focus, a hidden page or a lost controller: nothing held may carry over. */
  private focusLost(): void {
    this.clear();
    if (!this.menuMode) this.onPause(true);
  }

  private anyKeyHeld(codes: readonly string[]): boolean {
    return codes.some((c) => this.keys.has(c) && !this.keyQuarantine.has(c));
  }

  // ---------------------------------------------------------------------------------------
  // Controllers

  /** Once per display frame, before any step; `time` in seconds. */
  poll(time: number, padsOverride?: ArrayLike<PadLike | null | undefined>): void {
    this.time = time;
    const pads = padsOverride ? connectedPads(padsOverride) : readGamepads();
    this.pads = new Map(pads.map((pad) => [pad.index, pad]));
    this.assignPads(pads);
    for (let p = 0; p < 2; p++) this.pollPlayer(p, time);
  }

  private pollPlayer(p: number, time: number): void {
    const index = this.slots[p];
    const pad = index === null ? undefined : this.pads.get(index);
    if (!pad) {
      this.padStates[p] = neutralPadState();
      this.padHeld[p] = new Set();
      return;
    }
    const previous = this.padPrev.get(pad.index);
    const on = readButtons(pad, previous);
    const quarantine = this.padQuarantine[p];
    for (const k of quarantine) if (!on[k]) quarantine.delete(k);
    const down = (k: number) => !!on[k] && !this.padQuarantine[p].has(k);
    const edge = (k: number) => down(k) && !previous?.[k];

    const dir = readDirection(pad, on, this.deadzone, this.padStates[p]);
    let { x, y } = dir;
    if (this.directionGate[p]) {
      if (x === 0 && y === 0) this.directionGate[p] = false;
      else x = y = 0;
    }
    this.padStates[p] = {
      x, y, actions: [], directional: dir.directional, rawAxes: dir.rawAxes, mapping: pad.mapping || 'nonstandard',
    };
    // Stored before any callback runs, so a screen opened by this very press quarantines it.
    this.padPrev.set(pad.index, on);

    if (this.capture) {
      if (time > this.capture.until) {
        this.cancelCapture('Timed out. Mapping unchanged.');
      } else {
        if (p === this.capture.slot) this.stepCapture(on, edge);
        return;
      }
    }

    if (edge(BUTTON.START)) {
      if (this.cinematicMode && !this.menuMode) this.onMenu('skip', p, 'pad');
      else if (this.menuMode) this.onMenu('start', p, 'pad');
      else this.onPause();
    }
    if (edge(BUTTON.VIEW) && !this.menuMode) {
      this.onReset();
      this.clear();
    }

    const map = this.maps[p];
    this.padHeld[p] = new Set(PAD_CONTROLS.filter((c) => down(map[c])));

    if (this.menuMode) {
      const hit = MENU_BUTTONS.find(([k]) => edge(k));
      if (hit) this.onMenu(hit[1], p, 'pad');
      else this.navigate(p, x, y, time);
      return;
    }
    const pressed = PAD_CONTROLS.filter((c) => c !== 'guard' && edge(map[c]));
    pushPacket(this.pending[p], resolveButtons(pressed, [...this.padHeld[p]]), time);
  }

  /** Menu directions: at once on a change, then auto-repeat while held. */
  private navigate(p: number, x: number, y: number, time: number): void {
    const dir: MenuAction | null = y > 0 ? 'up' : y < 0 ? 'down' : x < 0 ? 'left' : x > 0 ? 'right' : null;
    const nav = this.nav[p];
    if (!dir) {
      nav.dir = null;
      return;
    }
    if (dir !== nav.dir) {
      nav.dir = dir;
      nav.at = time + NAV_FIRST_REPEAT_S;
    } else if (time >= nav.at) {
      nav.at = time + NAV_REPEAT_S;
    } else {
      return;
    }
    this.onMenu(dir, p, 'pad');
  }

  /** Slots are stable: a controller that comes back (even at another index) gets its old slot. */
  private assignPads(pads: PadLike[]): void {
    const before = this.slots;
    const next: (number | null)[] = [null, null];
    const placed = new Set<PadLike>();
    for (let s = 0; s < 2; s++) {
      const owner = this.owners[s];
      const pad = owner && pads.find((q) => q.index === owner.index && q.id === owner.id);
      if (pad) {
        next[s] = pad.index;
        placed.add(pad);
      }
    }
    for (const pad of pads) {
      if (placed.has(pad)) continue;
      const free = [0, 1].filter((s) => next[s] === null);
      const s = free.find((k) => this.owners[k]?.id === pad.id) ??
        free.find((k) => !this.owners[k]) ?? free[0];
      if (s === undefined) continue;
      next[s] = pad.index;
      this.owners[s] = { index: pad.index, id: pad.id };
      placed.add(pad);
    }
    this.slots = next;
    const ids = next.map((i) => (i === null ? null : this.pads.get(i)?.id ?? null));
    if (before.some((b, s) => b !== null && next[s] === null)) {
      this.clear();
      if (!this.menuMode) this.onPause(true);
    }
    if (ids[0] !== this.padIds[0] || ids[1] !== this.padIds[1]) {
      this.padIds = ids;
      this.onHotplug(ids.slice());
    }
  }

  swapSlots(): void {
    this.slots.reverse();
    this.owners.reverse();
    this.padIds = this.padIds.slice().reverse();
    this.clear();
    this.onHotplug(this.padIds.slice());
  }

  // ---------------------------------------------------------------------------------------
  // Remapping

  captureBinding(slot: number, action: PadControl, done: CaptureDone): boolean {
    if (this.slots[slot] === null || this.slots[slot] === undefined) {
      done(null, 'Connect a controller for this player first.');
      return false;
    }
    this.clear();
    this.capture = { slot, action, done, until: this.time + CAPTURE_SECONDS, armed: false };
    return true;
  }

  cancelCapture(message: string): void {
    const capture = this.capture;
    if (!capture) return;
    this.capture = null;
    this.clear();
    capture.done(null, message);
  }

  /** Waits for every button to be let go, then takes the first new bindable press. */
  private stepCapture(on: boolean[], edge: (k: number) => boolean): void {
    const capture = this.capture!;
    if (!capture.armed) {
      if (!on.some(Boolean)) capture.armed = true;
      return;
    }
    if (edge(BUTTON.START) || edge(BUTTON.VIEW)) {
      this.cancelCapture('Mapping unchanged.');
      return;
    }
    for (let k = 0; k < on.length; k++) {
      if (!edge(k) || isReservedButton(k)) continue;
      const map = this.maps[capture.slot];
      const old = map[capture.action];
      for (const c of PAD_CONTROLS) if (c !== capture.action && map[c] === k) map[c] = old;
      map[capture.action] = k;
      this.capture = null;
      this.clear();
      capture.done(k, `Assigned ${buttonName(k)}.`);
      return;
    }
  }

  resetMapping(slot: number): void {
    this.maps[slot] = copyPadMap(PAD_DEFAULT);
    this.clear();
  }

  configure({ deadzone, rumble, maps }: InputSettings): void {
    const dz = typeof deadzone === 'number' && Number.isFinite(deadzone) && deadzone !== 0 ? deadzone : DEFAULT_DEADZONE;
    this.deadzone = clamp(dz, 0.12, 0.42);
    this.rumbleEnabled = rumble !== false;
    for (let p = 0; p < 2; p++) {
      const map = Array.isArray(maps) ? maps[p] : undefined;
      if (isValidPadMap(map)) this.maps[p] = copyPadMap(map);
    }
  }

  // ---------------------------------------------------------------------------------------
  // Records

  /**
   * Forgets everything held or pending. Whatever is held now stays ignored until released,
   * and a deflected stick must return to neutral before it counts again.
   */
  clear(): void {
    for (const code of this.keys) this.keyQuarantine.add(code);
    for (let p = 0; p < 2; p++) {
      const index = this.slots[p];
      const snapshot = index === null ? undefined : this.padPrev.get(index);
      snapshot?.forEach((on, k) => { if (on) this.padQuarantine[p].add(k); });
      this.keyPending[p] = [];
      this.pending[p] = [];
      this.padHeld[p] = new Set();
      this.nav[p] = { dir: null, at: 0 };
      this.directionGate[p] = true;
      this.padStates[p] = neutralPadState();
    }
  }

  /** The two input records of one simulation step, Player I first. */
  tick(): [InputRecord, InputRecord] {
    const t = this.clock();
    return [this.record(0, t), this.record(1, t)];
  }

  private record(p: number, t: number): InputRecord {
    const packets = [...mergeChordPackets(this.keyPending[p]), ...mergeChordPackets(this.pending[p])];
    this.keyPending[p] = [];
    this.pending[p] = [];
    packets.sort((a, b) => a.time - b.time);
    const actions = packets.flatMap((k) => k.actions).slice(0, RECORD_ACTION_LIMIT);

    let x = Number(keyHeld(this, p, 'right')) - Number(keyHeld(this, p, 'left'));
    let u = Number(keyHeld(this, p, 'up')) - Number(keyHeld(this, p, 'down'));
    const pad = this.padStates[p];
    if (pad.directional) {
      x = pad.x;
      u = pad.y;
    }
    const guard = keyHeld(this, p, 'guard') || this.padHeld[p].has('guard');
    const crouch = this.anyKeyHeld(CROUCH_KEYS[p]) || (guard && u < 0);
    const jump = this.anyKeyHeld(JUMP_KEYS[p]) || (guard && u > 0);
    const rec: InputRecord = {
      x, y: crouch ? -1 : 0, z: guard || crouch || u === 0 ? 0 : -u, actions, jump, guard, blockAll: false,
    };
    const touchStep = p === 0 && this.touch ? this.touch.merge(rec) : false;
    applyVerticalRules(this.vertical[p], rec, t, touchStep);
    return rec;
  }

  // ---------------------------------------------------------------------------------------
  // Rumble

  /**
   * Vibrates the slot's controller. `test` is the player asking for a test: it is sent even
   * with vibration switched off and however soon after the last one. Answers whether the
   * controller exposes vibration at all.
   */
  rumble(slot: number, strength = 0.4, duration = 75, test = false): boolean {
    const index = this.slots[slot];
    const pad = index === null || index === undefined ? undefined : this.pads.get(index);
    const exposed = !!pad && (!!pad.vibrationActuator || !!pad.hapticActuators?.[0]);
    if (!pad || (!test && !this.rumbleEnabled)) return exposed;
    if (!test && this.time - this.lastRumble[slot] < RUMBLE_GAP_S) return exposed;
    this.lastRumble[slot] = this.time;
    const ignore = () => {};
    try {
      if (pad.vibrationActuator) {
        pad.vibrationActuator.playEffect('dual-rumble', {
          startDelay: 0,
          duration: clamp(duration, 20, 250),
          strongMagnitude: clamp(strength, 0, 1),
          weakMagnitude: clamp(0.7 * strength, 0, 1),
        })?.catch?.(ignore);
      } else {
        pad.hapticActuators?.[0]?.pulse(strength, duration)?.catch?.(ignore);
      }
    } catch {
      // A controller that refuses to vibrate is simply left still.
    }
    return exposed;
  }
}

