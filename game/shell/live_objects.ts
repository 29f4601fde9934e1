// The page's live objects as drivers read them: the assets and the fighters' visuals as views
// over the engine (read when asked, never copied per frame), and the read-only global accessors
// that always return the current instance.
import { pageRenderer } from '../render/renderer';
import type { AssetInfo, EngineModule, RendererHandle } from './engine_module';
import type { RecordView } from './sim_view';
import { settings, type Settings } from './settings';
import { shell, type Effects } from './state';

/** A mesh record's arrays as views of the engine's memory (read them at once: a later growth
 *  of the module's memory detaches them). The body adds `vBare` and `bareI`. */
export interface RawMesh {
  readonly v: Float32Array;
  readonly i: Uint32Array;
  readonly vBare?: Float32Array;
  readonly bareI?: Uint32Array;
}

export interface AssetsView {
  readonly keys: readonly string[];
  /** One PNG data address per fighter, in roster order (filled during boot). */
  readonly portraits: readonly string[];
  /** GPU meshes by key: vertex and triangle counts and whether each is uploaded and textured. */
  readonly meshes: Readonly<Record<string, AssetInfo | null>>;
  /** Textures by key: the renderer's texture handle. */
  readonly textures: Readonly<Record<string, number | null>>;
  /** Decoded mesh records by key (`body` prepared, heads normalised, the statue). */
  readonly raw: Readonly<Record<string, RawMesh | null>>;
}

export interface VisualView {
  readonly id: number;
  readonly palette: number;
  readonly complete: boolean;
  /** Blend weight of the running keyed move (0 without one). */
  readonly keyedWeight: number;
  /** The garment the visual was built with, and how many times its parts were built. */
  readonly garment: string;
  readonly rebuilds: number;
  /** The fallen body while the fighter lies: how he fell, its age (s), whether it has settled. */
  readonly ragdoll: { readonly kind: string; readonly age: number; readonly asleep: boolean } | null;
  /** The get-up routine once measured: which way he lay. */
  readonly getup: { readonly face: 'up' | 'down' } | null;
  /** 25 column-major matrices (400 floats): rest space to rig space. */
  readonly bones: Float32Array | null;
  /** The same palette as unit dual quaternions, real and dual parts (25 × 4 floats each). */
  readonly dqr: Float32Array | null;
  readonly dqd: Float32Array | null;
  /** The hand props drawn this frame: "chalice", "draught" or "staff", with the grow scale. */
  readonly props: readonly { readonly name: string; readonly scale: number }[];
  /** Thoth's drawn staff segment (foot to just past the head) and the frame it was drawn on. */
  readonly staff: { readonly from: number[]; readonly to: number[]; readonly frame: number } | null;
}

/** An object whose property per key is read from `read` at the moment of access. */
function keyed<T>(keys: readonly string[], read: (key: string) => T): Record<string, T> {
  const out: Record<string, T> = {};
  for (const key of keys) Object.defineProperty(out, key, { get: () => read(key), enumerable: true });
  return Object.freeze(out);
}

function rawMesh(engine: EngineModule, key: string): RawMesh | null {
  const v = engine.assetsRawArray(key, 'v') as Float32Array | null;
  const i = engine.assetsRawArray(key, 'i') as Uint32Array | null;
  if (!v || !i) return null;
  const mesh: { v: Float32Array; i: Uint32Array; vBare?: Float32Array; bareI?: Uint32Array } = { v, i };
  const vBare = engine.assetsRawArray(key, 'vBare') as Float32Array | null;
  const bareI = engine.assetsRawArray(key, 'bareI') as Uint32Array | null;
  if (vBare && bareI) Object.assign(mesh, { vBare, bareI });
  return Object.freeze(mesh);
}

let assetsCache: { source: object; view: AssetsView } | null = null;

/** The decoded assets, or null before boot has loaded them. */
export function assetsView(): AssetsView | null {
  const engine = shell.engine;
  const source = shell.assets;
  if (!engine || !source) return null;
  if (assetsCache?.source !== source) {
    const keys = Object.freeze(source.keys.slice());
    const view: AssetsView = Object.freeze({
      keys,
      get portraits() { return source.portraits; },
      meshes: keyed(keys, (key) => engine.assetsInfo(key)),
      textures: keyed(keys, (key) => engine.assetsTextureHandle(key)),
      raw: keyed(keys, (key) => rawMesh(engine, key)),
    });
    assetsCache = { source, view };
  }
  return assetsCache.view;
}

/** The two drawn fighters (null for a slot not drawn yet), with their skinning palettes. */
export function visualsView(): (VisualView | null)[] {
  const engine = shell.engine;
  if (!engine) return [null, null];
  return engine.fightersVisuals().map((v, slot) => v && Object.freeze({
    id: v.id,
    palette: v.palette,
    complete: v.complete,
    keyedWeight: v.keyedWeight,
    garment: v.garment,
    rebuilds: v.rebuilds,
    ragdoll: v.ragdoll && Object.freeze({ ...v.ragdoll }),
    getup: v.getup && Object.freeze({ ...v.getup }),
    props: Object.freeze(v.props.map((p) => Object.freeze({ ...p }))),
    staff: v.staff && Object.freeze({ ...v.staff }),
    get bones() { return engine.fightersPalette(slot, 'bones'); },
    get dqr() { return engine.fightersPalette(slot, 'dqr'); },
    get dqd() { return engine.fightersPalette(slot, 'dqd'); },
  }));
}

/** The live game: its record's fields read and written in place, with its operations. */
export function liveGame(): RecordView | null {
  return shell.game ? shell.game.record : null;
}

interface GlobalAccessors {
  readonly game: RecordView | undefined;
  readonly renderer: RendererHandle | undefined;
  readonly assets: AssetsView | undefined;
  readonly effects: Effects | undefined;
  readonly visuals: (VisualView | null)[] | undefined;
  readonly selection: typeof shell.selection;
  readonly settings: Settings;
}

declare global {
  // eslint-disable-next-line @typescript-eslint/no-empty-interface
  interface Window extends GlobalAccessors {}
}

/**
 * Publishes `game`, `renderer`, `assets`, `effects`, `visuals`, `selection` and `settings` on
 * the page's global object as getters: each returns the object current at the moment of
 * access (undefined while it does not exist), and assigning to one changes nothing (a
 * TypeError in strict code).
 */
export function publishGlobalAccessors(target: object = window): void {
  const getters: Record<keyof GlobalAccessors, () => unknown> = {
    game: () => liveGame() ?? undefined,
    renderer: () => pageRenderer() ?? undefined,
    assets: () => assetsView() ?? undefined,
    effects: () => shell.effects ?? undefined,
    visuals: () => (shell.engine && shell.ready ? visualsView() : undefined),
    selection: () => shell.selection,
    settings: () => settings,
  };
  for (const [name, get] of Object.entries(getters)) {
    Object.defineProperty(target, name, { get, enumerable: true, configurable: false });
  }
}
