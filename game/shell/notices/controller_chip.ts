// The controller chip: which controller sits in which player slot, shown at the bottom of the
// menus while any is connected, and the body class that marks a controller being present.
import { shell } from '../state';
import { toast } from './toast';

const NAME_LIMIT = 30;
const RECHECK_MS = 1000;

/** A controller's id without its parenthesised vendor and product parts. */
export function controllerName(id: string): string {
  let name = id;
  for (let before = ''; before !== name;) {
    before = name;
    name = name.replace(/\([^()]*\)/g, '');
  }
  return name.trim().slice(0, NAME_LIMIT);
}

export function chipText(ids: readonly (string | null)[]): string {
  return ids
    .map((id, slot) => (id === null ? null : `P${slot + 1} · ${controllerName(id)}`))
    .filter((part): part is string => part !== null)
    .join('   ·   ');
}

/** Screens that show controllers (setup, select) refresh themselves through these. */
const listeners: (() => void)[] = [];

export function onControllersChanged(refresh: () => void): void {
  listeners.push(refresh);
}

function syncChip(ids: readonly (string | null)[]): number {
  const count = ids.filter((id) => id !== null).length;
  document.body.classList.toggle('v11-has-pad', count > 0);
  const chip = document.getElementById('connection');
  if (chip) {
    const text = chipText(ids);
    if (chip.textContent !== text) chip.textContent = text;
  }
  return count;
}

/** The input manager's hot-plug report. */
export function showControllerStatus(ids: readonly (string | null)[]): void {
  const count = syncChip(ids);
  if (count === 2) toast('Two controllers connected.');
  else if (count === 1) toast('Controller ready. Configure it in Settings → Controller Setup.');
  for (const refresh of listeners) refresh();
}

let watching = false;

/** A missed hot-plug report (a sleeping tab) must not leave the chip stale. */
export function watchControllerChip(): void {
  if (watching) return;
  watching = true;
  setInterval(() => {
    if (shell.input) syncChip(shell.input.padIds);
  }, RECHECK_MS);
}
