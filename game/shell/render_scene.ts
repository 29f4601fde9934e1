// Draws one frame of the scene through the engine's renderer.
import { pageRenderer, reportDisplay } from '../render/renderer';
import { DEFAULT_FOG, shell } from './state';

export function renderScene(_dt: number): void {
  const renderer = pageRenderer();
  if (!renderer) return;
  const inMenu = !shell.game || shell.game.record.phase === 'menu';
  reportDisplay();
  renderer.menuScene = inMenu;
  renderer.fog = inMenu ? [0, 0, 0] : [DEFAULT_FOG[0], DEFAULT_FOG[1], DEFAULT_FOG[2]];
  renderer.stage = shell.stage;
  renderer.render();
}
