// The settings column: each control changes one setting, applies everything and persists it.
// Switches that live outside the settings record (cinematic lighting, announcer, replay) keep
// their own storage keys.
import { pageRenderer, readPostSwitch, storePostSwitch } from '../../render/renderer';
import { addSettingsListener, syncSettings } from '../apply_settings';
import { onModalOpen, openModal } from '../modals';
import { settings } from '../settings';
import { shell } from '../state';
import { readStorage, writeStorage } from '../storage';
import { fighterClip, theAnnouncer } from '../sound_wiring';

/** Roster index the announcer greets with when nobody is chosen. */
const ARISTOTLE = 6;

export const ANNOUNCER_KEY = 'zorv.v11.announcer';
export const REPLAY_KEY = 'zorv.v14.replay';

const DIFFICULTY_NAMES = ['EASY', 'NORMAL', 'HARD'];
const CLOTH_NAMES = ['RIGGED · FASTEST', 'SIMULATED · BALANCED', 'SIMULATED · HIGH'];

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
/** Percent labels: the rounded value × 100. */
const percent = (v: number) => `${Math.round(v * 100)}%`;
const onOff = (on: boolean) => (on ? 'ON' : 'OFF');

/** A stored "1" / "0" switch: anything but "0" means on. */
export function readSwitch(key: string): boolean {
  return readStorage(key) !== '0';
}

function toggleSwitch(key: string): boolean {
  const on = !readSwitch(key);
  writeStorage(key, on ? '1' : '0');
  return on;
}

const $ = (id: string) => document.getElementById(id);

function label(id: string, text: string): void {
  const el = $(id);
  if (el && el.textContent !== text) el.textContent = text;
}

/** Every control's label from the current settings and switches. */
export function refreshSettingsLabels(): void {
  label('difficulty-button', `CPU: ${DIFFICULTY_NAMES[settings.difficulty] ?? 'NORMAL'}`);
  label('quality-button', `RENDER SCALE: ${settings.quality === 1 ? 'HIGH' : 'LOW'}`);
  label('v11-post-button', `CINEMATIC LIGHTING: ${onOff(readPostSwitch())}`);
  label('cinematic-button', `CINEMATICS: ${onOff(settings.cinematics)}`);
  label('cloth-button', `CLOTH: ${CLOTH_NAMES[settings.clothQuality] ?? CLOTH_NAMES[1]}`);
  label('shadow-button', `SHADOWS: ${onOff(settings.shadows)}`);
  label('sound-button', `SOUND: ${onOff(!settings.muted)}`);
  label('v11-announcer-button', `ANNOUNCER VOICE: ${onOff(readSwitch(ANNOUNCER_KEY))}`);
  label('volume-label', `VOLUME ${percent(settings.volume)}`);
  label('music-button', `MUSIC: ${onOff(settings.musicEnabled)}`);
  label('music-level-value', percent(settings.musicVolume));
  label('sfx-level-value', percent(settings.sfxVolume));
  label('replay-button', `K.O. REPLAY: ${onOff(readSwitch(REPLAY_KEY))}`);
  const music = $('music-level');
  if (music instanceof HTMLInputElement) music.value = String(Math.round(settings.musicVolume * 100));
  const sfx = $('sfx-level');
  if (sfx instanceof HTMLInputElement) sfx.value = String(Math.round(settings.sfxVolume * 100));
}

/** Volume in tenths; rounding keeps repeated steps from drifting off the tenth. */
function stepVolume(delta: number): void {
  settings.volume = clamp01(Math.round((settings.volume + delta) * 100) / 100);
}

function unlockAudio(): void {
  shell.sound?.unlock();
}

/** Control id → what a press changes. Every press then applies and persists everything. */
const BUTTON_ACTIONS: Record<string, () => void> = {
  'difficulty-button': () => { settings.difficulty = (settings.difficulty + 1) % 3; },
  'quality-button': () => { settings.quality = settings.quality === 1 ? 0 : 1; },
  'v11-post-button': () => {
    const on = !readPostSwitch();
    storePostSwitch(on);
    const renderer = pageRenderer();
    if (renderer) renderer.postEnabled = on;
  },
  'cinematic-button': () => { settings.cinematics = !settings.cinematics; },
  // balanced → rigged → high → balanced
  'cloth-button': () => { settings.clothQuality = (settings.clothQuality + 2) % 3; },
  'shadow-button': () => { settings.shadows = !settings.shadows; },
  'sound-button': () => { unlockAudio(); settings.muted = !settings.muted; },
  'v11-announcer-button': () => {
    unlockAudio();
    const on = toggleSwitch(ANNOUNCER_KEY);
    theAnnouncer()?.switched(on, fighterClip(shell.selection[0]?.char ?? ARISTOTLE));
  },
  'volume-down': () => { unlockAudio(); stepVolume(-0.1); },
  'volume-up': () => { unlockAudio(); stepVolume(0.1); },
  'music-button': () => { unlockAudio(); settings.musicEnabled = !settings.musicEnabled; },
  'replay-button': () => { toggleSwitch(REPLAY_KEY); },
};

function bindSlider(id: string, set: (value: number) => void): void {
  const slider = $(id);
  if (!(slider instanceof HTMLInputElement)) return;
  slider.addEventListener('input', () => {
    unlockAudio();
    set(clamp01(Number(slider.value) / 100));
    syncSettings();
  });
}

export function bindSettingsModal(): void {
  for (const [id, change] of Object.entries(BUTTON_ACTIONS)) {
    $(id)?.addEventListener('click', () => {
      change();
      syncSettings();
    });
  }
  $('controller-button')?.addEventListener('click', () => openModal('controller'));
  bindSlider('music-level', (v) => { settings.musicVolume = v; });
  bindSlider('sfx-level', (v) => { settings.sfxVolume = v; });
  addSettingsListener(refreshSettingsLabels);
  onModalOpen('settings', refreshSettingsLabels);
  refreshSettingsLabels();
}
