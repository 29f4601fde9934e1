// The training hitbox display switch (button, B key, stored choice) and the per-frame hand-off
// to the engine, which draws the capsules and striking limbs of the displayed game.
import { readStorage, writeStorage } from '../shell/storage';
import { shell } from '../shell/state';

export const BOXES_KEY = 'zorv.v12.boxes';

/** One piece the display drew in the last drawn frame. */
export interface OverlayPiece {
  fighter: number;
  kind: 'capsule' | 'limb' | 'contact';
  color: string;
  opacity: number;
  radius: number;
}

let on = readStorage(BOXES_KEY) === '1';
let overlay: OverlayPiece[] = [];

export function boxesOn(): boolean {
  return on;
}

export function lastOverlay(): OverlayPiece[] {
  return overlay;
}

function syncButton(): void {
  const button = document.getElementById('hitbox-button');
  if (!button) return;
  const text = `HITBOXES: ${on ? 'ON' : 'OFF'} · B`;
  if (button.textContent !== text) button.textContent = text;
  button.classList.toggle('on', on);
  button.setAttribute('aria-pressed', String(on));
}

export function setBoxes(value: boolean): void {
  on = !!value;
  writeStorage(BOXES_KEY, on ? '1' : '0');
  syncButton();
}

function inTrainingPlay(): boolean {
  return shell.screen === 'play' && shell.game?.record.mode === 'training' && !shell.modal;
}

function isTextEntry(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));
}

/** Draws this frame's pieces (after the fighters are posed, so their joints are fresh). */
export function drawHitboxes(): void {
  const engine = shell.engine;
  if (!engine) return;
  try {
    const text = engine.hitboxesDraw(on);
    overlay = text === '[]' ? [] : (JSON.parse(text) as OverlayPiece[]);
  } catch (e) {
    overlay = [];
    console.error('Hitbox display', e);
  }
}

export function bindHitboxes(): void {
  syncButton();
  document.getElementById('hitbox-button')?.addEventListener('click', (e) => {
    setBoxes(!on);
    (e.currentTarget as HTMLElement).blur();
  });
  window.addEventListener('keydown', (e) => {
    if (e.code !== 'KeyB' || e.repeat || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    if (isTextEntry(e.target) || !inTrainingPlay()) return;
    setBoxes(!on);
  });
}
