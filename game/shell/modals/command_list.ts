// The simple command list: basics and a fighter's moves with the glyphs of one device, an Xbox
// controller or player 1's keyboard keys.
import { readStorage, writeStorage } from '../storage';
import { inputId, moveName, moveTag, type MoveInput, type MoveRecord } from './move_data';

export type Device = 'pad' | 'kb';
export const DEVICE_KEY = 'zorv-cmd-dev';

type Button = '1' | '2' | '3' | '4' | '1+2' | '3+4' | '1+3' | '2+4' | 'super';
type Direction = 'f' | 'b' | 'd' | 'u' | 'df' | 'db';

const BUTTONS: Record<Device, Record<Button, string>> = {
  pad: { '1': 'X', '2': 'Y', '3': 'A', '4': 'B', '1+2': 'LB', '3+4': 'RB', '1+3': 'LT', '2+4': 'RT', super: 'R3' },
  kb: { '1': 'J', '2': 'K', '3': 'U', '4': 'I', '1+2': 'Q', '3+4': 'O', '1+3': 'E', '2+4': 'L', super: 'R' },
};

const DIRECTIONS: Record<Device, Record<Direction, string>> = {
  pad: { f: '→', b: '←', d: '↓', u: '↑', df: '↘', db: '↙' },
  kb: { f: 'D', b: 'A', d: 'S', u: 'W', df: 'S+D', db: 'S+A' },
};

/** A glyph chip; the pad's face buttons are round and coloured like the controller's. */
function glyph(device: Device, text: string, kind: 'button' | 'dir'): HTMLElement {
  const chip = document.createElement('span');
  chip.className = 'glyph';
  chip.textContent = text;
  if (kind === 'dir' && device === 'pad') chip.classList.add('dir');
  if (kind === 'button' && device === 'pad') chip.classList.add('pad-btn');
  if (kind === 'button' && device === 'pad' && /^[XYAB]$/.test(text)) {
    chip.classList.add('pad-face', `pad-${text.toLowerCase()}`);
  }
  return chip;
}

function word(text: string): HTMLElement {
  const span = document.createElement('span');
  span.className = 'glyph-word';
  span.textContent = text;
  return span;
}

/** Glyph parts: a direction or button chip, or a plain word ("hold", "tap"). */
type Part = { dir: Direction } | { button: Button } | { word: string };

function keys(device: Device, parts: Part[]): HTMLElement {
  const cell = document.createElement('span');
  cell.className = 'cmd-keys';
  parts.forEach((part, i) => {
    const prev = parts[i - 1];
    // A direction and a button are joined by a "+".
    if (prev && 'dir' in prev && 'button' in part) cell.append(' + ');
    else if (i > 0) cell.append(' ');
    if ('dir' in part) cell.append(glyph(device, DIRECTIONS[device][part.dir], 'dir'));
    else if ('button' in part) cell.append(glyph(device, BUTTONS[device][part.button], 'button'));
    else cell.append(word(part.word));
  });
  return cell;
}

function row(keyCell: HTMLElement, name: string, sub: string, subClass = 'cmd-sub'): HTMLElement {
  const el = document.createElement('div');
  el.className = 'cmd-row';
  const title = document.createElement('span');
  title.className = 'cmd-name';
  title.textContent = name;
  el.append(keyCell, title);
  if (sub) {
    const line = document.createElement('span');
    line.className = subClass;
    line.textContent = sub;
    el.append(line);
  }
  return el;
}

/** The basics rows: name, glyph parts and note for each device. */
export function basicsRows(device: Device): HTMLElement[] {
  const pad = device === 'pad';
  const d = DIRECTIONS[device];
  const b = BUTTONS[device];
  const rows: [Part[], string, string][] = [
    [[{ dir: 'b' }, { dir: 'f' }], 'Walk', pad ? 'Left stick or d-pad' : 'A / D (Player 2: arrow keys)'],
    [[{ word: 'hold' }, { dir: 'd' }], 'Crouch', 'Ducks high attacks. Low moves start from here.'],
    [[{ dir: 'u' }, { word: 'tap' }], 'Sidestep', `Or double-tap ${d.d}. Keep holding to circle.`],
    [[{ word: 'hold' }, { dir: 'u' }], 'Jump', pad ? '' : 'Or Space'],
    [[{ dir: 'f' }, { dir: 'f' }], 'Dash', 'Double-tap ← to back-dash.'],
    [[{ word: 'hold' }, { dir: 'b' }], 'Block', `Hold ${d.db} to block low attacks.`],
    [[{ button: '1+3' }, { button: '2+4' }], 'Throw',
      `Break a grab: press ${b['1']} or ${b['2']}. From behind it becomes an unbreakable suplex; hold ${d.d} for a low takedown on crouchers.`],
    [[{ button: 'super' }], 'Super', 'Needs a full Insight meter.'],
  ];
  return rows.map(([parts, name, note]) => row(keys(device, parts), name, note));
}

/** The fighter rows in list order: how each is made and which move it makes. */
export const MOVE_ROWS: readonly { parts: Part[]; input: MoveInput }[] = [
  { parts: [{ button: '1' }], input: { key: 'lp', crouch: false } },
  { parts: [{ button: '2' }], input: { key: 'rp', crouch: false } },
  { parts: [{ button: '3' }], input: { key: 'lk', crouch: false } },
  { parts: [{ button: '4' }], input: { key: 'rk', crouch: false } },
  { parts: [{ button: '1+2' }], input: { key: 'special', crouch: false } },
  { parts: [{ button: '3+4' }], input: { key: 'bothK', crouch: false } },
  { parts: [{ dir: 'f' }, { button: '2' }], input: { key: 'f2', crouch: false } },
  { parts: [{ dir: 'f' }, { button: '3' }], input: { key: 'f3', crouch: false } },
  { parts: [{ dir: 'f' }, { button: '4' }], input: { key: 'f4', crouch: false } },
  { parts: [{ dir: 'df' }, { button: '1' }], input: { key: 'df1', crouch: false } },
  { parts: [{ dir: 'df' }, { button: '2' }], input: { key: 'df2', crouch: false } },
  { parts: [{ dir: 'd' }, { button: '3' }], input: { key: 'lk', crouch: true } },
  { parts: [{ dir: 'd' }, { button: '4' }], input: { key: 'rk', crouch: true } },
  { parts: [{ dir: 'd' }, { button: '3+4' }], input: { key: 'bothK', crouch: true } },
  { parts: [{ dir: 'd' }, { button: '1+2' }], input: { key: 'rise', crouch: false } },
  { parts: [{ button: '1+3' }], input: { key: 'throw', crouch: false } },
  { parts: [{ button: '2+4' }], input: { key: 'throwR', crouch: false } },
  { parts: [{ dir: 'd' }, { button: '1+3' }], input: { key: 'throw', crouch: true } },
  { parts: [{ button: 'super' }], input: { key: 'super', crouch: false } },
];

/** The fighter's rows; a move the fighter does not have is left out. */
export function moveRows(device: Device, moves: Map<string, MoveRecord>): HTMLElement[] {
  const out: HTMLElement[] = [];
  for (const { parts, input } of MOVE_ROWS) {
    const move = moves.get(inputId(input));
    if (!move) continue;
    const tag = moveTag(move);
    const el = row(keys(device, parts), moveName(move.label), tag, 'cmd-tag');
    const level = tag === 'THROW' ? 'throw' : (move.level || 'mid');
    el.querySelector('.cmd-tag')?.classList.add(`level-${level}`);
    out.push(el);
  }
  return out;
}

export function deviceNote(device: Device): string {
  const first = device === 'pad'
    ? 'Buttons shown for an Xbox controller: X Y A B are punches and kicks 1 2 3 4; LB and RB are 1+2 and 3+4.'
    : 'Player 1 keys shown. Player 2: arrow keys to move, Numpad 1 2 4 5 for 1 2 3 4.';
  return `${first} → means toward your opponent.`;
}

function controllerConnected(): boolean {
  try {
    return Array.from(navigator.getGamepads?.() ?? []).some((p) => !!p && p.connected);
  } catch {
    return false;
  }
}

/** The stored device, else the pad when a controller is connected as the page loads. */
export function initialDevice(): Device {
  const stored = readStorage(DEVICE_KEY);
  if (stored === 'pad' || stored === 'kb') return stored;
  return controllerConnected() ? 'pad' : 'kb';
}

export function storeDevice(device: Device): void {
  writeStorage(DEVICE_KEY, device);
}
