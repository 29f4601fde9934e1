// The shell's answers to the input manager: menu actions, pause requests, the training reset
// and controller hot-plug.
import type { MenuAction } from '../controls/keymap';
import type { MenuSource } from '../controls/input_manager';
import { loadingCardTakes } from './screens/loading_card';
import { menuNavigate as routeMenu } from './screens/menu_nav';
import { stageSelectTakes } from './screens/stage_select';
import { shell } from './state';
import { showControllerStatus } from './notices/controller_chip';
import { toast } from './toast';

/** The menu router: screens open on top of the menus (arena select, loading card) take the
 * actions first and pass on what they leave. */
export function menuNavigate(action: MenuAction, player: number, source: MenuSource): void {
  if (stageSelectTakes(action, player, source) || loadingCardTakes(action, player, source)) return;
  routeMenu(action, player, source);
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
  showControllerStatus(ids);
}
