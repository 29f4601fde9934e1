// In-between frames, the page side. The engine (game/render/motion.*) keeps the state; this
// wraps the live game's step with its snapshots, wraps the scene composer with the shift and
// the restore, and publishes window.ZORV_MOTION.
import { shell } from '../shell/state';
import { stepRateFactor } from '../shell/frame_loop';

export interface FighterDelta {
  stateTime: number;
  attackFrame: number;
  grappleFrame: number;
  landAge: number;
  dash: number;
  stepBurst: number;
  x: number;
  y: number;
  z: number;
  introGesture: number;
  introNeck: number;
  yaw: number;
  attackYaw: number;
}

/** How much the last step moved each drawn field (0 where the change is not carried). */
export interface MotionDelta {
  visualFrame: number;
  phaseFrame: number;
  viewYaw: number;
  fighters: FighterDelta[];
}

export interface MotionAutomation {
  /** The fraction of a step drawn last. */
  readonly alpha: number;
  /** The last step's delta. */
  readonly delta: MotionDelta | null;
  /** While on, frames are drawn from the record exactly as it stands. */
  standAside(on: boolean): void;
}

declare global {
  interface Window {
    ZORV_MOTION?: MotionAutomation;
  }
}

/**
 * Runs one step of the live game between the two snapshots the in-between frames are made
 * from. Private simulations (the frame-data measurement, probes that step the engine
 * directly) never come through here.
 */
export function stepLive(run: () => void): void {
  const engine = shell.engine;
  engine?.motionBeforeStep();
  run();
  engine?.motionAfterStep();
}

/** Forgets everything carried or held: a new round, an adopted state. */
export function resetMotion(): void {
  shell.engine?.motionReset();
}

/**
 * While on, frames are drawn from the record exactly as it stands (the K.O. replay sets it for
 * as long as it draws a recorded game).
 */
export function standAside(on: boolean): void {
  shell.engine?.motionStandAside(on);
}

/**
 * Draws one frame at its moment between two steps: shifts the displayed game, runs `compose`
 * and puts the simulation's values back, whatever `compose` does (a value that drawing itself
 * wrote into a shifted field stays).
 */
export function drawInBetween(dt: number, compose: (dt: number) => void): void {
  const engine = shell.engine;
  if (!engine) {
    compose(dt);
    return;
  }
  const g = shell.game?.record;
  const slow = g ? stepRateFactor(g.phase as string, g.phaseFrame as number) : 1;
  engine.motionShift(dt, slow);
  try {
    compose(dt);
  } finally {
    engine.motionRestore();
  }
}

window.ZORV_MOTION = Object.freeze({
  get alpha() { return shell.engine ? shell.engine.motionAlpha() : 0; },
  get delta() { return shell.engine ? shell.engine.motionDelta() : null; },
  standAside(on: boolean) { standAside(!!on); },
});
