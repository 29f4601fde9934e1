// The shell's answers to the input manager: menu actions, pause requests, the training reset
// and controller hot-plug.
import type { MenuAction } from '../controls/keymap';
import type { MenuSource } from '../controls/input_manager';
import { shell } from './state';
import { closeModal, openModal } from './modals';
import { toast } from './toast';

/**
 * The menu router. The title menu, select screens and modals are not built yet, so there is
 * nothing to navigate and menu actions have no effect; screens wrap this router as they
 * arrive and take the actions they handle.
 */
export function menuNavigate(_action: MenuAction, _player: number, _source: MenuSource): void {}

/**
 * Pause request (Escape, Start; forced on lost focus, a hidden page or a lost controller).
 * With a modal up a plain request closes it and a forced one leaves it; in a running match it
 * opens the pause menu. The menus and the match result have nothing to pause.
 */
export function pause(force = false): void {
  if (!shell.ready) return;
  if (shell.modal) {
    if (!force) closeModal();
    return;
  }
  const phase = shell.game?.record.phase;
  if (!shell.game || phase === 'menu' || phase === 'match') return;
  openModal('pause');
}

/** F2 / View in training: the round starts over. */
export function trainingReset(): void {
  const game = shell.game;
  if (!game || game.record.mode !== 'training' || game.record.phase === 'menu') return;
  game.newRound();
  shell.effects?.clear();
  toast('Training reset.', 1);
}

/** Controllers came or went: the player hears which slots are ready. */
export function connectStatus(ids: (string | null)[]): void {
  const count = ids.filter((id) => id !== null).length;
  document.body.classList.toggle('v11-has-pad', count > 0);
  if (count === 2) toast('Two controllers connected.');
  else if (count === 1) toast('Controller ready. Configure it in Settings → Controller Setup.');
}
