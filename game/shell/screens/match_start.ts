// Starting a match from the menus, and the rematch: the selection made playable, every menu
// surface put away, the match's arena built when it is not the one standing, and the simulation
// started with the input handed over from the menus to the fight.
import { pageRenderer } from '../../render/renderer';
import { arenaForMatch } from '../../stages/arena';
import { touchFirstDevice } from '../device';
import { clearModals } from '../modals';
import { settings } from '../settings';
import { shell } from '../state';
import { fighters, isStoryLocked, lockedPicksAllowed } from './roster_content';

/** Stand-ins for a story-locked pick: Thales for player 1, Plato for player 2. */
const LOCKED_STAND_INS = [0, 4] as const;

/** The HUD's mode label per match mode. */
export const MODE_LABELS: Readonly<Record<string, string>> = {
  cpu: 'SINGLE PLAYER',
  local: 'LOCAL VERSUS',
  training: 'TRAINING',
  online: 'ONLINE VERSUS',
};

/**
 * A story-locked pick gives way to the stand-in, except while a story bout starts (its
 * allowance) and in online play.
 */
function replaceLockedPicks(mode: string): void {
  if (lockedPicksAllowed() || mode === 'online') return;
  shell.selection.forEach((pick, p) => {
    if (!isStoryLocked(pick.char)) return;
    const char = LOCKED_STAND_INS[p];
    shell.selection[p] = { char, palette: fighters()[char].palette };
  });
}

/** Two identical fighters would be indistinguishable: player 2 moves to the next palette. */
export function separatePalettes(): void {
  const [a, b] = shell.selection;
  if (a.char !== b.char || a.palette !== b.palette) return;
  const count = Math.max(1, shell.engine ? shell.engine.paletteCount() : 1);
  shell.selection[1] = { ...b, palette: (b.palette + 1) % count };
}

const afterStart: (() => void)[] = [];

/**
 * Runs after every match start (the garments of the new visuals, the HUD's portrait and hint
 * state), in the order registered.
 */
export function onMatchStarted(fn: () => void): void {
  afterStart.push(fn);
}

function hide(id: string, hidden: boolean): void {
  const el = document.getElementById(id);
  if (el) el.hidden = hidden;
}

function setText(id: string, text: string): void {
  const el = document.getElementById(id);
  if (el) el.textContent = text;
}

/** Starts a match in `mode` (the game's current mode by default) with the current selection. */
export function startMatch(mode?: string): void {
  const game = shell.game;
  if (!shell.ready || !game) return;
  const matchMode = mode ?? String(game.record.mode);
  replaceLockedPicks(matchMode);
  shell.sound?.unlock();
  separatePalettes();

  clearModals();
  hide('menu', true);
  hide('home', true);
  shell.screen = 'play';
  document.body.dataset.screen = 'play';
  hide('hud', false);
  document.body.classList.add('playing');

  // The fighters' visuals are posed by the engine from the game's records every frame, so the
  // new records of `start` below are all they need.
  // A different arena is rebuilt from a cleared object list, which also frees every arena the
  // arena select kept for previews.
  const renderer = pageRenderer();
  if (renderer) shell.arena = arenaForMatch(renderer, settings.stage);
  const arena = shell.arena;
  if (arena) {
    document.body.dataset.stage = arena.id;
    game.setStage(arena.id);
    shell.sound?.setStage(arena.id);
    setText('arena-name', arena.name);
  }

  game.setTouchBuffer(touchFirstDevice());
  game.start(matchMode, shell.selection);
  game.record.difficulty = settings.difficulty;
  if (shell.input) {
    // Whatever was held in the menu must be let go before the fight reads it.
    shell.input.clear();
    shell.input.menuMode = false;
  }
  shell.effects?.clear();
  shell.resultShown = false;
  hide('training-panel', matchMode !== 'training');
  document.body.classList.toggle('training-mode', matchMode === 'training');
  setText('mode-label', MODE_LABELS[matchMode] ?? '');
  if (document.activeElement instanceof HTMLElement) document.activeElement.blur();

  for (const fn of afterStart) fn();
}

/** The same bout again: current mode, current arena, no arena select and no loading card. */
export function rematch(): void {
  startMatch();
}
