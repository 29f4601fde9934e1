// The fighters on screen: the engine poses both from the displayed game's records and adds
// them to the renderer's per-frame list.
import type { Vec3 } from '../shell/engine_module';
import { lookAt } from '../render/director';
import { shell } from '../shell/state';

export interface FighterAutomation {
  /** World-space [start, end] of the 17 segments last drawn for a slot, or null. */
  joints(slot: number): [Vec3, Vec3][] | null;
  /** Points the renderer's camera by hand; the director keeps it until its shot changes. */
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
    look: lookAt,
  };
}

/** Once per drawn frame, in the scene's dynamic-objects step. */
export function drawFighters(_dt: number): void {
  publish();
  // The select screens (and the arena select above them) show the chosen pair; the title menu none.
  shell.engine?.fightersDraw(shell.screen === 'select');
}
