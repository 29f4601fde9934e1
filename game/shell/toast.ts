// Short notices for the player. Until the notice layer has its element the text goes to the
// console; the shell still keeps it and its end time so the layer can pick it up.
import { shell } from './state';

export function toast(text: string, duration = 2.5): void {
  shell.toastText = text;
  shell.toastUntil = shell.globalTime + duration;
  console.info(text);
}
