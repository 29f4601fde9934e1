// The commands modal: the simple list (device tabs, fighter row, basics and moves) that shows
// each time the modal opens, and behind "FRAME DATA ›" the full move table with its picker.
import { onModalOpen, openModal } from '../modals';
import { shell } from '../state';
import {
  basicsRows, deviceNote, initialDevice, moveRows, storeDevice, type Device,
} from './command_list';
import { inputId, movesOf, moveName, moveNotation, type MoveInput } from './move_data';
import { rosterCount, shortName, stanceName } from './roster_names';

declare global {
  interface Window {
    ZORV_CMDLIST?: { render(): void; dev: Device };
  }
}

const $ = (id: string) => document.getElementById(id);

const state = {
  device: 'kb' as Device,
  char: 0,
  full: false,
};

/** Rows of the full table, in table order; crouching variants beside their standing moves. */
const TABLE_ROWS: readonly MoveInput[] = [
  ...['lp', 'rp', 'lk', 'rk', 'df1', 'df2', 'f2', 'f3', 'f4', 'bothK'].map((key) => ({ key, crouch: false })),
  ...['lk', 'rk', 'bothK'].map((key) => ({ key, crouch: true })),
  ...['special', 'rise', 'throw', 'throwR'].map((key) => ({ key, crouch: false })),
  { key: 'throw', crouch: true },
  { key: 'super', crouch: false },
];

/** Notation of the moves whose label carries only a name. */
const NOTATION: Record<string, string> = { special: '1+2', rise: 'd+1+2', super: 'SUPER' };

/** Player 1's fighter: the one in the match, else the selection's. */
function playerOneChar(): number {
  const game = shell.game?.record;
  if (game && game.phase !== 'menu') {
    const char = Number((game.fighters as { char: number }[])[0]?.char);
    if (Number.isInteger(char)) return char;
  }
  return shell.selection[0].char;
}

/** One button per fighter, built once (keeping focus on a pressed one); marks the current one. */
function fighterButtons(host: HTMLElement, withPortrait: boolean): void {
  const count = rosterCount();
  if (host.children.length !== count) {
    host.replaceChildren();
    for (let char = 0; char < count; char++) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.char = String(char);
      const portrait = shell.assets?.portraits[char];
      if (withPortrait && portrait) {
        const img = document.createElement('img');
        img.src = portrait;
        img.alt = '';
        button.append(img);
      }
      button.append(shortName(char));
      button.addEventListener('click', () => {
        state.char = char;
        render();
      });
      host.append(button);
    }
  }
  for (const button of host.querySelectorAll<HTMLElement>('button')) {
    const current = Number(button.dataset.char) === state.char;
    button.classList.toggle('current', current);
    button.setAttribute('aria-pressed', String(current));
  }
}

function renderSimple(): void {
  for (const button of document.querySelectorAll<HTMLElement>('#help-modal .cmd-seg button')) {
    const current = button.dataset.dev === state.device;
    button.classList.toggle('current', current);
    button.setAttribute('aria-pressed', String(current));
  }
  const fighters = $('cmd-fighters');
  if (fighters) fighterButtons(fighters, true);
  $('cmd-basics')?.replaceChildren(...basicsRows(state.device));
  const note = $('cmd-note');
  if (note) note.textContent = deviceNote(state.device);
  const name = $('cmd-fighter-name');
  if (name) name.textContent = shortName(state.char);
  $('cmd-moves')?.replaceChildren(...moveRows(state.device, movesOf(state.char)));
}

function cell(text: string, className = ''): HTMLTableCellElement {
  const td = document.createElement('td');
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function renderFull(): void {
  const picker = $('move-picker');
  if (picker) fighterButtons(picker, false);
  const title = $('move-title');
  if (title) title.textContent = `${shortName(state.char)} · ${stanceName(state.char)}`;
  const body = document.querySelector('#move-table tbody');
  if (!body) return;
  const moves = movesOf(state.char);
  const rows: HTMLTableRowElement[] = [];
  for (const input of TABLE_ROWS) {
    const move = moves.get(inputId(input));
    if (!move) continue;
    const tr = document.createElement('tr');
    const level = move.level === 'throw' || move.type === 'throw' ? 'THROW' : (move.level || 'mid').toUpperCase();
    tr.append(
      cell(moveNotation(move.label) || NOTATION[move.key] || move.key),
      cell(moveName(move.label)),
      cell(level),
      cell(`i${move.start}`, 'num'),
      cell(String(move.damage), 'num'),
    );
    rows.push(tr);
  }
  body.replaceChildren(...rows);
}

/** Redraws whichever view is showing for the current device and fighter. */
export function render(): void {
  const simpleBody = $('cmd-simple-body');
  const full = $('cmd-full');
  const toFull = $('cmd-view-full');
  const toSimple = $('cmd-view-simple');
  if (simpleBody) simpleBody.hidden = state.full;
  if (full) full.hidden = !state.full;
  if (toFull) toFull.hidden = state.full;
  if (toSimple) toSimple.hidden = !state.full;
  renderSimple();
  if (state.full) renderFull();
}

function setDevice(device: Device): void {
  state.device = device;
  storeDevice(device);
  render();
}

function setView(full: boolean): void {
  state.full = full;
  render();
  const target = $(full ? 'cmd-view-simple' : 'cmd-view-full');
  if (target) target.focus({ preventScroll: true });
}

/**
 * Opens the commands modal on `char`'s moves (player 1's fighter when none is given), or, when
 * it is already open, switches it to that fighter.
 */
export function showMoves(char?: number): void {
  if (shell.modal === 'help') {
    if (char !== undefined && Number.isInteger(char) && char >= 0 && char < rosterCount()) {
      state.char = char;
      render();
    }
    return;
  }
  openModal('help');
  if (char !== undefined && Number.isInteger(char) && char >= 0 && char < rosterCount() && char !== state.char) {
    state.char = char;
    render();
  }
}

export function bindHelpModal(): void {
  state.device = initialDevice();
  for (const button of document.querySelectorAll<HTMLElement>('#help-modal .cmd-seg button')) {
    button.addEventListener('click', () => setDevice(button.dataset.dev === 'pad' ? 'pad' : 'kb'));
  }
  $('cmd-view-full')?.addEventListener('click', () => setView(true));
  $('cmd-view-simple')?.addEventListener('click', () => setView(false));
  // Every opening starts in the simple view on player 1's fighter.
  onModalOpen('help', () => {
    state.full = false;
    state.char = playerOneChar();
    render();
  });
  window.ZORV_CMDLIST = {
    render,
    get dev() { return state.device; },
    set dev(device: Device) {
      if (device === 'pad' || device === 'kb') setDevice(device);
    },
  };
}
