// The round banner: big centred cards shown one at a time from a short queue. Only the cards
// that frame a round (round calls, FIGHT, K.O., DRAW, a winner's name) are let through, so
// callers may announce freely without flooding the screen.
import { rosterInfo } from '../roster_info';
import { shell } from '../state';

export interface BannerCard {
  small: string;
  big: string;
  foot: string;
  /** Seconds on screen. */
  duration: number;
}

const MAX_WAITING = 4;
const MIN_SECONDS = 0.32;
const DEFAULT_SECONDS = 0.75;
/** Extra time before the frame loop's fade takes over from the card's own timer. */
const FADE_MARGIN = 0.28;
const GAP_MS = 125;
/** Big texts longer than this get the smaller type so they fit one line. */
const LONG_TEXT = 16;
/** Phase frame of a round-one introduction at which the round call may show over dialogue. */
const DIALOGUE_RELEASE_FRAME = 240;

const waiting: BannerCard[] = [];
let current: BannerCard | null = null;
let busy = false;
let timer: ReturnType<typeof setTimeout> | null = null;
let held: BannerCard | null = null;
/** The last cards shown, oldest first, for automation drivers. */
const history: BannerCard[] = [];
const HISTORY_LIMIT = 64;

/** Whether this match opens with pre-fight dialogue; the dialogue feature answers it. */
let matchHasDialogue: () => boolean = () => false;

export function setDialogueCheck(check: () => boolean): void {
  matchHasDialogue = check;
}

function phase(): string {
  return String(shell.game?.record.phase ?? 'menu');
}

/** Round-framing texts only; a fighter's name only outside the fight itself. */
export function bannerAllowed(big: string): boolean {
  const text = big.toUpperCase();
  if (/^ROUND\b/.test(text) || text === 'FIGHT' || text === 'K.O.' || text === 'DRAW') return true;
  if (phase() === 'fight') return false;
  return rosterInfo().some((r) => r.name === text || r.short === text);
}

function introHoldsRoundCall(big: string): boolean {
  const g = shell.game?.record;
  if (!g || g.phase !== 'intro' || g.round !== 1 || !matchHasDialogue()) return false;
  return /^ROUND/i.test(big) && (g.phaseFrame as number) < DIALOGUE_RELEASE_FRAME;
}

function clearTimer(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

function element(): HTMLElement | null {
  return document.getElementById('banner');
}

function display(card: BannerCard): void {
  const el = element();
  if (!el) return;
  const [small, strong, em] = [el.querySelector('small'), el.querySelector('strong'), el.querySelector('em')];
  if (small) small.textContent = card.small;
  if (em) em.textContent = card.foot;
  if (strong) {
    strong.textContent = card.big;
    strong.style.fontSize = card.big.length > LONG_TEXT ? 'clamp(28px, 4.4vw, 62px)' : '';
  }
  // Restart the entrance even when the previous card used the same class a moment ago.
  el.classList.remove('pro-show');
  void el.offsetWidth;
  el.classList.add('show', 'pro-show');
}

function hideCard(): void {
  element()?.classList.remove('show', 'pro-show');
  current = null;
}

function showNext(): void {
  clearTimer();
  const card = waiting.shift();
  if (!card) {
    busy = false;
    return;
  }
  busy = true;
  current = card;
  history.push(card);
  if (history.length > HISTORY_LIMIT) history.shift();
  display(card);
  shell.bannerUntil = shell.globalTime + card.duration + FADE_MARGIN;
  timer = setTimeout(() => {
    hideCard();
    timer = setTimeout(showNext, GAP_MS);
  }, card.duration * 1000);
}

function enqueue(card: BannerCard): void {
  waiting.push(card);
  if (waiting.length > MAX_WAITING) waiting.splice(0, waiting.length - MAX_WAITING);
  if (!busy) showNext();
}

export function banner(small: string, big: string, foot = '', duration?: number): void {
  const card: BannerCard = {
    small: small ?? '',
    big: big ?? '',
    foot: foot ?? '',
    duration: Math.max(MIN_SECONDS, duration !== undefined && Number.isFinite(duration) ? duration : DEFAULT_SECONDS),
  };
  if (introHoldsRoundCall(card.big)) {
    held = card;
    return;
  }
  if (!card.big || !bannerAllowed(card.big)) return;
  enqueue(card);
}

/** Once per drawn frame: a held round call shows when the dialogue is done, or goes with the intro. */
export function releaseHeldBanner(): void {
  if (!held) return;
  const g = shell.game?.record;
  if (!g || g.phase !== 'intro') {
    held = null;
    return;
  }
  if ((g.phaseFrame as number) >= DIALOGUE_RELEASE_FRAME) {
    const card = held;
    held = null;
    if (bannerAllowed(card.big)) enqueue(card);
  }
}

/** Empties the queue and hides the card at once (new round, round result, menus). */
export function hideBanner(): void {
  clearTimer();
  waiting.length = 0;
  held = null;
  busy = false;
  hideCard();
  shell.bannerUntil = 0;
}

export interface BannerAutomation {
  readonly current: BannerCard | null;
  readonly waiting: BannerCard[];
  /** The last 64 cards shown, oldest first. */
  readonly history: BannerCard[];
  show(small: string, big: string, foot?: string, duration?: number): void;
  hide(): void;
}

declare global {
  interface Window {
    ZORV_BANNER?: BannerAutomation;
  }
}

/** `window.ZORV_BANNER`: what is showing and waiting, and the banner operations for drivers. */
export function publishBannerAutomation(): void {
  window.ZORV_BANNER = {
    get current() { return current ? { ...current } : null; },
    get waiting() { return waiting.map((c) => ({ ...c })); },
    get history() { return history.map((c) => ({ ...c })); },
    show: banner,
    hide: hideBanner,
  };
}
