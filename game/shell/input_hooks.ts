// The shell's answers to the input manager: menu actions, pause requests, the training reset
// and controller hot-plug.
import type { MenuAction } from '../controls/keymap';
import type { MenuSource } from '../controls/input_manager';
import { loadingCardTakes } from './screens/loading_card';
import { stageSelectTakes } from './screens/stage_select';
import { shell } from './state';
import { toast } from './toast';

/**
 * The menu router. The title menu, select screens and modals are not built yet, so there is
 * nothing to navigate and menu actions have no effect; screens wrap this router as they
 * arrive and take the actions they handle.
 */
export function menuNavigate(action: MenuAction, player: number, source: MenuSource): void {
  // Screens open on top of the shell take the actions first.
  if (stageSelectTakes(action, player, source) || loadingCardTakes(action, player, source)) return;
}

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
  const count = ids.filter((id) => id !== null).length;
  document.body.classList.toggle('v11-has-pad', count > 0);
  if (count === 2) toast('Two controllers connected.');
  else if (count === 1) toast('Controller ready. Configure it in Settings → Controller Setup.');
}
