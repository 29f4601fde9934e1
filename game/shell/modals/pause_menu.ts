// The pause menu. Restarting the match and returning to the title menu belong to the menus;
// they are handed in through setPauseActions and do nothing until then.
import { openModal } from '../modals';

export interface PauseActions {
  rematch(): void;
  goMenu(): void;
}

const actions: PauseActions = { rematch() {}, goMenu() {} };

export function setPauseActions(wired: Partial<PauseActions>): void {
  Object.assign(actions, wired);
}

export function bindPauseMenu(): void {
  const on = (id: string, act: () => void) => document.getElementById(id)?.addEventListener('click', act);
  on('pause-restart', () => actions.rematch());
  on('pause-commands', () => openModal('help'));
  on('pause-settings', () => openModal('settings'));
  on('pause-menu', () => actions.goMenu());
}
