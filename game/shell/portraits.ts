// The character-select portraits: each fighter's head drawn alone off-screen (256 × 284) from
// a fixed close camera and kept as a PNG data address. A portrait is requested as soon as its
// head is loaded; the engine reads its pixels back behind a fence, and the page takes them once
// the GPU has finished, so neither the readback nor the PNG encoding holds up a frame.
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

/** RGBA rows, top row first, as a PNG data address; the browser encodes off the page's thread. */
async function pngDataAddress(rgba: Uint8Array, width: number, height: number): Promise<string> {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Portrait encoding unavailable');
  const image = context.createImageData(width, height);
  image.data.set(rgba);
  context.putImageData(image, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('Portrait encoding unavailable');
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error('Portrait encoding unavailable'));
    reader.readAsDataURL(blob);
  });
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
