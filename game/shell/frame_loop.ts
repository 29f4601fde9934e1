// The display-driven loop: clamped frame time, fixed 1/60 s simulation steps from an
// accumulator (at most six per frame), then drawing.
import { NEUTRAL } from './game';
import { shell } from './state';
import { renderScene } from './render_scene';

export const STEP = 1 / 60;
export const MAX_DT = 0.1;
export const MAX_STEPS_PER_FRAME = 6;
/** Step-rate factor during the first frames of a knockout. */
export const KO_SLOW_MOTION = 0.36;

declare global {
  interface Window {
    __zorvTimeScale?: () => number;
  }
}

export interface Automation {
  testing: boolean;
}

let previous = -1;
let accumulator = 0;

/** How fast the simulation runs this frame relative to real time. */
export function stepRateFactor(phase: string, phaseFrame: number): number {
  let factor = phase === 'ending' && phaseFrame < 48 ? KO_SLOW_MOTION : 1;
  if (typeof window.__zorvTimeScale === 'function') factor *= window.__zorvTimeScale();
  return factor;
}

function frame(now: number, automation: Automation): void {
  let dt = previous < 0 ? 0 : (now - previous) / 1000;
  dt = Math.min(MAX_DT, Math.max(0, dt));
  previous = now;
  if (automation.testing) {
    requestAnimationFrame((t) => frame(t, automation));
    return;
  }
  shell.globalTime += dt;
  shell.fps += (1 / Math.max(dt, 0.001) - shell.fps) * 0.03;

  const input = shell.input;
  input?.poll(shell.globalTime);

  const game = shell.game;
  if (game) {
    const g = game.record;
    const phase = g.phase as string;
    if (phase !== 'menu' && phase !== 'match' && !g.paused) {
      accumulator += dt * stepRateFactor(phase, g.phaseFrame as number);
      let steps = 0;
      while (accumulator >= STEP && steps < MAX_STEPS_PER_FRAME) {
        const [p1, p2] = input ? input.tick() : [NEUTRAL(), NEUTRAL()];
        game.step(p1, p2);
        accumulator -= STEP;
        steps++;
      }
    } else {
      accumulator = 0;
      // No step runs, but the manager's edge state must stay current.
      input?.tick();
    }
  }

  renderScene(dt);
  shell.frameCounter++;
  requestAnimationFrame((t) => frame(t, automation));
}

export function startFrameLoop(automation: Automation): void {
  requestAnimationFrame((t) => frame(t, automation));
}
