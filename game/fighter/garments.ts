// Garments on the select screen and in the match: the card rows' buttons, the G and H keys,
// the garments handed to the engine when a match starts, and window.ZORV_GARMENTS.
import { shell } from '../shell/state';
import { cycleGarment, setGarment } from '../shell/screens/lobby';
import { loadingCardActive } from '../shell/screens/loading_card';
import { onMatchStarted } from '../shell/screens/match_start';
import { stageSelectOpen } from '../shell/screens/stage_select';
import { applyGarments, garmentTable } from './garment_table';

export interface GarmentAutomation {
  /** The garment ids in order. */
  readonly list: readonly string[];
  /** Dresses a slot's fighter (as the select screen's row does); false for an unknown id or slot. */
  set(slot: number, id: string): boolean;
  /** The default garment id by roster index. */
  readonly defaults: readonly string[];
}

declare global {
  interface Window {
    ZORV_GARMENTS?: GarmentAutomation;
  }
}

const KEY_PLAYER: Record<string, number> = { KeyG: 0, KeyH: 1 };

function onKeyDown(e: KeyboardEvent): void {
  const player = KEY_PLAYER[e.code];
  if (player === undefined || e.repeat || e.ctrlKey || e.metaKey) return;
  if (!shell.ready || shell.screen !== 'select' || shell.modal || stageSelectOpen() || loadingCardActive()) return;
  const target = e.target;
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
  e.preventDefault();
  cycleGarment(player);
}

function onClick(e: MouseEvent): void {
  const button = e.target instanceof Element ? e.target.closest<HTMLElement>('.v11-garments button') : null;
  if (!button) return;
  setGarment(Number(button.dataset.player), button.dataset.garment ?? '');
}

let installed = false;

/** Binds the garment keys and rows, dresses every new match and publishes window.ZORV_GARMENTS. */
export function installGarments(): void {
  const table = garmentTable();
  if (installed || !table) return;
  installed = true;
  window.addEventListener('keydown', onKeyDown);
  document.addEventListener('click', onClick);
  onMatchStarted(applyGarments);
  window.ZORV_GARMENTS = Object.freeze({
    list: table.list,
    set: (slot: number, id: string) => setGarment(slot, id),
    defaults: table.defaults,
  });
}
