// The page's side of the renderer: creating it on the scene canvas, reporting the canvas and
// window sizes each frame, the stored post-processing switch and window.ZORV_POST.
import type {
  DisplayInfo, EngineModule, PostLookValues, PostSkyValues, RendererHandle, Vec3,
} from '../shell/engine_module';

/** Local-storage key of the post-processing switch: "0" off, "1" on, missing means on. */
export const POST_SWITCH_KEY = 'zorv.v11.postfx';

const LOOK_FIELDS = ['exposure', 'tone', 'bloom', 'vignette', 'saturation', 'warm'] as const;
const LOOK_NAMES = ['fight', 'menu'] as const;

export interface PostAutomation {
  /** The looks table, live: writing a field retunes the renderer. */
  readonly look: Record<string, PostLookValues>;
  /** The skies by stage id, live: assign a whole [r, g, b] to change a colour. */
  readonly skies: Record<string, PostSkyValues>;
  /** Turns the pipeline on or off (not stored). */
  set(on: boolean): void;
  /** Whether the pipeline is switched on. */
  readonly enabled: boolean;
}

declare global {
  interface Window {
    ZORV_POST?: PostAutomation;
  }
}

let renderer: RendererHandle | null = null;
let canvas: HTMLCanvasElement | null = null;

export function readPostSwitch(): boolean {
  try {
    return localStorage.getItem(POST_SWITCH_KEY) !== '0';
  } catch {
    return true;
  }
}

export function storePostSwitch(on: boolean): void {
  try {
    localStorage.setItem(POST_SWITCH_KEY, on ? '1' : '0');
  } catch {
    // Storage failures leave the defaults in force.
  }
}

function displayOf(element: HTMLCanvasElement | null, phonePlaying: boolean): DisplayInfo {
  return {
    clientWidth: element?.clientWidth ?? 0,
    clientHeight: element?.clientHeight ?? 0,
    innerWidth: window.innerWidth,
    innerHeight: window.innerHeight,
    devicePixelRatio: window.devicePixelRatio || 1,
    phonePlaying,
  };
}

function lookFacade(r: RendererHandle, name: string): PostLookValues {
  const facade = {} as PostLookValues;
  for (const field of LOOK_FIELDS) {
    Object.defineProperty(facade, field, {
      enumerable: true,
      get: () => r.postLook(name)?.[field],
      set: (value: number) => { r.setPostLook(name, field, Number(value)); },
    });
  }
  return facade;
}

function skyFacade(r: RendererHandle, name: string): PostSkyValues {
  const facade = {} as PostSkyValues;
  for (const field of ['zenith', 'sun'] as const) {
    Object.defineProperty(facade, field, {
      enumerable: true,
      get: () => r.postSky(name)?.[field],
      set: (value: Vec3) => { r.setPostSky(name, field, [Number(value[0]), Number(value[1]), Number(value[2])]); },
    });
  }
  return facade;
}

function postAutomation(r: RendererHandle): PostAutomation {
  const look: Record<string, PostLookValues> = {};
  for (const name of LOOK_NAMES) look[name] = lookFacade(r, name);
  const skies: Record<string, PostSkyValues> = {};
  for (const name of r.skyNames()) skies[name] = skyFacade(r, name);
  return {
    look,
    skies,
    set(on: boolean) { r.postEnabled = !!on; },
    get enabled() { return r.postEnabled; },
  };
}

/**
 * Creates the engine's renderer on the canvas matched by `selector`, with the stored
 * post-processing switch applied. Throws the renderer's message (no WebGL2, shader errors).
 */
export function createRenderer(engine: EngineModule, selector: string): RendererHandle {
  canvas = document.querySelector<HTMLCanvasElement>(selector);
  const failure = engine.rendererCreate(selector, displayOf(canvas, false));
  if (failure) throw new Error(failure);
  renderer = engine.pageRenderer();
  renderer.postEnabled = readPostSwitch();
  window.ZORV_POST = postAutomation(renderer);
  return renderer;
}

/** Frames the programs may keep compiling before the page waits for them. */
const PROGRAM_PATIENCE_FRAMES = 240;

/**
 * Resolves once the renderer's programs, compiled while boot goes on, are linked; asks once
 * per frame without waiting, and rejects with the shader's error.
 */
export async function programsReady(engine: EngineModule): Promise<void> {
  for (let frame = 0; ; frame++) {
    const state = engine.rendererPrograms(frame >= PROGRAM_PATIENCE_FRAMES);
    if (state === 'ready') return;
    if (state !== 'pending') throw new Error(state);
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  }
}

/** The renderer once created. */
export function pageRenderer(): RendererHandle | null {
  return renderer;
}

/** Reports the canvas and window sizes; the renderer sizes its drawing buffer from them. */
export function reportDisplay(phonePlaying = false): void {
  if (renderer) renderer.display = displayOf(canvas, phonePlaying);
}
