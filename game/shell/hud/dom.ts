// Writes to the HUD's elements only when a value changes: the HUD refreshes every drawn frame
// and most of it stays the same from one frame to the next.
const elements = new Map<string, HTMLElement | null>();

export function byId(id: string): HTMLElement | null {
  let el = elements.get(id);
  if (el === undefined || (el && !el.isConnected)) {
    el = document.getElementById(id);
    elements.set(id, el);
  }
  return el;
}

export function setText(el: HTMLElement | null, text: string): void {
  if (el && el.textContent !== text) el.textContent = text;
}

export function setWidth(el: HTMLElement | null, percent: number): void {
  if (!el) return;
  const width = `${Math.round(Math.min(100, Math.max(0, percent)) * 100) / 100}%`;
  if (el.style.width !== width) el.style.width = width;
}

/** Restarts a one-shot animation class. */
export function replayClass(el: Element | null, name: string): void {
  if (!el) return;
  el.classList.remove(name);
  void (el as HTMLElement).offsetWidth;
  el.classList.add(name);
}
