// Wires the K.O. replay and photo mode into the page once the game exists: the camera they
// hand the director, the step watcher that delivers replayed events and cues, the devices of
// photo mode and `window.ZORV_REPLAY`.
import { replaceCamera } from '../render/director';
import { shell } from '../shell/state';
import { enterPhoto, exitPhoto, installPhotoMode, photoCamera, photoRecord } from './photo_mode';
import { publishReplayAutomation, replayAfterStep, replayCamera, suspendReplay } from './replay';

export { suspendReplay };

export function installReplay(): void {
  installPhotoMode();
  // Photo mode frames any moment, a replayed one too; otherwise the replay's own camera.
  replaceCamera(() => photoCamera() ?? replayCamera());
  shell.game?.stepWatchers.push(replayAfterStep);
  publishReplayAutomation({ enter: enterPhoto, exit: exitPhoto, record: photoRecord });
  replayAfterStep();
}
