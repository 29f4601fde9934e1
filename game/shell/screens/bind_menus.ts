// Binds every control of the title menu, the toolbar and the character select once boot has
// created the objects they drive, and publishes the lobby on the automation object.
import { shell, type SelectMode } from '../state';
import { theAnnouncer } from '../sound_wiring';
import { openModal } from '../modals';
import { menuCue } from './cues';
import { useMenuFocusInModals } from './focus';
import {
  chooseFighter, chooseMode, goCharacterSelect, goMenu, launchSelection, lockPlayer, randomFighter,
  setPalette, stepFighter,
} from './lobby';
import { bindPointerHooks } from './menu_nav';
import { buildSelectScreen, syncSelectScreen } from './character_select';
import { bindTitleMenu, bindToolbar } from './title_menu';

const $ = (id: string) => document.getElementById(id);

function onClick(id: string, action: () => void): void {
  $(id)?.addEventListener('click', () => {
    if (shell.ready) action();
  });
}

function bindSelectScreen(): void {
  buildSelectScreen();
  onClick('select-back', goMenu);
  onClick('select-help', () => openModal('help'));
  onClick('select-pads', () => openModal('controller'));
  onClick('enter-arena', launchSelection);
  for (const p of [0, 1]) {
    const n = p + 1;
    onClick(`lock${n}`, () => lockPlayer(p));
    onClick(`p${n}-prev`, () => chooseFighter(p, stepFighter(shell.selection[p].char, -1)));
    onClick(`p${n}-next`, () => chooseFighter(p, stepFighter(shell.selection[p].char, 1)));
    onClick(`choose-p${n}`, () => {
      shell.selectPlayer = p;
      menuCue('select', shell.selection[p].char);
      syncSelectScreen();
    });
    $(`p${n}-swatches`)?.addEventListener('click', (e) => {
      const swatch = (e.target as Element).closest<HTMLElement>('.swatch');
      if (swatch && shell.ready) setPalette(p, Number(swatch.dataset.palette));
    });
  }
  $('roster-grid')?.addEventListener('click', (e) => {
    const box = (e.target as Element).closest<HTMLElement>('.roster-box');
    if (!box || !shell.ready) return;
    const random = box.id === 'roster-random';
    if (random) theAnnouncer()?.randomPick();
    chooseFighter(shell.selectPlayer, random ? randomFighter() : Number(box.dataset.char));
  });
}

export function bindMenus(): void {
  useMenuFocusInModals();
  bindPointerHooks();
  bindToolbar();
  bindTitleMenu();
  bindSelectScreen();
}

/** The character select's part of `window.ZORV`. */
export interface LobbyAutomation {
  readonly lobby: { mode: SelectMode; player: number; locked: boolean[] };
  characterSelect(mode?: SelectMode): void;
  menu(): void;
  chooseMode(mode: SelectMode): void;
  chooseFighter(player: number, char: number): void;
  lockPlayer(player: number): void;
  launchSelection(): void;
}

/** Adds the lobby's members to the automation object. */
export function addLobbyAutomation<T extends object>(zorv: T): T & LobbyAutomation {
  return Object.defineProperties(zorv, {
    lobby: {
      enumerable: true,
      get: () => ({ mode: shell.selectMode, player: shell.selectPlayer, locked: shell.selectLocked.slice() }),
    },
    characterSelect: { enumerable: true, value: (mode?: SelectMode) => goCharacterSelect(mode) },
    menu: { enumerable: true, value: () => goMenu() },
    chooseMode: { enumerable: true, value: (mode: SelectMode) => chooseMode(mode) },
    chooseFighter: { enumerable: true, value: (player: number, char: number) => chooseFighter(player, char) },
    lockPlayer: { enumerable: true, value: (player: number) => lockPlayer(player) },
    launchSelection: { enumerable: true, value: () => launchSelection() },
  }) as T & LobbyAutomation;
}
