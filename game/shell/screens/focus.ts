// Keyboard and controller focus on menu buttons: the `navfocus` class marks the button a
// device moved to, so styles can light it without lighting every mouse-focused button.
import { setModalFocus } from '../modals';

/** Moves the device focus to `element`. */
export function focusButton(element: HTMLElement): void {
  for (const other of document.querySelectorAll('.navfocus')) other.classList.remove('navfocus');
  element.classList.add('navfocus');
  element.focus({ preventScroll: true });
  // A long modal may hold the button below its fold.
  if (element.closest('#modal-overlay')) element.scrollIntoView({ block: 'nearest' });
}

/** Whether the element takes part in layout and can be seen. */
export function isShown(element: HTMLElement): boolean {
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type Direction = 'up' | 'down' | 'left' | 'right';

const UNIT: Record<Direction, [number, number]> = {
  up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0],
};

/** Candidates barely ahead (within this many pixels) do not count as lying in the direction. */
export const MIN_ALONG = 6;
/** How much sideways distance costs against distance along the direction. */
export const CROSS_WEIGHT = 2.3;

/**
 * The candidate to move to from `from` in `direction`: the one whose centre scores lowest on
 * along + 2.3 × cross, among those at least 6 px ahead; the first wins a tie. −1 when none.
 */
export function nearestInDirection(from: Box, candidates: readonly Box[], direction: Direction): number {
  const [ux, uy] = UNIT[direction];
  const cx = from.left + from.width / 2;
  const cy = from.top + from.height / 2;
  let best = -1;
  let bestScore = Infinity;
  candidates.forEach((box, i) => {
    if (box === from) return;
    const dx = box.left + box.width / 2 - cx;
    const dy = box.top + box.height / 2 - cy;
    const along = dx * ux + dy * uy;
    if (along < MIN_ALONG) return;
    const cross = Math.abs(dx * uy - dy * ux);
    const score = along + CROSS_WEIGHT * cross;
    if (score < bestScore) {
      best = i;
      bestScore = score;
    }
  });
  return best;
}

/** The modal stack focuses through the same helper. */
export function useMenuFocusInModals(): void {
  setModalFocus(focusButton);
}
