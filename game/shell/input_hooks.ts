// The shell's answers to the input manager: menu actions, pause requests, the training reset
// and controller hot-plug.
import type { MenuAction } from '../controls/keymap';
import type { MenuSource } from '../controls/input_manager';
import { storyTakes } from '../modes/story';
import { loadingCardTakes } from './screens/loading_card';
import { menuNavigate as routeMenu } from './screens/menu_nav';
import { stageSelectTakes } from './screens/stage_select';
import { shell } from './state';
import { showControllerStatus } from './notices/controller_chip';
import { closeModal, openModal } from './modals';
import { toast } from './toast';
import { photoOpen, photoTakes } from '../modes/photo_mode';
import { onlineTakes } from '../online/session';

/** The menu router: screens open on top of the menus take the actions first, in this order
 * (story pages, loading card, arena select), and pass on what they leave. */
export function menuNavigate(action: MenuAction, player: number, source: MenuSource): void {
  // Photo mode first: while open it owns every action.
  if (photoTakes(action)) return;
  if (onlineTakes(action) || storyTakes(action) || loadingCardTakes(action, player, source) || stageSelectTakes(action, player, source)) return;
  routeMenu(action, player, source);
}

/**
 * Pause request (Escape, Start; forced on lost focus, a hidden page or a lost controller).
 * With a modal up a plain request closes it and a forced one leaves it; in a running match it
 * opens the pause menu. The menus and the match result have nothing to pause.
 */
export function pause(force = false): void {
  if (!shell.ready || photoOpen()) return;  // photo mode is a pause of its own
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
  showControllerStatus(ids);
}
