// Story mode, "The Golden Chain": its full-screen pages (title, choice, chapter, results), the
// journey through six bouts against the CPU, the unlocks it grants, and window.ZORV_STORY.
// Each bout is an ordinary VS COMPUTER match; the match result is taken over while a bout of
// the journey is being fought.
import type { MenuAction } from '../controls/keymap';
import { FIGHTER_CLIPS } from '../audio/announcer';
import { theAnnouncer } from '../shell/sound_wiring';
import { persist, setStoredSettingsForm, settings } from '../shell/settings';
import { shell } from '../shell/state';
import { toast } from '../shell/toast';
import { syncStageUI } from '../shell/stage_choice';
import { menuCue } from '../shell/screens/cues';
import { focusButton } from '../shell/screens/focus';
import { goMenu, onGoMenu, syncSelection } from '../shell/screens/lobby';
import { runLoadingCard } from '../shell/screens/loading_card';
import { startMatch } from '../shell/screens/match_start';
import { setResultInterceptor } from '../shell/modals/match_modal';
import { fighters, lockedMessage, paletteCount } from '../shell/screens/roster_content';
import { refreshShowcase } from '../shell/screens/roster_showcase';
import type { SelectionEntry } from '../shell/game';
import {
  CH, closingParagraph, INTRODUCTION, isLockable, LOCKABLE, LOCKABLE_IDS, opponentOf, THALES, THOTH,
  type Chapter, type ChapterQuote,
} from './story_chapters';
import { StoryStore } from './story_store';
import { dialogueTables } from './story_dialogue';

export type StoryPage = 'title' | 'choice' | 'chapter' | 'win' | 'loss' | 'final';

/** The settings a journey lends to its bouts, captured when it begins. */
interface Remembered {
  stage: string;
  difficulty: number;
  selection: SelectionEntry[];
}

export interface StoryState {
  open: boolean;
  page: StoryPage | null;
  active: boolean;
  char: number;
  palette: number;
  chapter: number;
  prev: Remembered | null;
  items: HTMLButtonElement[];
  focus: number;
  pickIdx: number;
  inMatch: boolean;
  allow: boolean;
}

export const state: StoryState = {
  open: false,
  page: null,
  active: false,
  char: THALES,
  palette: 0,
  chapter: 0,
  prev: null,
  items: [],
  focus: 0,
  pickIdx: THALES,
  inMatch: false,
  allow: false,
};

const store = new StoryStore(() => fighters().length, () => paletteCount());

const GRID_COLUMNS = 6;
const GO_KEYS = new Set(['Enter', 'NumpadEnter', 'Space', 'KeyJ']);
const BACK_KEYS = new Set(['Escape', 'Backspace', 'KeyK']);
const KEY_DIRECTIONS: Record<string, 'left' | 'right' | 'up' | 'down'> = {
  ArrowLeft: 'left', KeyA: 'left', ArrowRight: 'right', KeyD: 'right',
  ArrowUp: 'up', KeyW: 'up', ArrowDown: 'down', KeyS: 'down',
};

export function isLocked(char: number): boolean {
  return isLockable(char) && !store.isUnlocked(char);
}

const short = (char: number) => fighters()[char]?.short ?? '';
const fullName = (char: number) => fighters()[char]?.name ?? '';
const portrait = (char: number) => shell.assets?.portraits[char] ?? '';
const ownPalette = (char: number) => fighters()[char]?.palette ?? 0;
const modulo = (n: number, m: number) => ((n % m) + m) % m;

// ---------------------------------------------------------------------------------------------
// Page building

const $ = (id: string) => document.getElementById(id);

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className = '', text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function image(src: string, className: string): HTMLImageElement {
  const img = el('img', className);
  img.alt = '';
  if (src) img.src = src;
  return img;
}

function button(label: string, action: () => void, primary = false, id = ''): HTMLButtonElement {
  const b = el('button', primary ? 'story-button primary' : 'story-button', label);
  b.type = 'button';
  if (id) b.id = id;
  b.addEventListener('click', () => {
    if (!shell.ready || !state.open) return;
    menuCue('select', state.char);
    action();
  });
  return b;
}

function quoteBlock(quote: ChapterQuote): HTMLElement {
  const block = el('figure', 'story-quote');
  block.append(el('blockquote', '', `“${quote.text}”`), el('figcaption', '', quote.source.toUpperCase()));
  return block;
}

/** The chain of six links for a player on `char` who has reached chapter `reached`. */
function chain(char: number, reached: number): HTMLElement {
  const list = el('ol', 'story-chain');
  CH.forEach((ch, k) => {
    const opp = opponentOf(k, char);
    const hidden = k > reached && ch.boss >= 0 && isLocked(ch.boss);
    const link = el('li', 'story-link');
    if (k < reached) link.classList.add('done');
    if (k === reached) link.classList.add('next');
    if (hidden) link.classList.add('hidden-boss');
    link.append(
      el('span', 'story-link-kicker', ch.kicker),
      image(portrait(opp), 'story-link-portrait'),
      el('span', 'story-link-name', hidden ? '???' : short(opp)),
      el('span', 'story-link-place', ch.place.split(' · ')[0]),
    );
    list.append(link);
  });
  return list;
}

interface PageParts {
  kicker: string;
  heading: string;
  body: HTMLElement[];
  buttons: HTMLButtonElement[];
  footer?: HTMLElement[];
}

function showPage(page: StoryPage, parts: PageParts): void {
  const root = $('story-page');
  if (!root) return;
  state.page = page;
  const layer = $('story');
  if (layer) layer.dataset.page = page;
  const head = el('header', 'story-head');
  head.append(el('div', 'story-kicker', parts.kicker), el('h1', 'story-heading', parts.heading));
  const rule = el('div', 'ornament-rule story-rule');
  rule.append(el('span'));
  const actions = el('nav', 'story-actions');
  actions.append(...parts.buttons);
  root.replaceChildren(head, rule, ...parts.body, actions, ...(parts.footer ?? []));
  state.items = parts.buttons;
  state.focus = 0;
  const primary = parts.buttons[0];
  if (primary) focusButton(primary);
}

/** The stored journey that the title page may offer to continue, or null. */
function continuable() {
  const p = store.progress;
  return p && p.chapter > 0 && p.chapter < CH.length && p.char >= 0 && p.char < fighters().length ? p : null;
}

function titlePage(): void {
  const progress = continuable();
  const buttons: HTMLButtonElement[] = [];
  if (progress) {
    buttons.push(button(`CONTINUE · ${CH[progress.chapter].kicker} AS ${short(progress.char)}`, () => {
      state.char = progress.char;
      state.palette = progress.palette ?? ownPalette(progress.char);
      state.chapter = progress.chapter;
      beginJourney();
    }, true, 'story-continue'));
    buttons.push(button('NEW JOURNEY', choicePage, false, 'story-new'));
  } else {
    buttons.push(button('BEGIN THE JOURNEY', choicePage, true, 'story-begin'));
  }
  buttons.push(button('MAIN MENU', leaveStory, false, 'story-main-menu'));
  const stored = store.progress;
  const count = LOCKABLE.filter((c) => !isLocked(c)).length;
  showPage('title', {
    kicker: 'STORY MODE',
    heading: 'THE GOLDEN CHAIN',
    body: [
      el('div', 'story-sub', 'SIX BOUTS · FROM THE AEGEAN TO THE PYRAMIDS'),
      el('p', 'story-paragraph', INTRODUCTION),
      chain(stored ? stored.char : THALES, stored ? stored.chapter : 0),
    ],
    buttons,
    footer: [el('div', 'story-unlocked', `UNLOCKED ${count} / 4 HIDDEN PHILOSOPHERS`)],
  });
}

function choicePage(): void {
  const start = shell.selection[0]?.char ?? THALES;
  state.pickIdx = isLocked(start) ? THALES : start;
  const grid = el('div', 'story-grid');
  grid.style.setProperty('--columns', String(GRID_COLUMNS));
  for (const f of fighters()) {
    const locked = isLocked(f.index);
    const tile = el('button', 'story-tile');
    tile.type = 'button';
    tile.dataset.char = String(f.index);
    tile.classList.toggle('locked-fighter', locked);
    tile.append(image(portrait(f.index), 'story-tile-portrait'), el('span', 'story-tile-name', locked ? 'LOCKED' : f.short));
    tile.addEventListener('click', () => {
      if (!shell.ready || !state.open) return;
      if (isLocked(f.index)) {
        toast(lockedMessage(f.index), 2.6);
        return;
      }
      highlight(f.index);
    });
    grid.append(tile);
  }
  showPage('choice', {
    kicker: 'STORY MODE',
    heading: 'CHOOSE YOUR PHILOSOPHER',
    body: [grid, el('div', 'story-hint', 'ARROWS / D-PAD CHOOSE · ENTER / A CONFIRM · ESC / B BACK')],
    buttons: [button('SET OUT', setOut, true, 'story-set-out'), button('BACK', titlePage, false, 'story-back')],
  });
  markHighlight();
}

function markHighlight(): void {
  document.querySelectorAll<HTMLElement>('#story .story-tile').forEach((tile) => {
    tile.classList.toggle('highlight', Number(tile.dataset.char) === state.pickIdx);
  });
}

function highlight(char: number): void {
  state.pickIdx = char;
  menuCue('select', char);
  markHighlight();
}

/** Moves the choice page's highlight by `delta`, over unlocked fighters, wrapping, at most one turn. */
function moveHighlight(delta: number): void {
  const count = fighters().length;
  let at = state.pickIdx;
  for (let n = 0; n < count; n++) {
    at = modulo(at + delta, count);
    if (!isLocked(at)) {
      highlight(at);
      return;
    }
  }
}

function setOut(): void {
  const char = state.pickIdx;
  if (isLocked(char) || !fighters()[char]) return;
  state.char = char;
  state.palette = ownPalette(char);
  state.chapter = 0;
  store.setProgress({ char, palette: state.palette, chapter: 0 });
  beginJourney();
}

/** The quotation the chapter page shows for this opponent. */
export function chapterQuote(ch: Chapter, opp: number): ChapterQuote {
  const own = dialogueTables()?.LINES[opp];
  if (opp === ch.opponents[0] || !own?.length) return ch.quote;
  return { text: own[0].text, source: own[0].source };
}

function chapterPage(): void {
  const ch = CH[state.chapter];
  const opp = opponentOf(state.chapter, state.char);
  const hidden = ch.boss === opp && isLocked(opp);
  const rival = el('div', 'story-rival');
  rival.append(
    image(portrait(opp), hidden ? 'story-rival-portrait hidden-boss' : 'story-rival-portrait'),
    el('div', 'story-rival-line', `${hidden ? 'A HIDDEN PHILOSOPHER' : 'YOUR RIVAL'} · ${fullName(opp)}`),
  );
  showPage('chapter', {
    kicker: `${ch.kicker} · ${ch.place}`,
    heading: ch.title,
    body: [rival, el('p', 'story-paragraph', ch.paragraph), quoteBlock(chapterQuote(ch, opp))],
    buttons: [button('FIGHT', startBout, true, 'story-fight'), button('LEAVE THE STORY', leaveStory, false, 'story-leave')],
  });
}

function winPage(): void {
  const k = state.chapter;
  const ch = CH[k];
  const opp = opponentOf(k, state.char);
  const newly = ch.boss >= 0 ? unlock(ch.boss) : false;
  if (ch.final) {
    const thothNew = LOCKABLE.map((c) => unlock(c))[LOCKABLE.indexOf(THOTH)] || (newly && ch.boss === THOTH);
    store.setProgress(null);
    const body: HTMLElement[] = [el('p', 'story-paragraph', closingParagraph(fullName(state.char)))];
    if (thothNew) body.push(el('div', 'story-joins', 'THOTH JOINS THE ROSTER'));
    body.push(el('div', 'story-unlock-line', 'All four hidden philosophers are now unlocked for every mode.'));
    showPage('final', {
      kicker: 'THE JOURNEY IS COMPLETE',
      heading: 'THE GOLDEN CHAIN',
      body,
      buttons: [button('MAIN MENU', leaveStory, true, 'story-main-menu'), button('STORY MODE', titlePage, false, 'story-mode')],
    });
    return;
  }
  store.setProgress({ char: state.char, palette: state.palette, chapter: k + 1 });
  const body: HTMLElement[] = [];
  if (newly) {
    const box = el('div', 'story-unlock');
    box.append(
      image(portrait(opp), 'story-rival-portrait'),
      el('div', 'story-joins', `${short(opp)} JOINS THE ROSTER`),
      el('div', 'story-unlock-line', `${fullName(opp)} can now be chosen in every mode.`),
    );
    body.push(box);
    const announcer = theAnnouncer();
    if (announcer?.enabled) announcer.play(FIGHTER_CLIPS[opp]);
  } else {
    body.push(el('p', 'story-paragraph', 'The chain holds. The road goes on.'));
  }
  body.push(chain(state.char, k + 1));
  showPage('win', {
    kicker: `${ch.kicker} · VICTORY`,
    heading: `${short(state.char)} PREVAILS`,
    body,
    buttons: [
      button(`CONTINUE · ${CH[k + 1].kicker}`, () => {
        state.chapter = k + 1;
        chapterPage();
      }, true, 'story-next'),
      button('LEAVE THE STORY', leaveStory, false, 'story-leave'),
    ],
  });
}

function lossPage(): void {
  const ch = CH[state.chapter];
  const opp = opponentOf(state.chapter, state.char);
  showPage('loss', {
    kicker: `${ch.kicker} · DEFEAT`,
    heading: 'THE ARGUMENT IS LOST',
    body: [el('p', 'story-paragraph', `${short(opp)} has the better of you, this time. The chain can be taken up again.`)],
    buttons: [button('TRY AGAIN', chapterPage, true, 'story-retry'), button('LEAVE THE STORY', leaveStory, false, 'story-leave')],
  });
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and the journey

function showLayer(show: boolean): void {
  const layer = $('story');
  if (layer) layer.hidden = !show;
  if (show) document.body.dataset.screen = 'story';
}

/** Shows the story's title page. */
export function openStory(): void {
  if (!shell.ready) return;
  state.open = true;
  showLayer(true);
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  titlePage();
  const announcer = theAnnouncer();
  if (announcer?.enabled) announcer.play('story');
}

function closePages(): void {
  state.open = false;
  state.page = null;
  state.items = [];
  showLayer(false);
}

function beginJourney(): void {
  if (!state.active) {
    state.prev = {
      stage: settings.stage,
      difficulty: settings.difficulty,
      selection: shell.selection.map((s) => ({ ...s })),
    };
  }
  state.active = true;
  chapterPage();
}

function endJourney(): void {
  if (!state.active) return;
  state.active = false;
  state.inMatch = false;
  const prev = state.prev;
  state.prev = null;
  if (prev) {
    settings.stage = prev.stage;
    settings.difficulty = prev.difficulty;
    shell.selection = prev.selection.map((s) => ({ ...s }));
  }
  persist();
  syncStageUI();
}

/** "MAIN MENU" and "LEAVE THE STORY": the journey ends and the title menu returns. */
function leaveStory(): void {
  endJourney();
  closePages();
  goMenu();
}

/** The start step of a bout: the allowance covers only the match start itself. */
function boutStartStep(): void {
  state.allow = true;
  try {
    startMatch('cpu');
  } finally {
    state.allow = false;
  }
  if (shell.game) shell.game.record.difficulty = settings.difficulty;
}

function prepareBout(): void {
  const k = state.chapter;
  const opp = opponentOf(k, state.char);
  const p1: SelectionEntry & { garment?: unknown } = { char: state.char, palette: state.palette };
  const remembered = state.prev?.selection[0] as (SelectionEntry & { garment?: unknown }) | undefined;
  if (remembered && remembered.char === state.char && remembered.garment !== undefined) p1.garment = remembered.garment;
  let p2Palette = ownPalette(opp);
  if (opp === state.char && p2Palette === state.palette) p2Palette = (p2Palette + 1) % Math.max(1, paletteCount());
  shell.selection = [p1, { char: opp, palette: p2Palette }];
  const garments = (window as unknown as { ZORV_GARMENTS?: { set(slot: number, id: unknown): void } }).ZORV_GARMENTS;
  if (garments && p1.garment !== undefined) {
    try {
      garments.set(0, p1.garment);
    } catch (error) {
      console.warn('Garment for the story bout not applied', error);
    }
  }
  settings.stage = CH[k].stage;
  const base = state.prev ? state.prev.difficulty : 1;
  settings.difficulty = Math.min(2, base + (k >= 2 ? 1 : 0));
}

/** "FIGHT": the chapter's bout, through the loading card unless a driver is testing. */
function startBout(): void {
  if (!state.active) return;
  prepareBout();
  closePages();
  state.inMatch = true;
  const testing = !!window.ZORV?.testing;
  if (!testing && window.ZORV_LOADQ) runLoadingCard(settings.stage, boutStartStep);
  else boutStartStep();
}

/** A rematch from the pause menu during a bout: the same chapter bout again. */
export function storyRematch(): boolean {
  if (!state.active || !state.inMatch) return false;
  prepareBout();
  boutStartStep();
  return true;
}

/** The match result while a bout is fought: the story shows its own result page. */
function takeResult(_winner: number): boolean {
  if (!state.active || !state.inMatch || !shell.game) return false;
  const fs = shell.game.record.fighters as { rounds: number }[];
  const won = Number(fs[0].rounds) > Number(fs[1].rounds);
  state.inMatch = false;
  shell.game.record.paused = true;
  // The fight's HUD and play layout give way to the page.
  const hud = $('hud');
  if (hud) hud.hidden = true;
  document.body.classList.remove('playing');
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  state.open = true;
  showLayer(true);
  if (won) winPage();
  else lossPage();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Unlocks

function refreshLocks(): void {
  syncSelection();
  refreshShowcase();
}

/** Unlocks a lockable fighter (roster index or text id); true when newly unlocked. */
export function unlock(id: number | string): boolean {
  const char = typeof id === 'string' ? LOCKABLE_IDS[id] ?? Number.NaN : Number(id);
  if (!store.unlock(char)) return false;
  refreshLocks();
  return true;
}

function unlockAll(): void {
  for (const c of LOCKABLE) store.unlock(c);
  refreshLocks();
}

function reset(): void {
  store.clearUnlocks();
  store.setProgress(null);
  refreshLocks();
}

// ---------------------------------------------------------------------------------------------
// Input: menu actions through the router, keys read directly

function go(): void {
  if (state.page === 'choice' && document.activeElement instanceof HTMLElement
    && document.activeElement.classList.contains('story-tile')) {
    state.items[0]?.click();
    return;
  }
  const focused = state.items.find((b) => b === document.activeElement) ?? state.items[state.focus] ?? state.items[0];
  focused?.click();
}

function back(): void {
  switch (state.page) {
    case 'title': leaveStory(); break;
    case 'choice':
    case 'chapter': titlePage(); break;
    default: break;  // the result pages wait for a choice
  }
}

function direction(dir: 'left' | 'right' | 'up' | 'down'): void {
  if (state.page === 'choice') {
    moveHighlight({ left: -1, right: 1, up: -GRID_COLUMNS, down: GRID_COLUMNS }[dir]);
    return;
  }
  const n = state.items.length;
  if (!n) return;
  const current = state.items.indexOf(document.activeElement as HTMLButtonElement);
  const from = current >= 0 ? current : state.focus;
  state.focus = modulo(from + (dir === 'up' || dir === 'left' ? -1 : 1), n);
  focusButton(state.items[state.focus]);
}

const pagesTakeInput = () => state.open && !shell.modal;

/** The router's story stage: while the pages are up every menu action ends here. */
export function storyTakes(action: MenuAction): boolean {
  if (!pagesTakeInput()) return false;
  if (action === 'confirm' || action === 'start') go();
  else if (action === 'back') back();
  else if (action === 'left' || action === 'right' || action === 'up' || action === 'down') direction(action);
  return true;
}

function onKeyDown(e: KeyboardEvent): void {
  if (!pagesTakeInput() || e.ctrlKey || e.metaKey || e.altKey) return;
  const dir = KEY_DIRECTIONS[e.code];
  const isGo = GO_KEYS.has(e.code);
  const isBack = BACK_KEYS.has(e.code);
  if (!dir && !isGo && !isBack) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  if ((isGo || isBack) && e.repeat) return;
  if (dir) direction(dir);
  else if (isGo) go();
  else back();
}

// ---------------------------------------------------------------------------------------------
// Automation

export interface StoryAutomation {
  readonly CH: typeof CH;
  readonly state: StoryState;
  isLocked(char: number): boolean;
  unlock(id: number | string): boolean;
  unlockAll(): void;
  reset(): void;
  open(): void;
  /** Reads the stored unlocks and progress again, as at boot. */
  load(): void;
  /** The unlocked fighters in unlock order, and the journey the store holds. */
  readonly stored: { unlocks: number[]; progress: unknown };
}

declare global {
  interface Window {
    ZORV_STORY?: StoryAutomation;
  }
}

let installed = false;

/**
 * Reads the saved values, hooks the story into the match start, the result and the title
 * menu, and publishes window.ZORV_STORY (before the selection is first refreshed, so that the
 * locks hold from the first menu).
 */
export function installStory(): void {
  if (installed) return;
  installed = true;
  store.load();
  window.addEventListener('keydown', onKeyDown, true);
  setResultInterceptor(takeResult);
  onGoMenu(() => {
    endJourney();
    if (state.open) closePages();
  });
  // While a journey lends its arena and difficulty to the bouts, the player's own are stored.
  setStoredSettingsForm((live) => (state.active && state.prev
    ? { ...live, stage: state.prev.stage, difficulty: state.prev.difficulty }
    : live));
  window.ZORV_STORY = {
    CH,
    state,
    isLocked,
    unlock,
    unlockAll,
    reset,
    open: openStory,
    load: () => {
      store.load();
      refreshLocks();
    },
    get stored() {
      return { unlocks: store.unlocks.slice(), progress: store.progress ? { ...store.progress } : null };
    },
  };
}
