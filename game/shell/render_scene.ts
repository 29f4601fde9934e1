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
import { drawEffects } from '../stages/effects';
import { drawInBetween } from '../render/motion';
import { afterSceneDraw, photoFrame } from '../modes/photo_mode';
import { endReplayDraw, prepareReplayDraw, swapReplayIn } from '../modes/replay';

const BLACK: [number, number, number] = [0, 0, 0];

function fadeNotices(): void {
  const toast = document.getElementById('toast');
  if (toast && shell.globalTime > shell.toastUntil) toast.classList.remove('show');
  const banner = document.getElementById('banner');
  if (banner && shell.globalTime > shell.bannerUntil) banner.classList.remove('show');
}

/**
 * Draws the frame at its moment between the last two steps: the composer below sees the
 * displayed game's in-between values, the simulation its own again afterwards.
 */
export function renderScene(dt: number): void {
  drawInBetween(dt, composeScene);
}

function composeScene(dt: number): void {
  // The loading card covers the whole window: the scene under it is not drawn.
  if (loadingCardHidesScene()) return;
  advanceStageSelect(dt);
  const renderer = pageRenderer();
  if (!renderer) return;
  // Photo mode's held keys and controllers move its camera; a running replay picks the
  // recorded frame at its play head and the camera for it.
  photoFrame(dt);
  prepareReplayDraw();
  // The camera director comes first: it also decides whether a menu scene is showing.
  const inMenu = director(dt).menu;
  reportDisplay(phonePlaying());
  // From here to the render the displayed game shows the replayed frame (if any).
  swapReplayIn();
  try {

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
    const paused = !!shell.game?.record.paused;
    if (!inMenu) animateArena(paused ? 0 : dt, dt);
    // The effects after the fighters and the hitboxes (frozen while paused); in menus they are
    // only taken away.
    drawEffects(shell.engine, paused ? 0 : dt, shell.globalTime, inMenu);

    // The cave's firelight outside the menu phase and on its arena-select preview; the default
    // light everywhere else, set again every frame so that no switch leaves a stale one.
    applyArenaLight(!inMenu && shell.game?.record.phase !== 'menu', shell.stagePreview.open && !inMenu);

    renderer.render();
  } finally {
    endReplayDraw();
  }
  // A photo is copied now, before the browser clears the drawing buffer.
  afterSceneDraw();
  const flash = document.getElementById('screen-flash');
  if (flash) flash.style.opacity = String(inMenu ? 0 : 0.34 * (shell.effects?.flash ?? 0));

  updateHUD(dt);
  fadeNotices();
}
