// Arenas on the page: the stage table, the arena object every stage builder returns, building,
// keeping and switching arenas (the renderer's arena cache keeps previewed ones built), and
// window.ZORV_ARENA, ZORV_CAVE, ZORV_ALEXANDRIA and ZORV_COLOSSEUM. The geometry and its
// animation (ground, scenery, walls, wall fading, ships, fires, the crowd, the cave's light)
// are the engine's; this file wires them.
import type { CaveLight, EngineModule, RendererHandle, Vec3 } from '../shell/engine_module';

export interface StageTrait {
  text: string;
  chip: '' | 'wall' | 'open';
}

export interface StageEntry {
  id: string;
  name: string;
  subtitle: string;
  line: string;
  caption: string;
  fog: string;
  boundary: string;
  traits: StageTrait[];
}

export interface WallDefinition {
  id: string;
  height: number;
  thickness: number;
  style: string;
  points: [number, number][];
  edges: { u: [number, number]; n: [number, number]; c: number; mid: [number, number] }[];
}

export interface ShipState {
  x: number;
  z: number;
  heading: number;
  stroke: number;
}

export interface Arena {
  id: string;
  name: string;
  caption: string;
  /** The renderer's fog colour for this stage, 0..1 per channel. */
  fog: Vec3;
  /** The arena's own animation clock, seconds. */
  time: number;
  /** Animated ships at the arena's clock (empty where there are none). */
  readonly ships: ShipState[];
  /** Scenery terrain; never the fight floor, which is y = 0 everywhere. The meadow's
   *  shoreline z at x (0 elsewhere). */
  shore(x?: number): number;
  height(x: number, z: number): number;
  /** Advances the clock by max(0, dt) and animates the scenery; `realDt` (real seconds since the
   *  last frame, `dt` when left out) drives the cave's fades. */
  update(dt: number, realDt?: number): void;
  snapshot(): { name: string; time: number; ships: ShipState[] };
  walls: { definition: WallDefinition; sections: number } | null;
  /** The cave's own light record and shadow projection (the cave only). */
  readonly light?: CaveLight | null;
  readonly lightVP?: number[] | null;
  /** The Colosseum crowd's cheer level (the Colosseum only). */
  readonly cheer?: number;
}

/** One piece of the current arena as the automation lists it. */
export interface ArenaPiece {
  name: string;
  colour: string;
  kind: number;
  alpha: number;
  emissive: number;
  triangles: number;
  min: Vec3;
  max: Vec3;
}

/** Builds a stage's scenery onto the renderer's current object list. */
export type StageBuilder = (renderer: RendererHandle, arena: Arena) => void;

let engine: EngineModule | null = null;
let stageTable: StageEntry[] = [];
let wallTable: Record<string, WallDefinition> = {};
/** Previewed arenas whose objects wait in the renderer's arena cache, by id. */
const previewCache = new Map<string, Arena>();
let current: Arena | null = null;

export function hexColour(text: string): Vec3 {
  const v = parseInt(text.replace('#', ''), 16);
  return [((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255];
}

/** The stage table, in stage order (empty before the engine is known). */
export function STAGES(): readonly StageEntry[] {
  return stageTable;
}

export function stageIds(): string[] {
  return stageTable.map((s) => s.id);
}

export function isStageId(id: unknown): id is string {
  return typeof id === 'string' && stageTable.some((s) => s.id === id);
}

function requireEngine(): EngineModule {
  if (!engine) throw new Error('Arenas are not initialised.');
  return engine;
}

/** Ground, scenery and walls come from the engine in one build. */
const sceneryBuilder: StageBuilder = (_renderer, arena) => {
  const failure = requireEngine().arenaBuild(arena.id);
  if (failure) throw new Error(failure);
};

/** One builder per stage id. */
export const STAGE_BUILDERS: Record<string, StageBuilder[]> = {
  aegean: [sceneryBuilder],
  giza: [sceneryBuilder],
  ephesus: [sceneryBuilder],
  cave: [sceneryBuilder],
  alexandria: [sceneryBuilder],
  colosseum: [sceneryBuilder],
};

function newArena(renderer: RendererHandle, entry: StageEntry): Arena {
  const definition = wallTable[entry.id];
  const e = requireEngine();
  const id = entry.id;
  const arena: Arena = {
    id,
    name: entry.name,
    caption: entry.caption,
    fog: hexColour(entry.fog),
    time: 0,
    get ships() {
      return e.arenaShips(id);
    },
    shore: (x = 0) => (id === 'aegean' ? e.arenaShore(x) : 0),
    height: (x: number, z: number) => e.arenaHeight(id, x, z),
    update(dt: number, realDt?: number) {
      const step = Math.max(0, Number.isFinite(dt) ? dt : 0);
      arena.time += step;
      renderer.time = arena.time;
      e.arenaAnimate(id, arena.time, step, Math.max(0, realDt ?? step));
    },
    snapshot() {
      return { name: arena.name, time: arena.time, ships: e.arenaShips(id) };
    },
    walls: null,
  };
  if (id === 'cave') {
    Object.defineProperty(arena, 'light', { enumerable: true, get: () => e.arenaLight(id) });
    Object.defineProperty(arena, 'lightVP', { enumerable: true, get: () => e.arenaLight(id)?.lightVP ?? null });
  }
  if (id === 'colosseum') Object.defineProperty(arena, 'cheer', { enumerable: true, get: () => e.arenaCheerLevel() });
  // The cave's walls are its scenery: a definition (for the clamp) without meshes.
  if (definition) arena.walls = { definition, sections: entry.id === 'cave' ? 0 : definition.edges.length };
  return arena;
}

/** Builds the arena for `id` on the renderer's current object list; an unknown id builds the first stage. */
export function createArena(renderer: RendererHandle, id: string): Arena {
  const entry = stageTable.find((s) => s.id === id) ?? stageTable[0];
  if (!entry) throw new Error('The stage table is empty.');
  const arena = newArena(renderer, entry);
  for (const build of STAGE_BUILDERS[entry.id] ?? [sceneryBuilder]) build(renderer, arena);
  return arena;
}

/** Makes a (possibly cached) arena's walls current. */
export function useArena(arena: Arena | null): void {
  requireEngine().arenaUseWalls(arena && arena.walls ? arena.id : '');
}

export function currentArena(): Arena | null {
  return current;
}

function setCurrent(arena: Arena): Arena {
  current = arena;
  useArena(arena);
  document.body.dataset.stage = arena.id;
  return arena;
}

/** The arena a match needs: rebuilt from a cleared object list when it differs from the current one. */
export function arenaForMatch(renderer: RendererHandle, id: string): Arena {
  if (current && current.id === id) return current;
  renderer.clearObjects(); // also frees every cached arena
  previewCache.clear();
  return setCurrent(createArena(renderer, id));
}

/** Whether `id` is built already: the current arena or one waiting in the preview cache. */
export function arenaBuilt(id: string): boolean {
  return (current !== null && current.id === id) || previewCache.has(id);
}

/** Cache keys for the pieces of failed builds: nothing asks for them, the next clear frees them. */
let failedBuilds = 0;

/**
 * Stage-select preview: the current arena goes into the cache; a cached one comes back as it was.
 * A build that fails brings the previous arena back and rethrows.
 */
export function adoptArena(renderer: RendererHandle, id: string): Arena {
  if (current && current.id === id) return current;
  const e = requireEngine();
  const previous = current;
  if (previous) previewCache.set(previous.id, previous);
  const restored = e.arenaSwap(previous ? previous.id : '', id);
  const cached = previewCache.get(id);
  previewCache.delete(id);
  if (restored && cached) return setCurrent(cached);
  try {
    return setCurrent(createArena(renderer, id));
  } catch (error) {
    if (previous && e.arenaSwap(`failed-build-${++failedBuilds}`, previous.id)) {
      previewCache.delete(previous.id);
      setCurrent(previous);
    }
    throw error;
  }
}

/** One drawn frame: the arena's clock (0 while paused) and the wall fade (real time). */
export function animateArena(dt: number, realDt: number): void {
  if (!current) return;
  current.update(dt, realDt);
  if (current.walls && current.walls.sections > 0) requireEngine().arenaFadeWalls(Math.min(0.1, realDt));
}

/**
 * Every frame: the cave's firelight and shadow projection on the renderer while the cave is the
 * arena outside the menu phase or on the arena select's preview, else the default ones.
 */
export function applyArenaLight(outsideMenus: boolean, preview: boolean): void {
  if (!engine) return;
  const id = current ? current.id : '';
  engine.arenaApplyLight(id, id === 'cave' && (outsideMenus || preview));
}

/** The Colosseum crowd's reaction to an event of the live game (never a replay or a private game). */
export function crowdReaction(type: string, rank: number): void {
  if (!engine || !current || current.id !== 'colosseum') return;
  engine.arenaCheer(type, rank);
}

export interface ArenaAutomation {
  useArena(arena: Arena | null): void;
  readonly WALL_DEF: Record<string, WallDefinition>;
  readonly walls: WallDefinition | null;
  buildWalls(renderer: RendererHandle, id: string): Arena;
  insideDist(definition: WallDefinition, x: number, z: number): number;
  /** The current sections' fade values after one more frame of `realDt` seconds. */
  fadeWalls(realDt: number): number[];
  /** The current arena's pieces: name, colour, kind, alpha, emissive, triangles, bounding box. */
  pieces(): ArenaPiece[];
  /** The current arena. */
  readonly current: Arena | null;
}

/** A stage's builder with its live values. */
export interface StageAutomation {
  id: string;
  /** Builds the stage onto the renderer's current object list (as createArena does). */
  build(renderer: RendererHandle): Arena;
  /** The built arena's light record and shadow projection (the cave), or null. */
  readonly light?: CaveLight | null;
  readonly lightVP?: number[] | null;
  /** The crowd's cheer (the Colosseum). */
  readonly cheer?: number;
}

declare global {
  interface Window {
    ZORV_ARENA?: ArenaAutomation;
    ZORV_CAVE?: StageAutomation;
    ZORV_ALEXANDRIA?: StageAutomation;
    ZORV_COLOSSEUM?: StageAutomation;
  }
}

/** Smallest c − n·(x, z) over the edges: distance to the nearest wall line, positive inside. */
export function insideDist(definition: WallDefinition, x: number, z: number): number {
  let best = Infinity;
  for (const e of definition.edges) best = Math.min(best, e.c - (e.n[0] * x + e.n[1] * z));
  return best;
}

/** Reads the engine's stage and wall tables and publishes window.ZORV_ARENA. */
export function initArenas(module: EngineModule): void {
  engine = module;
  stageTable = JSON.parse(module.stagesJson()) as StageEntry[];
  wallTable = JSON.parse(module.wallDefJson()) as Record<string, WallDefinition>;
  window.ZORV_ARENA = {
    useArena,
    WALL_DEF: wallTable,
    get walls() {
      return current && current.walls ? current.walls.definition : null;
    },
    buildWalls: (renderer, id) => createArena(renderer, id),
    insideDist,
    fadeWalls: (realDt) => requireEngine().arenaFadeWalls(realDt),
    pieces: () => (current ? JSON.parse(requireEngine().arenaPieces(current.id)) as ArenaPiece[] : []),
    get current() {
      return current;
    },
  };
  const stage = (id: string): StageAutomation => {
    const out: StageAutomation = { id, build: (renderer) => createArena(renderer, id) };
    if (id === 'cave') {
      Object.defineProperty(out, 'light', { enumerable: true, get: () => module.arenaLight(id) });
      Object.defineProperty(out, 'lightVP', { enumerable: true, get: () => module.arenaLight(id)?.lightVP ?? null });
    }
    if (id === 'colosseum') Object.defineProperty(out, 'cheer', { enumerable: true, get: () => module.arenaCheerLevel() });
    return out;
  };
  window.ZORV_CAVE = stage('cave');
  window.ZORV_ALEXANDRIA = stage('alexandria');
  window.ZORV_COLOSSEUM = stage('colosseum');
}
