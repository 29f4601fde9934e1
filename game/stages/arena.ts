// Arenas on the page: the stage table, the arena object every stage builder returns, building,
// keeping and switching arenas (the renderer's arena cache keeps previewed ones built), and
// window.ZORV_ARENA. The geometry itself (floor, horizon, walls, wall fading) is the engine's.
import type { EngineModule, RendererHandle, Vec3 } from '../shell/engine_module';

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
  ships: ShipState[];
  /** Scenery terrain; never the fight floor, which is y = 0 everywhere. */
  shore(): number;
  height(x: number, z: number): number;
  update(dt: number): void;
  snapshot(): { name: string; time: number; ships: ShipState[] };
  walls: { definition: WallDefinition; sections: number } | null;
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

/** Floor, horizon and walls come from the engine; stage scenery is added per stage here. */
const groundBuilder: StageBuilder = (_renderer, arena) => {
  const failure = requireEngine().arenaBuild(arena.id);
  if (failure) throw new Error(failure);
};

/** One builder per stage id; each stage's scenery slots in beside its ground. */
export const STAGE_BUILDERS: Record<string, StageBuilder[]> = {
  aegean: [groundBuilder],
  giza: [groundBuilder],
  ephesus: [groundBuilder],
  cave: [groundBuilder],
  alexandria: [groundBuilder],
  colosseum: [groundBuilder],
};

function newArena(renderer: RendererHandle, entry: StageEntry): Arena {
  const definition = wallTable[entry.id];
  const arena: Arena = {
    id: entry.id,
    name: entry.name,
    caption: entry.caption,
    fog: hexColour(entry.fog),
    time: 0,
    ships: [],
    shore: () => 0,
    height: () => 0,
    update(dt: number) {
      arena.time += Math.max(0, dt);
      renderer.time = arena.time;
    },
    snapshot() {
      return { name: arena.name, time: arena.time, ships: arena.ships.map((s) => ({ ...s })) };
    },
    walls: null,
  };
  // The cave's walls are its scenery: a definition (for the clamp) without meshes.
  if (definition) arena.walls = { definition, sections: entry.id === 'cave' ? 0 : definition.edges.length };
  return arena;
}

/** Builds the arena for `id` on the renderer's current object list; an unknown id builds the first stage. */
export function createArena(renderer: RendererHandle, id: string): Arena {
  const entry = stageTable.find((s) => s.id === id) ?? stageTable[0];
  if (!entry) throw new Error('The stage table is empty.');
  const arena = newArena(renderer, entry);
  for (const build of STAGE_BUILDERS[entry.id] ?? [groundBuilder]) build(renderer, arena);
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
  current.update(dt);
  if (current.walls && current.walls.sections > 0) requireEngine().arenaFadeWalls(Math.min(0.1, realDt));
}

export interface ArenaAutomation {
  useArena(arena: Arena | null): void;
  readonly WALL_DEF: Record<string, WallDefinition>;
  readonly walls: WallDefinition | null;
  buildWalls(renderer: RendererHandle, id: string): Arena;
  insideDist(definition: WallDefinition, x: number, z: number): number;
  /** The current sections' fade values after one more frame of `realDt` seconds. */
  fadeWalls(realDt: number): number[];
}

declare global {
  interface Window {
    ZORV_ARENA?: ArenaAutomation;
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
  };
}
