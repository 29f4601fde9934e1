// The character-select portraits: each fighter's head drawn alone off-screen (256 × 284) from
// a fixed close camera and kept as a PNG data address, one per display frame so that boot
// never blocks the page for the whole roster at once.
import { HEAD_KEYS } from '../fighter/assets';
import type { EngineModule, Vec3 } from './engine_module';

export const PORTRAIT_WIDTH = 256;
export const PORTRAIT_HEIGHT = 284;
const EYE: Vec3 = [0, 1.975, 1.03];
const AT: Vec3 = [0, 1.942, -0.02];
const FOV = 0.43;
const WHITE: Vec3 = [1, 1, 1];

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** RGBA rows, top row first, as a PNG data address. */
function pngDataAddress(rgba: Uint8Array, width: number, height: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Portrait encoding unavailable');
  const image = context.createImageData(width, height);
  image.data.set(rgba);
  context.putImageData(image, 0, 0);
  return canvas.toDataURL('image/png');
}

/**
 * Renders one portrait per roster entry, in roster order, into `out`. The engine's off-screen
 * view restores the renderer's camera, view-projection and shadow switch and frees its target
 * after every portrait, also when the target cannot be completed (then it returns nothing).
 */
export async function renderPortraits(engine: EngineModule, out: string[]): Promise<void> {
  for (let k = 0; k < HEAD_KEYS.length; k++) {
    if (k > 0) await nextFrame();
    const rgba = engine.assetsRenderView(HEAD_KEYS[k], EYE, AT, FOV, PORTRAIT_WIDTH, PORTRAIT_HEIGHT, WHITE);
    if (!rgba) throw new Error('Portrait framebuffer unavailable');
    out.push(pngDataAddress(rgba, PORTRAIT_WIDTH, PORTRAIT_HEIGHT));
  }
}
