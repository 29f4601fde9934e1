// The portrait in each health area: the fighter's rendered head on a glow of his colour, set
// again only when the side's fighter changes.
import { fighterInfo } from '../roster_info';
import { shell } from '../state';

/** The fighter each side's portrait shows, or null when it must be drawn afresh. */
const shown: (number | null)[] = [null, null];

export function forgetPortraits(): void {
  shown[0] = shown[1] = null;
}

export function refreshPortrait(side: number, char: number, box: Element | null): void {
  if (!(box instanceof HTMLElement) || shown[side] === char) return;
  const image = shell.assets?.portraits[char];
  if (!image) return;
  shown[side] = char;
  box.style.setProperty('--glow', fighterInfo(char)?.glow ?? '#d6b777');
  let img = box.querySelector('img');
  if (!img) {
    img = document.createElement('img');
    img.alt = '';
    box.appendChild(img);
  }
  img.src = image;
}
