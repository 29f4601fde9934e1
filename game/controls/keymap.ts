// Keyboard bindings: key codes as the browser reports them (`KeyboardEvent.code`), so they
// do not depend on the keyboard layout.
import type { Action, Control } from './actions';

export type KeyBindings = Readonly<Record<Control, string>>;

/** Default bindings, Player I then Player II. */
export const KEYMAP: readonly [KeyBindings, KeyBindings] = [
  {
    left: 'KeyA', right: 'KeyD', up: 'KeyW', down: 'KeyS',
    lp: 'KeyJ', rp: 'KeyK', lk: 'KeyU', rk: 'KeyI', bothP: 'KeyQ', bothK: 'KeyO',
    throw: 'KeyE', throwR: 'KeyL', rise: 'KeyF', super: 'KeyR', guard: 'KeyC',
  },
  {
    left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown',
    lp: 'Numpad1', rp: 'Numpad2', lk: 'Numpad4', rk: 'Numpad5', bothP: 'Numpad0', bothK: 'Numpad6',
    throw: 'Numpad7', throwR: 'NumpadDecimal', rise: 'Numpad8', super: 'Numpad9', guard: 'ShiftRight',
  },
];

/** Further keys each player's actions answer to (Player II's serve keyboards without a keypad). */
export const KEY_ALIASES: readonly [Partial<Record<Action, readonly string[]>>, Partial<Record<Action, readonly string[]>>] = [
  {},
  {
    lp: ['Digit7'], rp: ['Digit8'], lk: ['Digit9'], rk: ['Digit0'], bothP: ['Digit6'], bothK: ['Digit5'],
    throw: ['Minus'], throwR: ['Equal'], rise: ['PageUp'], super: ['PageDown'],
  },
];

/** Fixed keys outside the binding table. */
export const JUMP_KEYS: readonly (readonly string[])[] = [['Space'], ['Enter', 'NumpadEnter']];
export const CROUCH_KEYS: readonly (readonly string[])[] = [['ControlLeft'], ['ControlRight']];

/** Whether `code` is the player's binding of `control` or one of its aliases. */
export function keyMatches(player: number, control: Control, code: string): boolean {
  if (KEYMAP[player][control] === code) return true;
  const aliases = KEY_ALIASES[player][control as Action];
  return !!aliases && aliases.includes(code);
}

const BOUND_CODES = new Set<string>([
  ...KEYMAP.flatMap((m) => Object.values(m)),
  ...KEY_ALIASES.flatMap((m) => Object.values(m).flat() as string[]),
]);

/** Keys whose browser default (scrolling, focus moves, find bar, ...) would fight the game. */
export function suppressesDefault(code: string): boolean {
  return code === 'Space' || code === 'Tab' || code === 'Enter' || code.startsWith('Arrow') ||
    code === 'ControlLeft' || code === 'ControlRight' || code.startsWith('Numpad') ||
    BOUND_CODES.has(code);
}

export type MenuAction =
  | 'up' | 'down' | 'left' | 'right' | 'start' | 'confirm' | 'back'
  | 'colorPrev' | 'colorNext' | 'switch' | 'random' | 'help' | 'skip';

/** Keys that send a menu action while a menu owns the input. */
export const MENU_KEYS: Readonly<Record<string, MenuAction>> = {
  ArrowUp: 'up', KeyW: 'up',
  ArrowDown: 'down', KeyS: 'down',
  ArrowLeft: 'left', KeyA: 'left',
  ArrowRight: 'right', KeyD: 'right',
  Enter: 'start',
  Space: 'confirm', KeyJ: 'confirm', Numpad1: 'confirm', Digit7: 'confirm', NumpadEnter: 'confirm',
  Backspace: 'back',
  KeyQ: 'colorPrev', Minus: 'colorPrev',
  KeyE: 'colorNext', Equal: 'colorNext',
  KeyV: 'switch',
  KeyR: 'random',
};

/** Which player a menu key speaks for: the right-hand cluster is Player II's. */
export function menuPlayerOf(code: string): number {
  return code.startsWith('Arrow') || code.startsWith('Numpad') ||
    code === 'Digit7' || code === 'Minus' || code === 'Equal' ? 1 : 0;
}
