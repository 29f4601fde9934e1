// Loading the embedded character assets: base64 text to bytes, the gzip member through the
// browser's decompression stream, the mesh binary into the engine (which decodes, prepares and
// uploads it), the JPEG through the browser's image decoder into a texture.
import type { EngineModule } from '../shell/engine_module';
import ASSETS from 'zorv-content/assets.json';
import CONTENT_EXTRA from 'zorv-content/extra.json';

export { ASSETS };

/** Roster ids in roster order; each is the key of that fighter's head. */
export const HEAD_KEYS = [
  'plato', 'parmenides', 'pythagoras', 'heraclitus', 'plato_athens', 'socrates',
  'aristotle', 'epicurus', 'plotinus', 'julian', 'marcus', 'thoth',
] as const;

export interface LoadedAssets {
  /** Keys whose mesh is decoded, kept by the engine and uploaded. */
  keys: string[];
}

/** Base64 text as a blob: the browser decodes a data address natively, off the script's loop. */
async function base64Blob(text: string, type: string): Promise<Blob> {
  const response = await fetch(`data:${type};base64,${text}`);
  if (!response.ok) throw new Error('Embedded asset data is not valid base64');
  return response.blob();
}

/** The mesh binary inside an entry's base64 gzip member. */
export async function decodeMesh(base64: string): Promise<Uint8Array> {
  const blob = await base64Blob(base64, 'application/gzip');
  const stream = blob.stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** A base64 JPEG decoded by the browser (off the page's thread), ready to upload. */
export async function decodeImage(base64: string): Promise<ImageBitmap> {
  return createImageBitmap(await base64Blob(base64, 'image/jpeg'));
}

function check(problem: string): void {
  if (problem) throw new Error(problem);
}

/** Copies bytes into the module's memory for the length of one engine call. */
function withEngineBytes<T>(engine: EngineModule, bytes: Uint8Array, use: (address: number, length: number) => T): T {
  const address = engine._malloc(Math.max(1, bytes.length));
  if (!address) throw new Error('Out of memory for asset data');
  try {
    engine.HEAPU8.set(bytes, address);  // read after the allocation: growing memory replaces the view
    return use(address, bytes.length);
  } finally {
    engine._free(address);
  }
}

/** Uploads a decoded image as the texture of `key` (top row first, as decoded) and frees it. */
export function addTexture(engine: EngineModule, key: string, image: ImageBitmap): string {
  engine.pendingTextureImage = image;
  try {
    return engine.assetsAddTextureImage(key, image.width, image.height);
  } finally {
    engine.pendingTextureImage = null;
    image.close();
  }
}

interface DecodedEntry {
  mesh: Uint8Array;
  texture: ImageBitmap;
}

async function decodeEntry(key: string): Promise<DecodedEntry> {
  const entry = ASSETS[key];
  if (!entry) throw new Error(`Missing asset ${key}`);
  const [mesh, texture] = await Promise.all([decodeMesh(entry.mesh), decodeImage(entry.image)]);
  return { mesh, texture };
}

function installEntry(engine: EngineModule, key: string, decoded: DecodedEntry): void {
  check(withEngineBytes(engine, decoded.mesh, (address, length) => engine.assetsAddMesh(key, address, length)));
  check(addTexture(engine, key, decoded.texture));
}

/** Entries the browser decodes ahead of the one the engine takes (its decoders run in parallel). */
const DECODE_AHEAD = 4;

/**
 * Loads the body, then every head in roster order, handing them to the engine strictly one
 * after another and reporting progress(n / 13) after each; then the statue when the table has
 * it, and the hand texture. The browser decodes the next entries while the engine takes the
 * current one. `installed(key)` runs after each entry is in the engine.
 */
export async function loadAssets(engine: EngineModule, progress: (fraction: number) => void,
                                 installed: (key: string) => void = () => {}): Promise<LoadedAssets> {
  const keys = ['body', ...HEAD_KEYS];
  const all = ASSETS.sphinx ? [...keys, 'sphinx'] : keys;
  const decoding: Promise<DecodedEntry>[] = [];
  const decodeUpTo = (last: number) => {
    for (let n = decoding.length; n <= Math.min(last, all.length - 1); n++) {
      const entry = decodeEntry(all[n]);
      entry.catch(() => {});  // reported when awaited in turn
      decoding.push(entry);
    }
  };
  for (let n = 0; n < all.length; n++) {
    decodeUpTo(n + DECODE_AHEAD);
    const decoded = await decoding[n];
    installEntry(engine, all[n], decoded);
    if (n < keys.length) progress((n + 1) / keys.length);
    installed(all[n]);
  }
  if (ASSETS.sphinx) keys.push('sphinx');
  check(engine.assetsMakeHandTexture());
  return { keys };
}

const PLATO_POLL_MS = 120;
const PLATO_POLL_LIMIT_MS = 90000;

/**
 * Swaps in the detailed texture of Plato's head once the renderer and the loaded assets exist
 * (checked every 120 ms for at most 90 s). Resolves true when it was replaced.
 */
export function installPlatoTexture(engine: EngineModule): Promise<boolean> {
  const started = performance.now();
  return new Promise((resolve) => {
    const attempt = (): void => {
      if (engine.assetsInfo('plato_athens')?.textured) {
        decodeImage(CONTENT_EXTRA.platoAthensImage)
          .then((t) => {
            check(addTexture(engine, 'plato_athens', t));
            resolve(true);
          })
          .catch((e: unknown) => {
            console.warn('Plato head texture', e);
            resolve(false);
          });
        return;
      }
      if (performance.now() - started >= PLATO_POLL_LIMIT_MS) resolve(false);
      else setTimeout(attempt, PLATO_POLL_MS);
    };
    attempt();
  });
}

export interface AssetAutomation {
  /** Keys loaded so far, in loading order. */
  readonly keys: readonly string[];
  /** Whether Plato's detailed head texture has replaced the table's one. */
  readonly platoDetail: boolean;
  info(key: string): ReturnType<EngineModule['assetsInfo']>;
  /** One asset drawn alone in its rest pose: RGBA rows, top first. */
  view(key: string, eye: [number, number, number], at: [number, number, number], fov: number,
       width: number, height: number, tint?: [number, number, number]): Uint8Array | null;
  /** The same view read back later (the portraits' path): a ticket for collectView, 0 on failure. */
  requestView(key: string, eye: [number, number, number], at: [number, number, number], fov: number,
              width: number, height: number, tint?: [number, number, number]): number;
  /** The rows of a requested view once the GPU has finished it, else null; `wait` reads now. */
  collectView(ticket: number, wait?: boolean): Uint8Array | null;
}

declare global {
  interface Window {
    ZORV_ASSETS?: AssetAutomation;
  }
}

/** Publishes window.ZORV_ASSETS for drivers and diagnostics. */
export function publishAssetAutomation(engine: EngineModule, loaded: LoadedAssets, platoDetail: Promise<boolean>): void {
  let detail = false;
  void platoDetail.then((replaced) => {
    detail = replaced;
  });
  window.ZORV_ASSETS = {
    keys: loaded.keys,
    get platoDetail() {
      return detail;
    },
    info: (key) => engine.assetsInfo(key),
    view: (key, eye, at, fov, width, height, tint) => engine.assetsRenderView(key, eye, at, fov, width, height, tint ?? null),
    requestView: (key, eye, at, fov, width, height, tint) => engine.assetsRequestView(key, eye, at, fov, width, height, tint ?? null),
    collectView: (ticket, wait = false) => engine.assetsCollectView(ticket, wait),
  };
}
