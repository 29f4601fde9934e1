// The title menu (`home`) and the toolbar shown over every screen.
import { openModal } from '../modals';
import { shell } from '../state';
import { toast } from '../toast';
import { openStory } from '../../modes/story';
import { goCharacterSelect } from './lobby';
import { openOnline } from '../../online/session';
import { startShowcase } from './roster_showcase';

const $ = (id: string) => document.getElementById(id);

function onClick(id: string, action: () => void): void {
  $(id)?.addEventListener('click', () => {
    if (shell.ready) action();
  });
}

/** Numbers the mode buttons 01, 02, … in their order on the page. */
export function renumberModes(): void {
  document.querySelectorAll('#home .mode-button .mode-num').forEach((num, i) => {
    num.textContent = String(i + 1).padStart(2, '0');
  });
}

function versusMode(id: string, mode: 'cpu' | 'local' | 'training'): void {
  onClick(id, () => {
    shell.sound?.unlock();
    goCharacterSelect(mode);
  });
}

export function bindTitleMenu(): void {
  renumberModes();
  onClick('main-story', () => {
    shell.sound?.unlock();
    openStory();
  });
  onClick('main-online', () => {
    shell.sound?.unlock();
    openOnline();
  });
  versusMode('main-cpu', 'cpu');
  versusMode('main-local', 'local');
  versusMode('main-training', 'training');
  onClick('main-help', () => openModal('help'));
  onClick('main-options', () => openModal('settings'));
  onClick('main-credits', () => openModal('credits'));
  startShowcase();
}

async function toggleFullscreen(): Promise<void> {
  try {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await document.documentElement.requestFullscreen();
  } catch {
    toast('Fullscreen is unavailable here. Open the downloaded HTML in your browser.');
  }
}

export function bindToolbar(): void {
  onClick('help-button', () => openModal('help'));
  onClick('settings-button', () => openModal('settings'));
  onClick('fullscreen-button', () => void toggleFullscreen());
  const profile = $('profile-link');
  const address = profile?.dataset.href ?? '';
  // Without a configured address there is nowhere to send the player.
  if (profile) profile.classList.toggle('unset', !address);
  onClick('profile-link', () => {
    if (address) window.open(address, '_blank', 'noopener');
  });
}
