// The character select screen (`menu`): the two fighter cards, the player tabs and the
// portrait grid, drawn from the shell's selection, cursor and locks.
import { shell, type SelectMode } from '../state';
import { fighters, isStoryLocked, palettesTable, paletteCount, signatureName } from './roster_content';
import { garmentLabel, garmentTable, slotGarmentId } from '../../fighter/garment_table';

const MODE_CAPTION: Record<SelectMode, string> = {
  cpu: 'VS COMPUTER',
  local: 'LOCAL VERSUS',
  training: 'TRAINING',
};

const RIVAL_LABEL: Record<SelectMode, string> = {
  cpu: 'COMPUTER OPPONENT',
  local: 'PLAYER II',
  training: 'TRAINING PARTNER',
};

const KEYBOARD_HINT = ['WASD choose · Q / E color · J lock', 'Arrows choose · − / = color · 7 lock'];
const PAD_HINT = 'D-pad: select · LB/RB: color · A / ×: lock';
const GARMENT_STATUS = 'G / H change garment · Enter to fight';

const $ = (id: string) => document.getElementById(id);

function setText(id: string, text: string): void {
  const el = $(id);
  if (el && el.textContent !== text) el.textContent = text;
}

/** The grid box of a roster entry. */
export function portraitBox(char: number): HTMLElement | null {
  return document.querySelector<HTMLElement>(`#roster-grid .roster-box[data-char="${char}"]`);
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

/** One box per fighter in roster order, then the random box. Built once. */
function buildGrid(grid: HTMLElement): void {
  const portraits = shell.assets?.portraits ?? [];
  for (const f of fighters()) {
    const box = element('button', 'roster-box');
    box.type = 'button';
    box.dataset.char = String(f.index);
    const img = element('img', 'roster-portrait');
    img.alt = '';
    if (portraits[f.index]) img.src = portraits[f.index];
    const name = element('span', 'roster-name');
    const role = element('span', 'roster-role');
    const tags = element('span', 'slot-tags');
    tags.append(element('span', 'slot-tag p1', 'P1'), element('span', 'slot-tag p2', 'P2'));
    box.append(img, name, role, tags);
    grid.append(box);
  }
  const random = element('button', 'roster-box roster-random');
  random.type = 'button';
  random.id = 'roster-random';
  random.title = 'RANDOM PHILOSOPHER';
  random.append(element('span', 'random-mark', '?'), element('span', 'roster-name', 'FATE DECIDES'),
    element('span', 'roster-role', 'RANDOM PHILOSOPHER'));
  grid.append(random);
}

/** One coloured swatch per palette under a card. Built once. */
function buildSwatches(holder: HTMLElement, player: number): void {
  for (let k = 0; k < paletteCount(); k++) {
    const swatch = element('button', 'swatch');
    swatch.type = 'button';
    swatch.dataset.player = String(player);
    swatch.dataset.palette = String(k);
    swatch.title = palettesTable()[k].name;
    swatch.style.setProperty('--swatch', palettesTable()[k].color);
    holder.append(swatch);
  }
}

/** The garment row of a card, after its palette label: one button per garment. Built once. */
function buildGarmentRow(player: number): void {
  const label = $(`p${player + 1}-palette`);
  const table = garmentTable();
  if (!label || !table || $(`v11-garments-${player}`)) return;
  const row = element('div', 'v11-garments');
  row.id = `v11-garments-${player}`;
  row.setAttribute('role', 'group');
  row.setAttribute('aria-label', `Player ${player + 1} garment`);
  table.list.forEach((id, k) => {
    const button = element('button', 'v11-garment', table.names[k]);
    button.type = 'button';
    button.dataset.player = String(player);
    button.dataset.garment = id;
    row.append(button);
  });
  label.after(row);
}

/** Creates the grid, swatches and garment rows the first time the screen is drawn. */
export function buildSelectScreen(): void {
  const grid = $('roster-grid');
  if (grid && !grid.childElementCount) buildGrid(grid);
  for (const p of [0, 1]) {
    const holder = $(`p${p + 1}-swatches`);
    if (holder && !holder.childElementCount) buildSwatches(holder, p);
    buildGarmentRow(p);
  }
}

function syncCard(player: number): void {
  const prefix = `p${player + 1}-`;
  const pick = shell.selection[player];
  const f = fighters()[pick.char];
  if (!f) return;
  setText(`${prefix}name`, f.short);
  setText(`${prefix}epithet`, `${f.epithet} · ${f.origin}`);
  setText(`${prefix}style`, f.style);
  setText(`${prefix}signature`, `SIGNATURE · ${signatureName(f.index)}`);
  setText(`${prefix}stance`, f.stance);
  const palette = palettesTable()[pick.palette];
  const garment = slotGarmentId(player);
  setText(`${prefix}palette`, palette ? `${palette.name} LINEN · ${garmentLabel(garment)}` : '');
  for (const button of document.querySelectorAll<HTMLElement>(`#v11-garments-${player} button`)) {
    const current = button.dataset.garment === garment;
    button.classList.toggle('selected', current);
    button.setAttribute('aria-pressed', String(current));
  }
  const card = $(`${prefix}card`);
  if (card) {
    card.style.setProperty('--glow', f.glow);
    card.classList.toggle('locked', shell.selectLocked[player]);
    card.classList.toggle('active', shell.selectPlayer === player);
  }
  for (const swatch of document.querySelectorAll<HTMLElement>(`#${prefix}swatches .swatch`)) {
    swatch.setAttribute('aria-pressed', String(Number(swatch.dataset.palette) === pick.palette));
  }
  const lock = $(`lock${player + 1}`);
  if (lock) {
    lock.textContent = shell.selectLocked[player] ? 'READY ✓ · CHANGE' : `LOCK IN · P${player + 1}`;
    lock.classList.toggle('ready', shell.selectLocked[player]);
  }
  const hasPad = !!shell.input && shell.input.padIds[player] !== null;
  setText(`${prefix}device`, hasPad ? PAD_HINT : KEYBOARD_HINT[player]);
}

function syncGrid(): void {
  const cursorChar = shell.selection[shell.selectPlayer].char;
  for (const f of fighters()) {
    const box = portraitBox(f.index);
    if (!box) continue;
    const locked = isStoryLocked(f.index);
    box.classList.toggle('locked-fighter', locked);
    box.querySelector('.roster-name')!.textContent = locked ? 'LOCKED' : f.short;
    box.querySelector('.roster-role')!.textContent = locked ? 'STORY MODE' : f.role;
    box.title = locked ? 'Locked · unlock in Story Mode' : `${f.name} · ${f.style}`;
    box.style.setProperty('--glow', f.glow);
    for (const p of [0, 1]) {
      const chosen = shell.selection[p].char === f.index;
      box.classList.toggle(`p${p + 1}-picked`, chosen);
      box.querySelector(`.slot-tag.p${p + 1}`)!.classList.toggle('locked', chosen && shell.selectLocked[p]);
    }
    box.setAttribute('aria-pressed', String(f.index === cursorChar));
  }
}

function lobbyStatus(): string {
  if (shell.selectMode === 'local') {
    return shell.selectLocked[0] && shell.selectLocked[1]
      ? 'Both fighters ready · Enter / Start: choose the arena'
      : 'Local two-player · lock both fighters · two pads, two keyboard zones, or a mixed setup';
  }
  return 'WASD / arrows select · V or pad X / □ switches rival · Enter / Start: choose the arena';
}

/** Draws the whole select screen from the current state. */
export function syncSelectScreen(): void {
  if (!shell.ready) return;
  buildSelectScreen();
  const mode = shell.selectMode;
  const local = mode === 'local';
  setText('selection-mode', MODE_CAPTION[mode]);
  setText('rival-label', RIVAL_LABEL[mode]);
  syncCard(0);
  syncCard(1);
  const lock2 = $('lock2');
  if (lock2) lock2.hidden = !local;
  setText('choose-p2', local ? 'SELECT PLAYER II' : 'SELECT RIVAL');
  for (const p of [0, 1]) {
    const tab = $(`choose-p${p + 1}`);
    if (tab) {
      tab.classList.toggle('active', shell.selectPlayer === p);
      tab.setAttribute('aria-pressed', String(shell.selectPlayer === p));
    }
  }
  setText('select-instruction', shell.selectPlayer === 0
    ? 'Click a face for Player I'
    : `Click a face for ${local ? 'Player II' : 'the rival'}`);
  syncGrid();
  setText('enter-arena-label', mode === 'training' ? 'CHOOSE TRAINING ARENA' : 'CHOOSE ARENA');
  // The garment keys take the status line over once it does not already speak of them.
  const status = lobbyStatus();
  setText('lobby-status', status.includes('garment') ? status : GARMENT_STATUS);
}
