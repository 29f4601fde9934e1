// The loading card (`lq`): covers the arena build between the arena select and the bout with
// the two fighters and a quotation. It holds for a reading time that grows with the quotation,
// may be skipped after 900 ms, and stops the scene being drawn underneath while it is up.
import { STAGE_ART } from '../../stages/stage_art';
import { STAGES } from '../../stages/arena';
import type { MenuAction } from '../../controls/keymap';
import type { MenuSource } from '../../controls/input_manager';
import { shell } from '../state';
import { pickQuote, QUOTES, type Quote } from './quotations';
import { shortName } from './roster_names';

export const HOLD_MIN_MS = 2300;
export const HOLD_MAX_MS = 5200;
export const HOLD_PER_CHAR_MS = 28;
const PREP_DELAY_MS = 240;
export const SKIPPABLE_AFTER_MS = 900;
/** How long the scene keeps being drawn under the card while it fades in. */
const SCENE_GRACE_MS = 200;

/** How long the card stays up for a quotation of this length. */
export function holdTime(quote: Quote): number {
  return Math.min(HOLD_MAX_MS, HOLD_MIN_MS + HOLD_PER_CHAR_MS * quote.text.length);
}

const state = {
  active: false,
  skippable: false,
  task: null as (() => void) | null,
  timers: [] as number[],
  frames: [] as number[],
  /** performance.now() when the card was shown. */
  shownAt: 0,
};

const $ = (id: string) => document.getElementById(id);

function card(): HTMLElement | null {
  return $('lq');
}

function setText(id: string, text: string): void {
  const el = $(id);
  if (el) el.textContent = text;
}

function setImage(id: string, src: string | undefined): void {
  const el = $(id);
  if (el instanceof HTMLImageElement) {
    if (src) el.src = src;
    else el.removeAttribute('src');
  }
}

function setBar(percent: number, durationMs = 0): void {
  const bar = $('lq-bar');
  if (!bar) return;
  bar.style.transition = durationMs > 0 ? `width ${durationMs}ms linear` : 'none';
  bar.style.width = `${percent}%`;
}

function later(ms: number, fn: () => void): void {
  state.timers.push(window.setTimeout(fn, ms));
}

function cancelTimers(): void {
  for (const t of state.timers) clearTimeout(t);
  for (const f of state.frames) cancelAnimationFrame(f);
  state.timers = [];
  state.frames = [];
}

function fill(stageId: string, quote: Quote): void {
  const entry = STAGES().find((s) => s.id === stageId);
  setImage('lq-art', STAGE_ART[stageId]);
  setText('lq-stage', (entry ? entry.name : stageId).toUpperCase());
  for (let p = 0; p < 2; p++) {
    const char = shell.selection[p].char;
    setImage(`lq-p${p + 1}-portrait`, shell.assets?.portraits[char]);
    setText(`lq-p${p + 1}-name`, shortName(char).toUpperCase());
  }
  setText('lq-text', quote.text);
  setText('lq-speaker', quote.speaker);
  setText('lq-source', quote.source);
  // Restart the quotation's entrance animation.
  const box = $('lq-quote');
  if (box) {
    box.classList.remove('enter');
    void box.offsetWidth;
    box.classList.add('enter');
  }
}

/**
 * Shows the card for `stageId`, runs `prep` (the arena build) once the card is up and `task`
 * (the match start) when it closes. Ignored while a card is up.
 */
export function runLoadingCard(stageId: string, task: () => void, prep?: () => void): void {
  if (state.active) return;
  const el = card();
  const quote = pickQuote(shell.selection.map((s) => s.char), stageId);
  fill(stageId, quote);
  setBar(0);
  setText('lq-status', 'BUILDING THE ARENA');
  state.active = true;
  state.skippable = false;
  state.task = task;
  state.shownAt = performance.now();
  el?.classList.remove('ready');
  el?.classList.add('on');
  document.body.dataset.screen = 'loading';

  const hold = holdTime(quote);
  // Two frames so that the 0 % width has been laid out before the bar moves.
  state.frames.push(requestAnimationFrame(() => {
    state.frames.push(requestAnimationFrame(() => {
      setBar(35);
      later(PREP_DELAY_MS, () => {
        try {
          prep?.();
        } catch (error) {
          console.error('Arena preparation failed', error);
        }
        setBar(92, Math.max(0, hold - 400));
      });
    }));
  }));
  later(SKIPPABLE_AFTER_MS, () => {
    state.skippable = true;
    setText('lq-status', 'PRESS ANY BUTTON');
    el?.classList.add('ready');
  });
  later(hold, finishLoadingCard);
}

/** Closes the card and runs its task; nothing unless a card is up with its task pending. */
export function finishLoadingCard(): void {
  if (!state.active || !state.task) return;
  cancelTimers();
  setBar(100);
  const task = state.task;
  state.task = null;
  try {
    task();
  } catch (error) {
    console.error('Match start after the loading card failed', error);
  }
  state.active = false;
  state.skippable = false;
  card()?.classList.remove('on', 'ready');
}

export function loadingCardActive(): boolean {
  return state.active;
}

/** True once the card has covered the screen long enough that drawing the scene is wasted. */
export function loadingCardHidesScene(): boolean {
  return state.active && performance.now() - state.shownAt >= SCENE_GRACE_MS;
}

/** Menu actions while the card is up: confirm, start and back skip once allowed; all are taken. */
export function loadingCardTakes(action: MenuAction, _player: number, _source: MenuSource): boolean {
  if (!state.active) return false;
  if (state.skippable && (action === 'confirm' || action === 'start' || action === 'back')) finishLoadingCard();
  return true;
}

/** Keys go no further while the card is up; a fresh press skips once allowed. */
function onKeyDown(e: KeyboardEvent): void {
  if (!state.active || e.ctrlKey || e.metaKey) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  if (state.skippable && !e.repeat) finishLoadingCard();
}

function onPointerDown(): void {
  if (state.active && state.skippable) finishLoadingCard();
}

export interface LoadingCardAutomation {
  run(stageId: string, task: () => void, prep?: () => void): void;
  finish(): void;
  pick(chars: number[], stage: string): Quote;
  readonly QUOTES: readonly Quote[];
  readonly active: boolean;
}

declare global {
  interface Window {
    ZORV_LOADQ?: LoadingCardAutomation;
  }
}

let installed = false;

/** Binds the card's key and pointer handling and publishes window.ZORV_LOADQ. */
export function installLoadingCard(): void {
  if (installed) return;
  installed = true;
  // Capture phase on the window: the card sees keys before the input manager does.
  window.addEventListener('keydown', onKeyDown, true);
  card()?.addEventListener('pointerdown', onPointerDown);
  window.ZORV_LOADQ = {
    run: runLoadingCard,
    finish: finishLoadingCard,
    pick: (chars, stage) => pickQuote(chars, stage),
    QUOTES,
    get active() { return state.active; },
  };
}
