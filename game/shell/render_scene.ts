// Draws one frame of the scene and refreshes the overlays: the shell's part of the frame
// (menu scene, fog, menu flames, arena animation, flash, notice fading) around the renderer.
import { director } from '../render/director';
import { pageRenderer, reportDisplay } from '../render/renderer';
import { phonePlaying } from '../controls/touch_controls';
import { animateArena, applyArenaLight } from '../stages/arena';
import { settings } from './settings';
import { drawFighters } from '../fighter/visuals';
import { drawHitboxes } from '../ai/hitboxes';
import { updateHUD } from './hud/hud';
import { DEFAULT_FOG, shell } from './state';
import { loadingCardHidesScene } from './screens/loading_card';
import { advanceStageSelect } from './screens/stage_select';

const BLACK: [number, number, number] = [0, 0, 0];

function fadeNotices(): void {
  const toast = document.getElementById('toast');
  if (toast && shell.globalTime > shell.toastUntil) toast.classList.remove('show');
  const banner = document.getElementById('banner');
  if (banner && shell.globalTime > shell.bannerUntil) banner.classList.remove('show');
}

export function renderScene(dt: number): void {
  // The loading card covers the whole window: the scene under it is not drawn.
  if (loadingCardHidesScene()) return;
  advanceStageSelect(dt);
  const renderer = pageRenderer();
  if (!renderer) return;
  // The camera director comes first: it also decides whether a menu scene is showing.
  const inMenu = director(dt).menu;
  reportDisplay(phonePlaying());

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
  // The training hitbox display goes over the freshly posed fighters.
  drawHitboxes();

  // Outside menus the arena animates (its clock stands still while paused; the walls fade in
  // real time).
  if (!inMenu) {
    const paused = !!shell.game?.record.paused;
    animateArena(paused ? 0 : dt, dt);
  }

  // The cave's firelight outside the menu phase and on its arena-select preview; the default
  // light everywhere else, set again every frame so that no switch leaves a stale one.
  applyArenaLight(!inMenu && shell.game?.record.phase !== 'menu', shell.stagePreview.open && !inMenu);

  renderer.render();
  const flash = document.getElementById('screen-flash');
  if (flash) flash.style.opacity = String(inMenu ? 0 : 0.34 * (shell.effects?.flash ?? 0));

  updateHUD(dt);
  fadeNotices();
}
