// The garment table as the engine holds it, and what each slot of the selection wears: the
// player's own choice, else the fighter's default, else the chiton.
import { shell } from '../shell/state';

export interface GarmentTable {
  readonly list: readonly string[];
  readonly names: readonly string[];
  readonly labels: readonly string[];
  /** Garment id by roster index. */
  readonly defaults: readonly string[];
}

let table: GarmentTable | null = null;

/** The table, read from the engine once it is there. */
export function garmentTable(): GarmentTable | null {
  if (!table && shell.engine) {
    const t = shell.engine.garmentsTable();
    table = Object.freeze({
      list: Object.freeze(t.list), names: Object.freeze(t.names),
      labels: Object.freeze(t.labels), defaults: Object.freeze(t.defaults),
    });
  }
  return table;
}

/** The garment id slot `slot` of the selection wears. */
export function slotGarmentId(slot: number): string {
  const t = garmentTable();
  const pick = shell.selection[slot];
  if (!t || !pick) return 'chiton';
  if (pick.garment && t.list.includes(pick.garment)) return pick.garment;
  return t.defaults[pick.char] ?? 'chiton';
}

/** The card label of a garment id ('' for an unknown one). */
export function garmentLabel(id: string): string {
  const t = garmentTable();
  const k = t ? t.list.indexOf(id) : -1;
  return t && k >= 0 ? t.labels[k] : '';
}

/** Hands both slots' choices to the engine; a visual whose garment changed rebuilds on its next frame. */
export function applyGarments(): void {
  const engine = shell.engine;
  if (!engine) return;
  shell.selection.forEach((pick, slot) => {
    if (slot < 2) engine.garmentsSetSlot(slot, pick.garment ?? '', pick.char);
  });
}
