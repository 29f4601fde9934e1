// The character-select portraits: each fighter's head drawn alone off-screen (256 × 284) from
// a fixed close camera and kept as a PNG data address. A portrait is requested as soon as its
// head is loaded; the engine reads its pixels back behind a fence, and the page takes them once
// the GPU has finished, so the readback never holds up a frame; encoding takes a few ms each.
import { encode as encodePng } from 'fast-png';
import { HEAD_KEYS } from '../fighter/assets';
import type { EngineModule, Vec3 } from './engine_module';

export const PORTRAIT_WIDTH = 256;
export const PORTRAIT_HEIGHT = 284;
const EYE: Vec3 = [0, 1.975, 1.03];
const AT: Vec3 = [0, 1.942, -0.02];
const FOV = 0.43;
const WHITE: Vec3 = [1, 1, 1];
/** Frames a readback may stay unfinished before it is taken anyway (waiting for the GPU). */
const PATIENCE_FRAMES = 90;

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Bytes as base64, in slices small enough for one call's argument list. */
function base64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

/**
 * RGBA rows, top row first, as a PNG data address. Encoded in script: a canvas's toBlob
 * encodes PNG in idle slices of this same thread, about ten times slower than this.
 */
function pngDataAddress(rgba: Uint8Array, width: number, height: number): string {
  const png = encodePng({ width, height, data: rgba, channels: 4, depth: 8 }, { zlib: { level: 1 } });
  return `data:image/png;base64,${base64(png)}`;
}

/** The RGBA rows of a requested view, polled once per frame until the GPU has finished it. */
async function collect(engine: EngineModule, ticket: number): Promise<Uint8Array> {
  for (let frame = 0; ; frame++) {
    const rgba = engine.assetsCollectView(ticket, frame >= PATIENCE_FRAMES);
    if (rgba) return rgba;
    await nextFrame();
  }
}

/** Portraits in roster order: requested one by one, finished in the background. */
export class PortraitJobs {
  private readonly jobs = new Map<number, Promise<void>>();

  /**
   * `out[k]` receives fighter k's portrait when it is done; nothing is drawn before `programs`
   * (the renderer's programs, still compiling) resolves.
   */
  constructor(private readonly engine: EngineModule, private readonly out: string[],
              private readonly programs: Promise<void>) {}

  /** Requests the portrait of fighter k (its head must be loaded); once per fighter. */
  request(k: number): void {
    if (this.jobs.has(k)) return;
    const done = this.programs.then(() => {
      const ticket = this.engine.assetsRequestView(HEAD_KEYS[k], EYE, AT, FOV, PORTRAIT_WIDTH, PORTRAIT_HEIGHT, WHITE);
      if (!ticket) throw new Error('Portrait framebuffer unavailable');
      return collect(this.engine, ticket);
    }).then((rgba) => pngDataAddress(rgba, PORTRAIT_WIDTH, PORTRAIT_HEIGHT))
      .then((url) => { this.out[k] = url; });
    done.catch(() => {});  // reported by finished()
    this.jobs.set(k, done);
  }

  /** Requests whatever is missing and resolves once every fighter's portrait is there. */
  async finished(): Promise<void> {
    for (let k = 0; k < HEAD_KEYS.length; k++) this.request(k);
    await Promise.all(this.jobs.values());
  }
}
