// The page's effects object over the engine's effects core (game/stages/effects.*): sparks,
// dust, trails, the guard aura, signature and victory effects and the surface particles. The
// displayed game's events reach the core inside the step; replayed events come through
// `event`. `shake` and `flash` read and write the core's values; once per drawn frame
// `drawEffects` updates the core and draws its records after the fighters.
import type { EngineModule } from '../shell/engine_module';
import type { GameEvent } from '../shell/game';

/** One particle as the automation lists it. */
export interface EffectItem {
  x: number; y: number; z: number;
  vx: number; vy: number; vz: number;
  life: number; max: number; size: number;
  colour: string;
  flame: boolean;
}

/** One drawn record of a frame. */
export interface EffectRecord {
  mesh: 'orb' | 'ring' | 'spark' | 'tri' | 'ghost' | 'nun';
  model: number[];
  colour: string;
  alpha: number;
  emissive: number;
  additive: boolean;
  cast: boolean;
  lit: boolean;
  fighter?: number;
}

export interface SurfaceParticle {
  kind: 'dust' | 'grain' | 'chip' | 'blade' | 'mote';
  x: number; y: number; z: number;
  vx: number; vy: number; vz: number;
  life: number; max: number; size: number; grow: number; alpha: number;
  colour: string;
  grav: number; drag: number; bounce: number;
  spin: [number, number, number];
  flutter: number; len: number; glow: boolean;
}

export interface EffectsStats {
  items: number;
  surface: number;
  peakItems: number;
  peakRecords: number;
  droppedItems: number;
  droppedRecords: number;
  drawCalls: number;
  batched: number;
  records: number;
}

export interface Effects {
  /** The white screen flash, 0..1. */
  flash: number;
  /** Screen-shake strength in metres; the camera director jitters the eye by it. */
  shake: number;
  readonly items: EffectItem[];
  event(e: GameEvent): void;
  burst(x: number, y: number, blocked: boolean, rank: number, depth: number, element?: string): void;
  clear(): void;
  /** Advances by dt (0: nothing moves) and returns the frame's draw records. */
  update(dt?: number): EffectRecord[];
  stats(): EffectsStats;
}

export interface SurfacesAutomation {
  kick(x: number, z: number, k: number, dir?: { x: number; z: number } | [number, number] | null): void;
  readonly list: SurfaceParticle[];
}

declare global {
  interface Window {
    ZORV_SURFACES?: SurfacesAutomation;
  }
}

const finite = (v: unknown, fallback = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

let clock = 0;

export function createEffects(engine: EngineModule | null): Effects {
  if (!engine) {
    // No engine (a failed boot): a still record the frame can read.
    return {
      flash: 0, shake: 0, items: [],
      event() {}, burst() {}, clear() {}, update: () => [],
      stats: () => ({ items: 0, surface: 0, peakItems: 0, peakRecords: 0, droppedItems: 0, droppedRecords: 0, drawCalls: 0, batched: 0, records: 0 }),
    };
  }
  const effects: Effects = {
    get flash() { return engine.effectsFlash(); },
    set flash(v: number) { engine.setEffectsFlash(finite(v)); },
    get shake() { return engine.effectsShake(); },
    set shake(v: number) { engine.setEffectsShake(finite(v)); },
    get items() { return JSON.parse(engine.effectsItemsJson()) as EffectItem[]; },
    event(e: GameEvent) {
      if (e && typeof e === 'object' && typeof e.type === 'string') engine.effectsEvent(e);
    },
    burst(x, y, blocked, rank, depth, element = '') {
      engine.effectsBurst(finite(x), finite(y), !!blocked, finite(rank), finite(depth), String(element ?? ''));
    },
    clear() { engine.effectsClear(); },
    update(dt = 0) {
      const step = Math.max(0, finite(dt));
      if (step > 0) clock += step;
      return JSON.parse(engine.effectsUpdateJson(step, clock)) as EffectRecord[];
    },
    stats() { return engine.effectsStats(); },
  };
  window.ZORV_SURFACES = {
    kick(x, z, k, dir) {
      const d = Array.isArray(dir) ? { x: dir[0], z: dir[1] } : dir ?? { x: 0, z: 0 };
      engine.surfacesKick(finite(x), finite(z), Math.max(0, finite(k)), finite(d.x), finite(d.z));
    },
    get list() { return JSON.parse(engine.surfacesListJson()) as SurfaceParticle[]; },
  };
  return effects;
}

/**
 * One drawn frame of the effects: outside menus the core advances by dt (0 while paused) on
 * the shell clock `time` and its records join the renderer's list; in menus its objects are
 * only taken away. The body carries `guarding` while either fighter guards.
 */
export function drawEffects(engine: EngineModule | null, dt: number, time: number, menu: boolean): void {
  if (!engine) return;
  clock = time;
  const frame = engine.effectsDraw(menu ? 0 : dt, time, menu);
  document.body.classList.toggle('guarding', !menu && frame.guarding);
}
