// The stage the next match is fought in: choosing it, repairing a stored choice that names no
// stage, and keeping every label that shows it current.
import { isStageId, stageIds } from '../stages/arena';
import { persist, settings } from './settings';
import { shell } from './state';
import { menuCue } from './screens/cues';

const labelRefreshers: ((stage: string) => void)[] = [];

/** Registers a label that shows the chosen stage (title menu line, settings picker, ...). */
export function addStageLabel(refresh: (stage: string) => void): void {
  labelRefreshers.push(refresh);
}

/** Replaces an unknown `settings.stage` with the first stage, then refreshes the stage labels. */
export function syncStageUI(): void {
  if (!isStageId(settings.stage)) {
    const first = stageIds()[0];
    if (first) settings.stage = first;
  }
  for (const refresh of labelRefreshers) refresh(settings.stage);
}

/** Ignores unknown ids; otherwise stores the choice. */
export function chooseStage(id: string): void {
  if (!shell.ready || !isStageId(id)) return;
  settings.stage = id;
  persist();
  syncStageUI();
  menuCue('select', 3);
}
