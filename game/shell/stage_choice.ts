// The stage the next match is fought in: choosing it, and repairing a stored choice that names
// no stage.
import { isStageId, stageIds } from '../stages/arena';
import { persist, settings } from './settings';
import { shell } from './state';

/** Replaces an unknown `settings.stage` with the first stage; the stage labels follow it. */
export function syncStageUI(): void {
  if (!isStageId(settings.stage)) {
    const first = stageIds()[0];
    if (first) settings.stage = first;
  }
}

/** Ignores unknown ids; otherwise stores the choice. */
export function chooseStage(id: string): void {
  if (!shell.ready || !isStageId(id)) return;
  settings.stage = id;
  persist();
  syncStageUI();
}
