// Up and down on a stick or keys mean more than one thing: hold down to crouch, double-tap
// down and hold to circle toward the camera; tap up for a short sidestep away from the
// camera, double-tap up and hold to keep circling; hold up to jump. Times in milliseconds.

/** A second press this soon after the previous release is a double tap. */
export const DOUBLE_TAP_MS = 230;
/** ... and a down double tap must also start this soon after the previous down press. */
export const DOWN_DOUBLE_TAP_SPAN_MS = 2.2 * DOUBLE_TAP_MS;
/** Holding up this long is a jump. */
export const JUMP_HOLD_MS = 120;
/** A shorter up tap gives a sidestep of this length. */
export const TAP_STEP_MS = 170;

export interface VerticalState {
  dn: boolean;
  dnAt: number;
  dnUp: number;
  dnSide: boolean;
  up: boolean;
  upAt: number;
  upRel: number;
  upSide: boolean;
  jumped: boolean;
  /** End time of a tap sidestep, 0 when none. */
  burst: number;
}

export function newVerticalState(): VerticalState {
  return {
    dn: false, dnAt: -Infinity, dnUp: -Infinity, dnSide: false,
    up: false, upAt: -Infinity, upRel: -Infinity, upSide: false, jumped: false, burst: 0,
  };
}

export interface VerticalRecord {
  y: number;
  z: number;
  jump: boolean;
  guard: boolean;
}

/**
 * Turns the record's raw vertical direction (z < -0.5 up, z > 0.5 down) into crouch, sidestep
 * or jump, at time `t`. A record with guard, an explicit crouch (y < 0) or a running touch
 * depth step carries no vertical direction; with guard or the touch step it stays as it came.
 */
export function applyVerticalRules(s: VerticalState, rec: VerticalRecord, t: number, touchDepthStep = false): void {
  const v = rec.guard || rec.y < 0 || touchDepthStep ? 0 : rec.z < -0.5 ? 1 : rec.z > 0.5 ? -1 : 0;
  let z = 0;
  let y = rec.y < 0 ? -1 : rec.y;
  let jump = rec.jump;

  if (v === -1) {
    if (!s.dn) {
      s.dnSide = t - s.dnUp < DOUBLE_TAP_MS && t - s.dnAt < DOWN_DOUBLE_TAP_SPAN_MS;
      s.dnAt = t;
      s.dn = true;
    }
    if (s.dnSide) z = 1;
    else y = -1;
  } else if (s.dn) {
    s.dn = false;
    s.dnUp = t;
  }

  if (v === 1) {
    if (!s.up) {
      s.up = true;
      s.upAt = t;
      s.upSide = t - s.upRel < DOUBLE_TAP_MS;
      s.jumped = false;
    }
    if (s.upSide) {
      z = -1;
    } else if (t - s.upAt >= JUMP_HOLD_MS) {
      jump = true;
      s.jumped = true;
    }
  } else if (s.up) {
    s.up = false;
    s.upRel = t;
    if (!s.upSide && !s.jumped) s.burst = t + TAP_STEP_MS;
  }

  if (v === 0 && s.burst) {
    if (t < s.burst) z = -1;
    else s.burst = 0;
  }

  if (rec.guard || touchDepthStep) return;
  rec.z = z;
  rec.y = y;
  rec.jump = jump;
}
