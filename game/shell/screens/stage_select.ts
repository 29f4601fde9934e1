// The arena select (`stage-select`): a row of arena cards over a live preview of the highlighted
// arena, between character select and the loading card. Previewed arenas stay built in the
// arena cache so that browsing back and forth is instant; "fate" picks an arena only when the
// bout begins.
import type { MenuAction } from '../../controls/keymap';
import type { MenuSource } from '../../controls/input_manager';
import { pageRenderer } from '../../render/renderer';
import { adoptArena, arenaBuilt, currentArena, stageIds, STAGES, type StageEntry } from '../../stages/arena';
import { STAGE_ART } from '../../stages/stage_art';
import { openModal } from '../modals';
import { persist, settings } from '../settings';
import { syncStageUI } from '../stage_choice';
import { shell } from '../state';
import { runLoadingCard } from './loading_card';
import { theAnnouncer } from '../sound_wiring';
import { menuCue } from './cues';
import { startMatch } from './match_start';
import { shortName } from './roster_names';

export const FATE = 'fate';

/** The cards in order: every stage, then fate. */
export function stageSelectList(): string[] {
  return [...stageIds(), FATE];
}

const DESCRIPTIONS: Readonly<Record<string, string>> = {
  aegean: 'A meadow above the wine-dark sea. Nothing stops a retreat here: circle, sidestep and keep your distance.',
  giza: 'A ring of limestone blocks in the shadow of the pyramids. Drive your rival into the stone and make the desert remember.',
  ephesus: 'The marble court before the Temple of Artemis. Tight corners and a low parapet punish whoever gives ground.',
  cave: 'Chained before the wall of shadows, lit by a single fire. The walls are close, and the way up is steep.',
  alexandria: 'The quay of the Great Harbour under the Pharos, open to the evening sea. Room to move, and no wall to lean on.',
  colosseum: 'The sand of the Flavian Amphitheatre. Fifty thousand Romans watch; the arena is wide, the crowd is not merciful.',
};

const FATE_INFO = {
  subtitle: 'THE ARENA IS UNKNOWN',
  name: 'FATE DECIDES',
  description: 'Leave the choice to fortune. One of the six arenas is drawn when the bout begins.',
  traits: [{ text: 'RANDOM ARENA', chip: '' }],
};

const MODE_CAPTIONS: Readonly<Record<string, string>> = {
  local: 'LOCAL VERSUS',
  training: 'TRAINING',
  cpu: 'VS COMPUTER',
};

/** Delay before a preview that must be built replaces the shown arena (the fade covers it). */
const PREVIEW_BUILD_DELAY_MS = 170;
const ENTER_ANIMATION_MS = 700;

const state = {
  open: false,
  idx: 0,
  /** The arena the preview wants (shown, or waiting behind the fade). */
  previewId: null as string | null,
  buildTimer: 0,
  fading: false,
  enterTimer: 0,
};

const $ = (id: string) => document.getElementById(id);

function layer(): HTMLElement | null {
  return $('stage-select');
}

function setText(el: Element | null, text: string): void {
  if (el) el.textContent = text;
}

function focus(el: HTMLElement | null): void {
  if (!el) return;
  for (const other of document.querySelectorAll('.navfocus')) other.classList.remove('navfocus');
  el.classList.add('navfocus');
  el.focus({ preventScroll: true });
}

// ---------------------------------------------------------------------------------------------
// Cards and the info block

function buildCards(): void {
  const row = $('ss-cards');
  if (!row) return;
  row.textContent = '';
  const entries = STAGES();
  stageSelectList().forEach((id, k) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'ss-card';
    button.dataset.index = String(k);
    button.style.setProperty('--i', String(k));
    const art = document.createElement('div');
    art.className = 'ss-card-art';
    const sub = document.createElement('span');
    sub.className = 'ss-card-sub';
    const name = document.createElement('span');
    name.className = 'ss-card-name';
    if (id === FATE) {
      button.classList.add('fate');
      art.textContent = '?';
      sub.textContent = 'RANDOM';
      name.textContent = 'FATE DECIDES';
    } else {
      const entry = entries.find((s) => s.id === id);
      const img = document.createElement('img');
      img.alt = '';
      img.src = STAGE_ART[id] ?? '';
      art.append(img);
      sub.textContent = entry?.subtitle ?? '';
      name.textContent = entry?.name ?? id;
    }
    button.append(art, sub, name);
    button.addEventListener('click', () => {
      if (!state.open) return;
      if (k === state.idx) go();
      else select(k, true);
    });
    row.append(button);
  });
}

function markCards(): void {
  for (const card of document.querySelectorAll<HTMLElement>('#ss-cards .ss-card')) {
    const selected = Number(card.dataset.index) === state.idx;
    card.classList.toggle('selected', selected);
    card.setAttribute('aria-pressed', String(selected));
  }
}

function showInfo(): void {
  const info = $('ss-info');
  if (!info) return;
  const id = stageSelectList()[state.idx];
  const entry: StageEntry | undefined = STAGES().find((s) => s.id === id);
  const shown = entry
    ? { subtitle: entry.subtitle, name: entry.name, description: DESCRIPTIONS[id] ?? '', traits: entry.traits }
    : FATE_INFO;
  setText(info.querySelector('.ss-sub'), shown.subtitle);
  setText(info.querySelector('.ss-name'), shown.name);
  setText(info.querySelector('.ss-desc'), shown.description);
  const chips = info.querySelector('.ss-traits');
  if (chips) {
    chips.textContent = '';
    for (const trait of shown.traits) {
      const chip = document.createElement('li');
      chip.textContent = trait.text;
      if (trait.chip) chip.className = trait.chip;
      chips.append(chip);
    }
  }
  // Re-trigger the swap animation.
  info.classList.remove('swap');
  void info.offsetWidth;
  info.classList.add('swap');
}

function showMatchStrip(): void {
  setText($('ss-mode'), MODE_CAPTIONS[shell.selectMode] ?? MODE_CAPTIONS.cpu);
  for (let p = 0; p < 2; p++) {
    const char = shell.selection[p].char;
    setText($(`ss-p${p + 1}-name`), shortName(char));
    const img = $(`ss-p${p + 1}-portrait`);
    const src = shell.assets?.portraits[char];
    if (img instanceof HTMLImageElement) {
      if (src) img.src = src;
      else img.removeAttribute('src');
    }
  }
  setText($('ss-go')?.querySelector('.ss-go-label') ?? null, shell.selectMode === 'training' ? 'ENTER TRAINING' : 'BEGIN THE BOUT');
}

// ---------------------------------------------------------------------------------------------
// Preview

function setFade(on: boolean): void {
  state.fading = on;
  $('ss-fade')?.classList.toggle('on', on);
}

function cancelBuild(): void {
  clearTimeout(state.buildTimer);
  state.buildTimer = 0;
}

/** Makes `id` the standing arena; a failed build leaves the previous one shown. */
function adopt(id: string): void {
  const renderer = pageRenderer();
  if (!renderer) return;
  try {
    shell.arena = adoptArena(renderer, id);
  } catch (error) {
    console.warn(`Arena preview of ${id} failed`, error);
  }
  shell.stagePreview.zoom = 1;
}

/**
 * Shows `id` behind the screen: at once when it is built already (or `instant`), else behind
 * the fade layer while it is built.
 */
function preview(id: string, instant: boolean): void {
  if (id === FATE) return;
  if (state.previewId === id && !state.fading) return;
  state.previewId = id;
  cancelBuild();
  if (instant || arenaBuilt(id)) {
    adopt(id);
    setFade(false);
    return;
  }
  setFade(true);
  state.buildTimer = window.setTimeout(() => {
    state.buildTimer = 0;
    if (!state.open || state.previewId !== id) return;
    adopt(id);
    // One frame with the new arena drawn under the fade before it lifts.
    requestAnimationFrame(() => {
      if (state.previewId === id) setFade(false);
    });
  }, PREVIEW_BUILD_DELAY_MS);
}

// ---------------------------------------------------------------------------------------------
// Operations

/** Delays of the arena calls: after opening, and after a pick that is not the pointer's. */
const CHOOSE_CALL_MS = 120;
const PICK_CALL_MS = 180;

/**
 * Highlights card `k` (wrapping); a real arena becomes the stored choice and is previewed. The
 * announcer names it (at once for a pointer pick), replacing the call still waiting.
 */
export function select(k: number, pointer = false): void {
  const list = stageSelectList();
  const n = list.length;
  state.idx = ((Math.trunc(Number(k) || 0) % n) + n) % n;
  showInfo();
  markCards();
  const id = list[state.idx];
  menuCue('select', 3);
  theAnnouncer()?.later(id === FATE ? 'fate' : `st_${id}`, pointer ? 0 : PICK_CALL_MS);
  if (id !== FATE) {
    settings.stage = id;
    persist();
    syncStageUI();
    preview(id, false);
  }
}

export function openStageSelect(): void {
  const el = layer();
  if (!shell.ready || state.open || !el) return;
  state.open = true;
  showMatchStrip();
  const list = stageSelectList();
  state.idx = Math.max(0, list.indexOf(settings.stage));
  el.classList.add('open', 'enter');
  clearTimeout(state.enterTimer);
  state.enterTimer = window.setTimeout(() => el.classList.remove('enter'), ENTER_ANIMATION_MS);
  document.body.dataset.screen = 'stage';
  showInfo();
  markCards();
  state.previewId = null;
  preview(list[state.idx], true);
  menuCue('select', 3);
  theAnnouncer()?.later('st_choose', CHOOSE_CALL_MS);
  shell.stagePreview.open = true;
  shell.stagePreview.zoom = 1;
  shell.stagePreview.drift = 0;
  focus($('ss-go'));
}

/** Closes the screen; `back` returns to character select (the highlighted arena stays chosen). */
export function closeStageSelect(back = false): void {
  if (!state.open) return;
  state.open = false;
  cancelBuild();
  setFade(false);
  clearTimeout(state.enterTimer);
  layer()?.classList.remove('open', 'enter');
  shell.stagePreview.open = false;
  if (back) {
    menuCue('select', 3);
    document.body.dataset.screen = 'select';
    focus($('enter-arena'));
  }
}

function randomStage(): string {
  const ids = stageIds();
  return ids[Math.floor(Math.random() * ids.length)] ?? settings.stage;
}

/** Begins the bout on the highlighted arena (fate draws one now), through the loading card. */
export function go(): void {
  if (!state.open) return;
  if (stageSelectList()[state.idx] === FATE) {
    settings.stage = randomStage();
    persist();
    syncStageUI();
  }
  closeStageSelect(false);
  shell.sound?.unlock();
  const stage = settings.stage;
  const build = () => {
    if (currentArena()?.id !== stage) adopt(stage);
  };
  const begin = () => {
    build();
    startMatch(shell.selectMode);
  };
  if (window.ZORV && !window.ZORV.testing) runLoadingCard(stage, begin, build);
  else begin();
}

export function stageSelectOpen(): boolean {
  return state.open;
}

/** Once per drawn frame: the fighters behind the screen keep breathing. */
export function advanceStageSelect(dt: number): void {
  if (!state.open || !shell.game) return;
  const record = shell.game.record;
  record.visualFrame = Number(record.visualFrame) + 60 * dt;
}

// ---------------------------------------------------------------------------------------------
// Input

/** Menu actions while the screen is up and no modal covers it; true when the action was taken. */
export function stageSelectTakes(action: MenuAction, _player: number, _source: MenuSource): boolean {
  if (!state.open || shell.modal) return false;
  switch (action) {
    case 'left':
    case 'up':
      select(state.idx - 1);
      return true;
    case 'right':
    case 'down':
      select(state.idx + 1);
      return true;
    case 'confirm':
    case 'start':
      go();
      return true;
    case 'back':
      closeStageSelect(true);
      return true;
    case 'random':
      select(stageSelectList().indexOf(FATE));
      return true;
    case 'help':
      openModal('help');
      return true;
    default:
      return false;
  }
}

type KeyAction = 'previous' | 'next' | 'go' | 'back' | 'fate';

const KEY_ACTIONS: Readonly<Record<string, KeyAction>> = {
  ArrowLeft: 'previous', KeyA: 'previous', KeyW: 'previous', ArrowUp: 'previous', Numpad4: 'previous', Numpad8: 'previous',
  ArrowRight: 'next', KeyD: 'next', KeyS: 'next', ArrowDown: 'next', Numpad6: 'next', Numpad2: 'next',
  Enter: 'go', NumpadEnter: 'go', Space: 'go', KeyJ: 'go', Digit7: 'go',
  Escape: 'back', Backspace: 'back', KeyK: 'back', Digit8: 'back',
  KeyR: 'fate',
};

/** The screen reads its keys before the input manager; other keys pass on to it. */
function onKeyDown(e: KeyboardEvent): void {
  if (!state.open || shell.modal || e.ctrlKey || e.metaKey || e.altKey) return;
  const action = KEY_ACTIONS[e.code];
  if (!action) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  if (e.repeat && (action === 'go' || action === 'back')) return;
  if (action === 'previous') select(state.idx - 1);
  else if (action === 'next') select(state.idx + 1);
  else if (action === 'go') go();
  else if (action === 'back') closeStageSelect(true);
  else select(stageSelectList().indexOf(FATE));
}

// ---------------------------------------------------------------------------------------------
// Installation and automation

export interface StageSelectAutomation {
  open(): void;
  close(back?: boolean): void;
  select(k: number): void;
  go(): void;
  readonly isOpen: boolean;
  readonly index: number;
  readonly LIST: string[];
}

declare global {
  interface Window {
    ZORV_STAGESELECT?: StageSelectAutomation;
  }
}

let installed = false;

/** Builds the cards, binds the buttons and keys, publishes window.ZORV_STAGESELECT. */
export function installStageSelect(): void {
  if (installed) return;
  installed = true;
  buildCards();
  $('ss-go')?.addEventListener('click', () => go());
  $('ss-back')?.addEventListener('click', () => closeStageSelect(true));
  // Capture phase on the window: before the input manager's own listener.
  window.addEventListener('keydown', onKeyDown, true);
  window.ZORV_STAGESELECT = {
    open: openStageSelect,
    close: (back = false) => closeStageSelect(back),
    select: (k) => select(k),
    go,
    get isOpen() { return state.open; },
    get index() { return state.idx; },
    get LIST() { return stageSelectList(); },
  };
}
