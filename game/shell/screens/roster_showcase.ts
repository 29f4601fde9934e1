// The title menu's roster showcase: one fighter at a time with his portrait, lines and glow,
// a random one first, then the next every 6.5 s, the text fading out and back for each change.
import { shell } from '../state';
import { fighters, isStoryLocked } from './roster_content';

const SHOWCASE_REFRESH_MS = 250;
const SHOWCASE_CYCLE_MS = 6500;
/** The text's fade-out before the next fighter's lines replace it. */
const SHOWCASE_SWAP_MS = 420;

const state = {
  index: -1,
  shownAt: 0,
  /** Which of the two portrait images holds the current fighter. */
  front: 0,
  swapTimer: 0 as ReturnType<typeof setTimeout> | 0,
};

const $ = (id: string) => document.getElementById(id);

function setText(id: string, text: string): void {
  const el = $(id);
  if (el) el.textContent = text;
}

function apply(index: number): void {
  const f = fighters()[index];
  const portraits = shell.assets?.portraits ?? [];
  if (!f) return;
  state.index = index;
  const locked = isStoryLocked(index);
  setText('showcase-name', locked ? '???' : f.short);
  setText('showcase-epithet', locked ? 'A HIDDEN PHILOSOPHER' : `${f.epithet} · ${f.origin}`);
  setText('showcase-quote', locked ? '' : `“${f.quote}”`);
  setText('showcase-style', locked ? 'Unlock in Story Mode' : f.style);
  const showcase = $('roster-showcase');
  if (showcase) {
    showcase.style.setProperty('--glow', f.glow);
    showcase.classList.toggle('hidden-fighter', locked);
  }
  // The new portrait goes into the image at the back, which then fades in over the other.
  const images = document.querySelectorAll<HTMLImageElement>('#roster-showcase .showcase-portrait');
  if (images.length === 2) {
    state.front = 1 - state.front;
    images[state.front].src = portraits[index] ?? '';
    images[state.front].classList.add('on');
    images[1 - state.front].classList.remove('on');
  }
  const dots = $('showcase-dots');
  if (dots) {
    if (dots.childElementCount !== fighters().length) {
      dots.replaceChildren(...fighters().map(() => document.createElement('span')));
    }
    Array.from(dots.children).forEach((dot, i) => dot.classList.toggle('on', i === index));
  }
  $('showcase-text')?.classList.remove('swap');
}

function tick(): void {
  const home = $('home');
  const count = fighters().length;
  if (!home || home.hidden || !count || !shell.assets?.portraits.length) return;
  const now = performance.now();
  if (state.index < 0) {
    state.shownAt = now;
    apply(Math.floor(Math.random() * count));
    return;
  }
  if (state.swapTimer || now - state.shownAt < SHOWCASE_CYCLE_MS) return;
  state.shownAt = now;
  const next = (state.index + 1) % count;
  $('showcase-text')?.classList.add('swap');
  state.swapTimer = setTimeout(() => {
    state.swapTimer = 0;
    apply(next);
  }, SHOWCASE_SWAP_MS);
}

/** Shows the current fighter again (the unlocked set changed). */
export function refreshShowcase(): void {
  if (state.index >= 0 && !state.swapTimer) apply(state.index);
}

/** Fills the showcase at once when the title menu opens, instead of on the next refresh. */
export function showcaseNow(): void {
  tick();
}

/** Starts the refresh timer; it runs for the life of the page. */
export function startShowcase(): void {
  setInterval(tick, SHOWCASE_REFRESH_MS);
  tick();
}
