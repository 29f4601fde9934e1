// The character-select lobby: which screen the shell is on, the two players' choices and
// locks, cursor movement over the portrait grid, and the hand-over to the arena select.
import type { MenuAction } from '../../controls/keymap';
import type { MenuSource } from '../../controls/input_manager';
import { clearModals, openModal } from '../modals';
import { shell, type SelectMode } from '../state';
import { hideBanner } from '../notices/banner';
import { toast } from '../toast';
import { theAnnouncer } from '../sound_wiring';
import { menuCue } from './cues';
import { focusButton } from './focus';
import { fighters, isStoryLocked, lockedMessage, lockedPicksAllowed, paletteCount } from './roster_content';
import { portraitBox, syncSelectScreen } from './character_select';
import { closeStageSelect, openStageSelect, stageSelectOpen } from './stage_select';
import { showcaseNow } from './roster_showcase';
import { applyGarments, garmentTable, slotGarmentId } from '../../fighter/garment_table';

export const SELECT_MODES: readonly SelectMode[] = ['cpu', 'local', 'training'];
/** Grid columns when the grid's layout cannot be read. */
const DEFAULT_COLUMNS = 4;
/** Who stands in for a story-locked fighter outside story mode. */
const STAND_INS = [0, 4];

const $ = (id: string) => document.getElementById(id);

function setHidden(id: string, hidden: boolean): void {
  const el = $(id);
  if (el) el.hidden = hidden;
}

const modulo = (n: number, m: number) => ((n % m) + m) % m;

/** The shared part of arriving on the title menu or the character select. */
function enterMenus(screen: 'main' | 'select'): void {
  if (stageSelectOpen()) closeStageSelect(false);
  shell.screen = screen;
  document.body.dataset.screen = screen;
  clearModals();
  setHidden('hud', true);
  setHidden('home', screen !== 'main');
  setHidden('menu', screen !== 'select');
  document.body.classList.remove('playing');
  // The menu phase: unpaused, no grapple or projectiles, the two select-screen fighters.
  shell.game?.enterMenu(shell.selection);
  shell.effects?.clear();
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  hideBanner();
}

const beforeMenu: (() => void)[] = [];

/** Runs at the start of every return to the title menu (story mode ends its journey there). */
export function onGoMenu(fn: () => void): void {
  beforeMenu.push(fn);
}

/** Back to the title menu. */
export function goMenu(): void {
  if (!shell.ready) return;
  for (const fn of beforeMenu) fn();
  shell.selectLocked = [false, false];
  enterMenus('main');
  syncSelection();
  showcaseNow();
  const cpu = $('main-cpu');
  if (cpu) focusButton(cpu);
}

/** Opens the character select for `mode` (the current mode when none is given). */
export function goCharacterSelect(mode: SelectMode = shell.selectMode): void {
  if (!shell.ready) return;
  shell.selectMode = SELECT_MODES.includes(mode) ? mode : shell.selectMode;
  shell.selectLocked = [false, false];
  shell.selectPlayer = 0;
  enterMenus('select');
  syncSelection();
  const box = portraitBox(shell.selection[0].char);
  if (box) focusButton(box);
  menuCue('select', shell.selection[0].char);
}

export function chooseMode(mode: SelectMode): void {
  goCharacterSelect(mode);
}

/** A fighter for `player`, in his own palette; the player's lock comes off. */
export function chooseFighter(player: number, char: number): void {
  if (!shell.ready || (player !== 0 && player !== 1)) return;
  if (!Number.isInteger(char) || char < 0 || char >= fighters().length) return;
  if (isStoryLocked(char)) {
    toast(lockedMessage(char), 2.6);
    return;
  }
  shell.selectLocked[player] = false;
  const changed = shell.selection[player].char !== char;
  shell.selection[player] = { char, palette: fighters()[char].palette };
  shell.selectPlayer = player;
  syncSelection();
  menuCue('select', char);
  theAnnouncer()?.fighterChosen(char, changed, shell.screen === 'select');
}

/** Locks or unlocks a player; outside local versus the rival only takes the cursor. */
export function lockPlayer(player: number): void {
  if (!shell.ready || (player !== 0 && player !== 1)) return;
  if (player === 1 && shell.selectMode !== 'local') {
    shell.selectPlayer = 1;
    syncSelectScreen();
    return;
  }
  shell.selectLocked[player] = !shell.selectLocked[player];
  menuCue('ready', shell.selection[player].char);
  syncSelectScreen();
}

/** Shows the arena select, the way on to the match. */
export function openArenaSelect(): void {
  openStageSelect();
}

/** Enter / Start on the select screen: on to the arena once every needed lock is in. */
export function launchSelection(): void {
  if (!shell.ready) return;
  if (shell.selectMode === 'local' && !(shell.selectLocked[0] && shell.selectLocked[1])) {
    toast('Lock in both fighters first. P1: J / A button. P2: 7 / A button.');
    return;
  }
  openArenaSelect();
}

/** Refreshes the cards and, in the menu phase, the two fighters standing behind them. */
export function syncSelection(): void {
  if (!shell.ready) return;
  // A fighter story mode still keeps locked cannot stay chosen outside it (a story bout being
  // started may use him).
  shell.selection.forEach((pick, p) => {
    if (isStoryLocked(pick.char) && !lockedPicksAllowed()) {
      const char = STAND_INS[p];
      shell.selection[p] = { char, palette: fighters()[char].palette };
    }
  });
  applyGarments();
  const game = shell.game;
  if (game && game.record.phase === 'menu') game.enterMenu(shell.selection);
  syncSelectScreen();
}

/** A random fighter among those story mode does not lock. */
export function randomFighter(): number {
  const free = fighters().filter((f) => !isStoryLocked(f.index)).map((f) => f.index);
  return free[Math.floor(Math.random() * free.length)];
}

/**
 * The next free fighter from `from` in steps of `delta`, wrapping round the roster; at most
 * one step per roster entry, so a roster that is all locked leaves the cursor where it was.
 */
export function stepFighter(from: number, delta: number): number {
  const count = fighters().length;
  let at = from;
  for (let n = 0; n < count; n++) {
    at = modulo(at + delta, count);
    if (!isStoryLocked(at)) return at;
  }
  return from;
}

/** The grid's current number of columns, as laid out. */
function gridColumns(): number {
  const grid = $('roster-grid');
  if (!grid) return DEFAULT_COLUMNS;
  const columns = getComputedStyle(grid).gridTemplateColumns.split(' ').filter((t) => t && t !== 'none').length;
  return columns > 0 ? columns : DEFAULT_COLUMNS;
}

/** Menu actions on the character select. */
export function lobbyNavigate(action: MenuAction, player: number, _source: MenuSource): void {
  const acting = shell.selectMode === 'local' ? (player === 1 ? 1 : 0) : shell.selectPlayer;
  const locked = shell.selectLocked[acting];
  if (action === 'random' && !locked) {
    theAnnouncer()?.randomPick();
    chooseFighter(acting, randomFighter());
    return;
  }
  if ((action === 'left' || action === 'right' || action === 'up' || action === 'down') && !locked) {
    const c = gridColumns();
    const delta = { left: -1, right: 1, up: -c, down: c }[action];
    const next = stepFighter(shell.selection[acting].char, delta);
    chooseFighter(acting, next);
    const box = portraitBox(next);
    if (box) focusButton(box);
    return;
  }
  switch (action) {
    case 'help':
      openModal('help');
      return;
    case 'switch':
      shell.selectPlayer = 1 - shell.selectPlayer;
      menuCue('select', shell.selection[shell.selectPlayer].char);
      syncSelectScreen();
      return;
    case 'start':
      shell.sound?.unlock();
      launchSelection();
      return;
    case 'confirm':
      lockPlayer(acting);
      return;
    case 'back':
      if (locked) {
        shell.selectLocked[acting] = false;
        syncSelectScreen();
      } else {
        goMenu();
      }
      return;
  }
  if (locked) return;
  if (action === 'colorPrev' || action === 'colorNext') stepPalette(acting, action === 'colorNext' ? 1 : -1);
}

/** The next or previous tunic palette, wrapping. */
export function stepPalette(player: number, delta: number): void {
  const pick = shell.selection[player];
  setPalette(player, modulo(pick.palette + delta, paletteCount()));
}

export function setPalette(player: number, palette: number): void {
  if (!shell.ready) return;
  const pick = shell.selection[player];
  shell.selection[player] = { ...pick, palette };
  menuCue('select', pick.char);
  syncSelection();
}

/**
 * Dresses `player`'s fighter in garment `id`, kept in his selection entry (a new fighter for
 * the slot drops it, as it resets the palette). False for an unknown id or slot.
 */
export function setGarment(player: number, id: string): boolean {
  if (!shell.ready || (player !== 0 && player !== 1)) return false;
  const table = garmentTable();
  if (!table || !table.list.includes(id)) return false;
  const pick = shell.selection[player];
  shell.selection[player] = { ...pick, garment: id };
  menuCue('select', pick.char);
  syncSelection();
  return true;
}

/** The next garment in the table for `player`, wrapping. */
export function cycleGarment(player: number): void {
  const table = garmentTable();
  if (!table || (player !== 0 && player !== 1)) return;
  const k = table.list.indexOf(slotGarmentId(player));
  setGarment(player, table.list[(k + 1) % table.list.length]);
}
