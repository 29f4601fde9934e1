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

function base64Bytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let k = 0; k < binary.length; k++) bytes[k] = binary.charCodeAt(k);
  return bytes;
}

/** The mesh binary inside an entry's base64 gzip member. */
export async function decodeMesh(base64: string): Promise<Uint8Array> {
  const stream = new Blob([base64Bytes(base64)]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** A base64 JPEG decoded to RGBA rows, top row first. */
export async function decodeImage(base64: string): Promise<{ rgba: Uint8Array; width: number; height: number }> {
  const bitmap = await createImageBitmap(new Blob([base64Bytes(base64)], { type: 'image/jpeg' }));
  try {
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) throw new Error('2D canvas unavailable for decoding textures');
    ctx.drawImage(bitmap, 0, 0);
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { rgba: new Uint8Array(data.buffer, data.byteOffset, data.byteLength), width: bitmap.width, height: bitmap.height };
  } finally {
    bitmap.close();
  }
}

function check(problem: string): void {
  if (problem) throw new Error(problem);
}

async function loadEntry(engine: EngineModule, key: string, image: string = ASSETS[key].image): Promise<void> {
  check(engine.assetsAddMesh(key, await decodeMesh(ASSETS[key].mesh)));
  const texture = await decodeImage(image);
  check(engine.assetsAddTexture(key, texture.rgba, texture.width, texture.height));
}

/**
 * Loads the body, then every head in roster order, strictly one after another, reporting
 * progress(n / 13) after each; then the statue when the table has it, and the hand texture.
 */
export async function loadAssets(engine: EngineModule, progress: (fraction: number) => void): Promise<LoadedAssets> {
  const keys = ['body', ...HEAD_KEYS];
  let done = 0;
  for (const key of keys) {
    if (!ASSETS[key]) throw new Error(`Missing asset ${key}`);
    await loadEntry(engine, key);
    done += 1;
    progress(done / keys.length);
  }
  if (ASSETS.sphinx) {
    await loadEntry(engine, 'sphinx');
    keys.push('sphinx');
  }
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
            check(engine.assetsAddTexture('plato_athens', t.rgba, t.width, t.height));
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
  };
}
