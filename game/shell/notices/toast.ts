// The toast: one short line for refused actions and device news. A new toast replaces the old
// one at once; the frame loop fades it once `toastUntil` has passed.
import { shell } from '../state';

export function toast(text: string, duration = 2.5): void {
  shell.toastText = text;
  shell.toastUntil = shell.globalTime + duration;
  const line = document.getElementById('toast');
  if (!line) return;
  line.textContent = text;
  line.classList.add('show');
}
