// Wires the K.O. replay and photo mode into the page once the game exists: the camera they
// hand the director, the step watcher that delivers replayed events and cues, the devices of
// photo mode and `window.ZORV_REPLAY`.
import { replaceCamera } from '../render/director';
import { standAside } from '../render/motion';
import { shell } from '../shell/state';
import { enterPhoto, exitPhoto, installPhotoMode, photoCamera, photoRecord } from './photo_mode';
import { onReplayEvent, onReplayShowing, publishReplayAutomation, replayAfterStep, replayCamera, suspendReplay } from './replay';

export { suspendReplay };

export function installReplay(): void {
  installPhotoMode();
  // Photo mode frames any moment, a replayed one too; otherwise the replay's own camera.
  replaceCamera(() => photoCamera() ?? replayCamera());
  // A recorded frame is drawn as recorded: no in-between shift over it. Its sparks come back.
  onReplayShowing(standAside);
  onReplayEvent((e) => shell.effects?.event(e));
  shell.game?.stepWatchers.push(replayAfterStep);
  publishReplayAutomation({ enter: enterPhoto, exit: exitPhoto, record: photoRecord });
  replayAfterStep();
}
