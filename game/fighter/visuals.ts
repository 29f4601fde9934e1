// The fighters on screen: the engine poses both from the displayed game's records and adds
// them to the renderer's per-frame list.
import type { Vec3 } from '../shell/engine_module';
import { pageRenderer } from '../render/renderer';
import { shell } from '../shell/state';

export interface FighterAutomation {
  /** World-space [start, end] of the 17 segments last drawn for a slot, or null. */
  joints(slot: number): [Vec3, Vec3][] | null;
  /** Points the renderer's camera (until the fight cameras exist this is how drivers frame a shot). */
  look(eye: Vec3, at: Vec3): void;
}

declare global {
  interface Window {
    ZORV_FIGHTERS?: FighterAutomation;
  }
}

function publish(): void {
  const engine = shell.engine;
  if (!engine || window.ZORV_FIGHTERS) return;
  window.ZORV_FIGHTERS = {
    joints: (slot) => engine.fightersJoints(slot),
    look(eye, at) {
      const r = pageRenderer();
      if (!r) return;
      r.eye = [eye[0], eye[1], eye[2]];
      r.at = [at[0], at[1], at[2]];
    },
  };
}

/** Once per drawn frame, in the scene's dynamic-objects step. */
export function drawFighters(_dt: number): void {
  publish();
  // The select screens (and the arena select above them) show the chosen pair; the title menu none.
  shell.engine?.fightersDraw(shell.screen === 'select');
}
