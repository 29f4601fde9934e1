// Binds every modal's controls once the shell is ready.
import { bindCloseButtons } from '../modals';
import { bindHelpModal } from './help_modal';
import { bindMatchModal } from './match_modal';
import { bindPauseMenu } from './pause_menu';
import { bindPhoneLayout } from './phone_layout';
import { bindSettingsModal } from './settings_modal';

export function bindModals(): void {
  bindCloseButtons();
  bindPauseMenu();
  bindHelpModal();
  bindSettingsModal();
  bindMatchModal();
  bindPhoneLayout();
}
