// The menu router: every menu action from keyboard or controller comes here first. The select
// screen takes its own actions; elsewhere actions move the focus between the visible buttons
// of the open modal or screen, and confirm presses the focused one.
import type { MenuAction } from '../../controls/keymap';
import type { MenuSource } from '../../controls/input_manager';
import { closeModal, openModal } from '../modals';
import { controllerTestTakes } from '../modals/controller_modal';
import { shell } from '../state';
import { focusButton, isShown, nearestInDirection, type Direction } from './focus';
import { goMenu, lobbyNavigate } from './lobby';

const DIRECTIONS = new Set<MenuAction>(['up', 'down', 'left', 'right']);

/** The buttons a device can move between on what is showing now. */
export function candidateButtons(): HTMLButtonElement[] {
  const root = shell.modal
    ? document.getElementById(`${shell.modal}-modal`)
    : document.getElementById(shell.screen === 'main' ? 'home' : 'menu');
  const scopes: Element[] = root ? [root] : [];
  const toolbar = document.getElementById('toolbar');
  if (!shell.modal && toolbar) scopes.push(toolbar);
  const buttons: HTMLButtonElement[] = [];
  for (const scope of scopes) {
    for (const b of scope.querySelectorAll('button')) if (!b.disabled && isShown(b)) buttons.push(b);
  }
  return buttons;
}

export function menuNavigate(action: MenuAction, player: number, source: MenuSource): void {
  if (!shell.ready) return;
  const game = shell.game;
  if (action === 'skip') {
    if (!shell.modal && game?.skipCinematic()) shell.input?.clear();
    return;
  }
  if (!shell.modal && game?.record.phase === 'menu' && shell.screen === 'select') {
    lobbyNavigate(action, player, source);
    return;
  }
  // A controller binding being recorded owns every press; so does the controller input test.
  if (shell.input?.capture) return;
  if (controllerTestTakes(action, source)) return;

  if (action === 'start') {
    if (shell.modal && game?.record.phase !== 'menu') {
      closeModal();
      return;
    }
    action = 'confirm';
  }
  if (action === 'help') {
    openModal('help');
    return;
  }
  if (action === 'back') {
    if (shell.modal) closeModal();
    else if (shell.screen === 'select') goMenu();
    return;
  }

  const candidates = candidateButtons();
  if (!candidates.length) return;
  const focused = document.activeElement;
  const current = candidates.find((b) => b === focused) ?? candidates[0];
  if (action === 'confirm') {
    shell.sound?.unlock();
    current.click();
    return;
  }
  if (DIRECTIONS.has(action)) {
    const boxes = candidates.map((b) => b.getBoundingClientRect());
    const from = boxes[candidates.indexOf(current)];
    const next = nearestInDirection(from, boxes, action as Direction);
    if (next >= 0) focusButton(candidates[next]);
  }
}

/** The pointer takes over from the device focus; any press may start the audio. */
export function bindPointerHooks(): void {
  document.addEventListener('pointerover', (e) => {
    const button = (e.target as Element | null)?.closest?.('button');
    button?.classList.remove('navfocus');
  });
  const unlock = () => shell.sound?.unlock();
  window.addEventListener('pointerdown', unlock, true);
  window.addEventListener('keydown', unlock, true);
}
