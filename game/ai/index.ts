// The frame-data feature on the page: the training card and panel line, the hitbox switch, the
// table warm-up and the automation objects window.ZORV_FRAMEDATA and window.ZORV_CPU.
import { setFrameDataCardRefresh, setMeasuredLine } from '../shell/hud/training_panel';
import { onMatchStarted } from '../shell/screens/match_start';
import { bindCpu } from './cpu';
import { forgetFrameCard, measuredLine, refreshFrameCard } from './frame_card';
import {
  bestPunisher, frameTable, keyOf, measure, simOnce, startWarmUp, type FrameEntry, type SandboxResult,
} from './frame_data';
import { bindHitboxes, boxesOn, lastOverlay, setBoxes, type OverlayPiece } from './hitboxes';

declare global {
  interface Window {
    ZORV_FRAMEDATA?: {
      frameTable(char: number): FrameEntry[];
      measure(char: number, key: string, block: boolean): SandboxResult | null;
      simOnce(char: number, key: string, block: boolean, distance: number): SandboxResult | null;
      keyOf(attack: { key: string; label: string }): string | null;
      bestPunisher(char: number, adv: number): FrameEntry | null;
      setBoxes(on: boolean): void;
      readonly boxes: boolean;
      readonly overlay: OverlayPiece[];
    };
  }
}

export function bindFrameData(): void {
  setMeasuredLine(() => measuredLine());
  setFrameDataCardRefresh(refreshFrameCard);
  onMatchStarted(forgetFrameCard);
  bindHitboxes();
  startWarmUp();
  bindCpu();
  window.ZORV_FRAMEDATA = {
    frameTable,
    measure,
    simOnce,
    keyOf,
    bestPunisher,
    setBoxes,
    get boxes() { return boxesOn(); },
    get overlay() { return lastOverlay(); },
  };
}
