// The fighters on screen: the engine poses both from the displayed game's records and adds
// them to the renderer's per-frame list.
import type { GroundBuilt, GroundPlan, Vec3 } from '../shell/engine_module';
import { lookAt } from '../render/director';
import { publishFaces } from './faces';
import { shell } from '../shell/state';

export interface FighterAutomation {
  /** World-space [start, end] of the 17 segments last drawn for a slot, or null. */
  joints(slot: number): [Vec3, Vec3][] | null;
  /** Points the renderer's camera by hand; the director keeps it until its shot changes. */
  look(eye: Vec3, at: Vec3): void;
  /**
   * Poses both fighters of the displayed game without drawing (for drivers that step the game
   * and draw only some frames: falls and get-ups advance with the pose clock).
   */
  pose(): void;
}

/** The keyed full-body rig, callable with plain arrays and records. */
export interface GroundAutomation {
  /** The animation names that have a plan. */
  readonly moves: readonly string[];
  /** Hermite spline through [frame, value] keys (numbers or [x, y, z]) at t. */
  spline(keys: [number, number | Vec3][], t: number): number | Vec3 | null;
  /** The plan of a move record ({anim, start, active, recovery, limb, multi}) for a lead. */
  plan(move: Record<string, unknown>, lead: number): GroundPlan | null;
  /** The windmill's hit frames for an active length and lead. */
  windmillHits(active: number, lead: number): number[];
  /** Builds a body description, turned by yaw about pivot, the head towards look. */
  build(body: Record<string, unknown>, yaw?: number, pivot?: Vec3, look?: Vec3): GroundBuilt;
  /** A plan's (or a key list's) body description at frame t. */
  track(plan: GroundPlan | [number, Record<string, unknown>][], t: number): Record<string, Vec3 | number>;
}

declare global {
  interface Window {
    ZORV_FIGHTERS?: FighterAutomation;
    ZORV_GROUND?: GroundAutomation;
  }
}

function publish(): void {
  const engine = shell.engine;
  if (!engine || window.ZORV_FIGHTERS) return;
  window.ZORV_FIGHTERS = {
    joints: (slot) => engine.fightersJoints(slot),
    look: lookAt,
    pose: () => engine.fightersDraw(false),
  };
  const ground: GroundAutomation = {
    moves: Object.freeze(engine.groundMoves()),
    spline: (keys, t) => engine.groundSpline(keys, t),
    plan: (move, lead) => engine.groundPlan(move, lead),
    windmillHits: (active, lead) => engine.groundWindmillHits(active, lead),
    build: (body, yaw = 0, pivot = [0, 0, 0], look = [-Math.sin(yaw), 0, Math.cos(yaw)]) =>
      engine.groundBuild(body, yaw, pivot, look),
    track: (plan, t) => engine.groundTrack(plan, t),
  };
  window.ZORV_GROUND = Object.freeze(ground);
  publishFaces(engine);
}

/** Once per drawn frame, in the scene's dynamic-objects step. */
export function drawFighters(_dt: number): void {
  publish();
  // The select screens (and the arena select above them) show the chosen pair; the title menu none.
  shell.engine?.fightersDraw(shell.screen === 'select');
}
