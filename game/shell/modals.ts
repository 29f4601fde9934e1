// The modal stack: one modal open at a time inside `modal-overlay`, each a section with the id
// of its name + "-modal"; opening one on top of another remembers the one below.
import { shell } from './state';

export type ModalName = 'pause' | 'help' | 'settings' | 'controller' | 'match' | 'credits';

/** Modals to return to, last in first out. */
export const modalStack: ModalName[] = [];

/** Runs before a modal shows (e.g. the commands modal fills its move list). */
const beforeOpen = new Map<ModalName, () => void>();

export function onModalOpen(name: ModalName, fill: () => void): void {
  beforeOpen.set(name, fill);
}

const $ = (id: string) => document.getElementById(id);

function overlay(): HTMLElement | null {
  return $('modal-overlay');
}

function showOnly(name: ModalName | null): void {
  const layer = overlay();
  if (!layer) return;
  for (const section of layer.querySelectorAll<HTMLElement>('[id$="-modal"]'))
    section.hidden = section.id !== `${name}-modal`;
  layer.hidden = name === null;
  layer.classList.toggle('show', name !== null);
}

function firstButton(name: ModalName): HTMLElement | null {
  const section = $(`${name}-modal`);
  if (!section) return null;
  for (const b of section.querySelectorAll<HTMLButtonElement>('button'))
    if (!b.disabled && b.offsetParent !== null) return b;
  return null;
}

/** Hook for the focus helper of the menus (keeps the `navfocus` class in one place). */
let focusElement: (el: HTMLElement) => void = (el) => el.focus({ preventScroll: true });

export function setModalFocus(focus: (el: HTMLElement) => void): void {
  focusElement = focus;
}

/** Hooks that take a modal request instead (online play shows its net menu for the pause). */
const openGuards: ((name: ModalName) => boolean)[] = [];

export function addOpenGuard(guard: (name: ModalName) => boolean): void {
  openGuards.push(guard);
}

export function openModal(name: ModalName): void {
  if (!shell.ready || shell.modal === name) return;
  if (openGuards.some((guard) => guard(name))) return;
  beforeOpen.get(name)?.();
  if (shell.modal) modalStack.push(shell.modal as ModalName);
  shell.modal = name;
  shell.modalParent = modalStack.length ? modalStack[modalStack.length - 1] : null;
  showOnly(name);
  const game = shell.game;
  if (game && game.record.phase !== 'menu') game.record.paused = true;
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  const button = firstButton(name);
  if (button) focusElement(button);
  else if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

/** Every `close-modal` button closes the open modal; bound once when the shell is ready. */
export function bindCloseButtons(): void {
  for (const button of document.querySelectorAll<HTMLElement>('#modal-overlay .close-modal'))
    button.addEventListener('click', () => closeModal());
}

/** Where focus goes once no modal is left: the screen's main button, or nowhere in a fight. */
function focusScreen(): void {
  const inMenu = shell.input?.menuMode;
  const target = !inMenu ? null : shell.screen === 'main' ? $('main-cpu') : shell.screen === 'select' ? $('enter-arena') : null;
  if (target) focusElement(target);
  else if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

/** Hooks that veto a close (the controller test and binding capture end themselves instead). */
const closeGuards: (() => boolean)[] = [
  // A binding being captured: the close cancels the capture and the modal stays.
  () => {
    const input = shell.input;
    if (!input?.capture) return false;
    input.cancelCapture('Mapping unchanged.');
    return true;
  },
];

export function addCloseGuard(guard: () => boolean): void {
  closeGuards.push(guard);
}

export function closeModal(): void {
  for (const guard of closeGuards) if (guard()) return;
  const previous = modalStack.pop();
  shell.modal = null;
  shell.modalParent = null;
  showOnly(null);
  if (previous) {
    openModal(previous);
    return;
  }
  const game = shell.game;
  if (game && game.record.phase === 'match') {
    openModal('match');
    return;
  }
  if (game) game.record.paused = false;
  if (shell.input) {
    shell.input.menuMode = !game || game.record.phase === 'menu';
    shell.input.clear();
  }
  focusScreen();
}

/** Forgets every modal and hides the layer (screen changes). */
export function clearModals(): void {
  modalStack.length = 0;
  shell.modal = null;
  shell.modalParent = null;
  showOnly(null);
}
