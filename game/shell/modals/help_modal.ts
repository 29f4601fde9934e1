// The commands modal: the simple list (device tabs, fighter row, basics and moves) that shows
// each time the modal opens, and behind "FRAME DATA ›" the full move table with its picker.
import { onModalOpen, openModal } from '../modals';
import { shell } from '../state';
import {
  basicsRows, deviceNote, initialDevice, moveRows, storeDevice, type Device,
} from './command_list';
import { cellText, colourClass, frameTable, type FrameEntry } from '../../ai/frame_data';
import { movesOf, moveName, moveNotation, type MoveRecord } from './move_data';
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

/** Rows of the frame-data table, in table order (d1-d4: lp, rp, lk, rk made crouching). */
const TABLE_KEYS = [
  'lp', 'rp', 'lk', 'rk', 'df1', 'df2', 'f2', 'f3', 'f4', 'bothK', 'd1', 'd2', 'd3', 'd4',
  'special', 'rise', 'throw', 'throwR', 'super',
] as const;

/** Notation of the keys without a table entry. */
const NOTATION: Record<string, string> = { throw: '1+3', throwR: '2+4', super: 'SUPER' };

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

/** The base note under the table, read once from the page. */
let baseNote: string | null = null;

function tableRow(entry: FrameEntry): HTMLTableRowElement {
  const tr = document.createElement('tr');
  const level = [(entry.level || 'mid').toUpperCase(), entry.track, entry.bounce ? 'BOUNCE' : '']
    .filter(Boolean).join(' · ');
  const block = entry.sig ? '—' : cellText(entry.block, entry.blockTag, false);
  const hit = entry.sig ? '—' : cellText(entry.hit, entry.hitTag, true);
  const blockClass = `fd-${(entry.sig ? '' : colourClass(entry.block, entry.blockTag)) || 'x'}`;
  const hitClass = `fd-${(entry.sig ? '' : colourClass(entry.hit, entry.hitTag)) || 'x'}`;
  tr.append(
    cell(entry.input), cell(entry.label), cell(level), cell(`i${entry.startup}`, 'num'),
    cell(block, `num ${blockClass}`), cell(hit, `num ${hitClass}`), cell(String(entry.damage), 'num'),
  );
  return tr;
}

/** A move without a table entry (a throw or the super). */
function recordRow(key: string, move: MoveRecord): HTMLTableRowElement {
  const tr = document.createElement('tr');
  const isThrow = key === 'throw' || key === 'throwR';
  const level = isThrow
    ? `THROW · BREAK WITH ${move.limb === 'R' ? '2' : '1'}`
    : (move.level || 'mid').toUpperCase();
  tr.append(
    cell(moveNotation(move.label) || NOTATION[key] || key), cell(moveName(move.label)), cell(level),
    cell(`i${move.start}`, 'num'), cell('—', 'num fd-x'), cell(isThrow ? 'THROW' : '—', 'num fd-x'),
    cell(String(Math.round(move.damage)), 'num'),
  );
  return tr;
}

function renderFull(): void {
  const picker = $('move-picker');
  if (picker) fighterButtons(picker, false);
  const title = $('move-title');
  if (title) title.textContent = `${shortName(state.char)} · ${stanceName(state.char)}`;
  const body = document.querySelector('#move-table tbody');
  if (!body) return;
  try {
    const table = frameTable(state.char);
    const moves = movesOf(state.char);
    const rows: HTMLTableRowElement[] = [];
    for (const key of TABLE_KEYS) {
      const entry = table.find((e) => e.key === key);
      if (entry) {
        rows.push(tableRow(entry));
        continue;
      }
      const move = NOTATION[key] ? moves.get(key) : undefined;
      if (move) rows.push(recordRow(key, move));
    }
    body.replaceChildren(...rows);
    const note = $('move-note');
    if (note) {
      baseNote ??= note.textContent ?? '';
      const bounce = table.find((e) => e.bounce);
      note.textContent = bounce
        ? `${baseNote} Bounce: ${bounce.input} on an airborne rival or as a counter hit. Tech roll: press any button as you land.`
        : baseNote;
    }
  } catch (e) {
    console.error('Move list unavailable', e);
  }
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
