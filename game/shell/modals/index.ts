// Binds every modal's controls once the shell is ready, and publishes window.ZORV_MODALS so
// that a driver can open, close and inspect the modal stack.
import { bindCloseButtons, closeModal, modalStack, openModal, type ModalName } from '../modals';
import { shell } from '../state';
import { bindControllerModal } from './controller_modal';
import { bindHelpModal } from './help_modal';
import { bindMatchModal } from './match_modal';
import { bindPauseMenu } from './pause_menu';
import { bindPhoneLayout } from './phone_layout';
import { bindSettingsModal } from './settings_modal';

declare global {
  interface Window {
    ZORV_MODALS?: {
      open(name: ModalName): void;
      close(): void;
      readonly modal: string | null;
      readonly stack: string[];
    };
  }
}

export function bindModals(): void {
  bindCloseButtons();
  bindPauseMenu();
  bindHelpModal();
  bindSettingsModal();
  bindControllerModal();
  bindMatchModal();
  bindPhoneLayout();
  window.ZORV_MODALS = {
    open: openModal,
    close: closeModal,
    get modal() { return shell.modal; },
    get stack() { return modalStack.slice(); },
  };
}
