// Draws one frame of the scene. The engine's renderer does the drawing; the shell keeps the
// canvas sized to the window.
import { DEFAULT_FOG, shell } from './state';

let width = 0;
let height = 0;

function resizeCanvas(): void {
  const canvas = document.getElementById('stage') as HTMLCanvasElement | null;
  const engine = shell.engine;
  if (!canvas || !engine) return;
  const ratio = Math.min(window.devicePixelRatio || 1, 2);
  const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (w === width && h === height) return;
  width = canvas.width = w;
  height = canvas.height = h;
  engine.rendererViewport(w, h);
}

export function renderScene(_dt: number): void {
  const engine = shell.engine;
  if (!engine) return;
  resizeCanvas();
  const inMenu = !shell.game || shell.game.record.phase === 'menu';
  const [r, g, b] = inMenu ? [0, 0, 0] : DEFAULT_FOG;
  engine.rendererClear(r, g, b);
}
