// Draws one frame of the scene and refreshes the overlays: the shell's part of the frame
// (menu scene, fog, menu flames, arena animation, flash, notice fading) around the renderer.
import { pageRenderer, reportDisplay } from '../render/renderer';
import { animateArena } from '../stages/arena';
import { settings } from './settings';
import { drawFighters } from '../fighter/visuals';
import { updateHUD } from './hud/hud';
import { DEFAULT_FOG, shell } from './state';

/** Which menu surface is showing: the title menu, the select screen, or none (a fight). */
export type MenuView = 'title' | 'select' | null;

const BLACK: [number, number, number] = [0, 0, 0];

/** Until the camera director exists the menu view follows the game's phase and `screen`. */
function menuView(): MenuView {
  const inMenu = !shell.game || shell.game.record.phase === 'menu';
  if (!inMenu) return null;
  return shell.screen === 'select' ? 'select' : 'title';
}

function fadeNotices(): void {
  const toast = document.getElementById('toast');
  if (toast && shell.globalTime > shell.toastUntil) toast.classList.remove('show');
  const banner = document.getElementById('banner');
  if (banner && shell.globalTime > shell.bannerUntil) banner.classList.remove('show');
}

export function renderScene(dt: number): void {
  const renderer = pageRenderer();
  if (!renderer) return;
  const view = menuView();
  const inMenu = view !== null;
  reportDisplay();

  renderer.menuScene = inMenu;
  const arena = shell.arena;
  renderer.fog = inMenu ? BLACK : arena ? arena.fog : [DEFAULT_FOG[0], DEFAULT_FOG[1], DEFAULT_FOG[2]];
  if (arena) renderer.stage = arena.id;

  const flames = shell.flames;
  if (flames) {
    flames.show(inMenu);
    if (inMenu) flames.draw(shell.globalTime, settings.quality === 1);
  }

  // Dynamic objects of this frame: the fighters' visuals (none on the title menu), then, outside
  // menus, the effects' objects.
  drawFighters(dt);

  // Outside menus the arena animates (its clock stands still while paused; the walls fade in
  // real time).
  if (!inMenu) {
    const paused = !!shell.game?.record.paused;
    animateArena(paused ? 0 : dt, dt);
  }

  renderer.render();
  const flash = document.getElementById('screen-flash');
  if (flash) flash.style.opacity = String(inMenu ? 0 : 0.34 * (shell.effects?.flash ?? 0));

  updateHUD(dt);
  fadeNotices();
}
