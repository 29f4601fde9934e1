// The shell's answers to the input manager: menu actions, pause requests, the training reset
// and controller hot-plug.
import type { MenuAction } from '../controls/keymap';
import type { MenuSource } from '../controls/input_manager';
import { shell } from './state';
import { showControllerStatus } from './notices/controller_chip';
import { toast } from './toast';

/**
 * The menu router. The title menu, select screens and modals are not built yet, so there is
 * nothing to navigate and menu actions have no effect; screens wrap this router as they
 * arrive and take the actions they handle.
 */
export function menuNavigate(_action: MenuAction, _player: number, _source: MenuSource): void {}

/**
 * Pause request. Without the pause modal the game's own `paused` flag stands for it: a plain
 * request toggles it, a forced one (lost focus, lost controller) only ever pauses. Nothing
 * happens outside a running match.
 */
export function pause(force = false): void {
  const game = shell.game;
  if (!shell.ready || !game) return;
  const record = game.record;
  if (record.phase === 'menu' || record.phase === 'match') return;
  if (record.paused) {
    if (force) return;
    record.paused = false;
  } else {
    record.paused = true;
  }
  // Opening or closing the pause screen: nothing held may act on the other side of it.
  shell.input?.clear();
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
