// The display-driven loop: clamped frame time, fixed 1/60 s simulation steps from an
// accumulator (at most six per frame), then drawing.
import type { MusicScene } from '../audio/sound';
import { NEUTRAL } from './game';
import { shell } from './state';
import { renderScene } from './render_scene';
import { drawGuard } from './draw_guard';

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

/** Health below which the music turns urgent. */
export const DANGER_HEALTH = 250;

let previous = -1;
let accumulator = 0;

/** How fast the simulation runs this frame relative to real time. */
export function stepRateFactor(phase: string, phaseFrame: number): number {
  let factor = phase === 'ending' && phaseFrame < 48 ? KO_SLOW_MOTION : 1;
  if (typeof window.__zorvTimeScale === 'function') factor *= window.__zorvTimeScale();
  return factor;
}

/** The music for what is on screen. */
export function musicScene(phase: string, paused: boolean, screen: string): MusicScene {
  if (phase === 'menu') return screen === 'select' ? 'select' : 'menu';
  if (paused || phase === 'match') return 'pause';
  if (phase === 'fight') return 'fight';
  if (phase === 'intro') return 'intro';
  return 'result';
}

function handMusicScene(): void {
  const sound = shell.sound;
  if (!sound) return;
  const g = shell.game?.record;
  if (!g) {
    sound.setScene(musicScene('menu', false, shell.screen), false);
    return;
  }
  const fighters = g.fighters as { hp: number }[];
  const danger = fighters.some((f) => f.hp < DANGER_HEALTH);
  sound.setScene(musicScene(g.phase as string, !!g.paused, shell.screen), danger);
}

function labelAudioButton(): void {
  const button = document.getElementById('audio-enable');
  const sound = shell.sound;
  if (!button || !sound) return;
  const label = sound.muted ? 'AUDIO OFF' : sound.state === 'running' ? 'AUDIO ON' : 'ENABLE AUDIO';
  if (button.textContent !== label) button.textContent = label;
}

function frame(now: number, automation: Automation): void {
  if (automation.testing) {
    // A driver steps and draws by itself; the clock stays current for when it lets go.
    previous = now;
  } else {
    refresh(now);
  }
  requestAnimationFrame((t) => frame(t, automation));
}

/**
 * One refresh of the display at time `now` (ms): the steps that are due, the music's scene and
 * the drawing. The display's callback runs it; a driver may run it with refresh times of its own.
 */
export function refresh(now: number): void {
  let dt = previous < 0 ? 0 : (now - previous) / 1000;
  dt = Math.min(MAX_DT, Math.max(0, dt));
  previous = now;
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

  handMusicScene();
  labelAudioButton();
  drawGuard.before();
  renderScene(dt);
  drawGuard.after();
  shell.frameCounter++;
}

export function startFrameLoop(automation: Automation): void {
  requestAnimationFrame((t) => frame(t, automation));
}
