// Boot: creates the engine's objects in their fixed order, then hands over to the title menu.
import { bindFrameData } from '../ai/index';
import { bindAudioButton, SoundSystem } from '../audio/sound';
import { createRenderer, programsReady } from '../render/renderer';
import { MenuFlames } from '../render/menu_flames';
import { arenaForMatch, initArenas } from '../stages/arena';
import { InputManager } from '../controls/input_manager';
import { syncSettings } from './apply_settings';
import { HEAD_KEYS, installPlatoTexture, loadAssets, publishAssetAutomation } from '../fighter/assets';
import { createAutomation } from './automation';
import { touchFirstDevice } from './device';
import { installSound, watchFighters } from './sound_wiring';
import { matchResultTakers, onGameEvent } from './events';
import { startFrameLoop } from './frame_loop';
import { Game } from './game';
import { bindHud, resetHudForMatch } from './hud/hud';
import { onMatchStarted, rematch } from './screens/match_start';
import { connectStatus, menuNavigate, pause, trainingReset } from './input_hooks';
import { publishBannerAutomation } from './notices/banner';
import { watchControllerChip } from './notices/controller_chip';
import { bindModals } from './modals/index';
import { installPadSetup } from '../controls/pad_setup';
import { installTouchControls } from '../controls/touch_controls';
import { setMatchActions } from './modals/match_modal';
import { setPauseActions } from './modals/pause_menu';
import { installReplay } from '../modes/replay_install';
import { PortraitJobs } from './portraits';
import { settings } from './settings';
import { syncStageUI } from './stage_choice';
import { installLoadingCard } from './screens/loading_card';
import { installGarments } from '../fighter/garments';
import { installStageSelect } from './screens/stage_select';
import { shell } from './state';
import { createEffects } from '../stages/effects';
import { addLobbyAutomation, bindMenus } from './screens/bind_menus';
import { goCharacterSelect, goMenu, syncSelection } from './screens/lobby';
import { installStory, storyRematch } from '../modes/story';
import { installDialogue } from '../modes/story_dialogue';
import { installOnline } from '../online/session';
import { drawGuard } from './draw_guard';

declare global {
  interface Window {
    __ZORV_BOOT__?: () => Promise<void>;
    __ZORV_BOOT_FINISH__?: () => void;
    __ZORV_BOOT_WAITING__?: boolean;
    __ZORV_SPLASH_READY__?: boolean;
    ZORV_ERROR?: string;
    TESSK_ERROR?: string;
  }
}

const $ = (id: string) => document.getElementById(id);

function status(text: string): void {
  const el = $('load-status');
  if (el) el.textContent = text;
}

function progress(fraction: number): void {
  const el = $('load-progress');
  if (el) el.style.width = `${Math.round(fraction * 1000) / 10}%`;
}

/** A boot step's start, on the page's performance timeline (read by the boot bench). */
function mark(step: string): void {
  performance.mark(`zorv-boot:${step}`);
}

function seed(): number {
  const buf = new Uint32Array(1);
  crypto.getRandomValues(buf);
  return buf[0];
}

/**
 * Opens the title menu when boot hands over. Until the menus exist that is the screen name and
 * menu input; the title menu replaces it through setOpenTitleMenu.
 */
export let openTitleMenu = (): void => {
  shell.screen = 'main';
  if (shell.input) shell.input.menuMode = true;
};

export function setOpenTitleMenu(open: () => void): void {
  openTitleMenu = open;
}

async function bootSteps(): Promise<void> {
  mark('engine');
  shell.engine = await createZorvEngine();
  const engine = shell.engine;
  mark('renderer');

  // 1. The renderer on the scene canvas (throws its message without WebGL2).
  const renderer = createRenderer(engine, '#stage');
  shell.webglVersion = engine.rendererVersion();

  // 2. The menu flames; without them the canvas keeps its static gradient.
  mark('flames');
  try {
    const canvas = $('menu-fire');
    if (!(canvas instanceof HTMLCanvasElement)) throw new Error('No flame canvas');
    shell.flames = new MenuFlames(canvas);
  } catch (e) {
    console.warn('Using static flame background.', e);
  }

  // 3. Sound; the context may only start after a gesture, so unlocking waits for one.
  mark('sound');
  shell.sound = new SoundSystem();
  installSound(shell.sound);
  shell.sound.unlock();

  // 4. The characters' meshes and textures.
  mark('assets');
  status('Assembling the fighters…');
  // Each portrait is requested as soon as its head is in; the GPU draws it meanwhile.
  const portraits: string[] = [];
  const programs = programsReady(engine);
  programs.catch(() => {});  // reported through the portraits
  const portraitJobs = new PortraitJobs(engine, portraits, programs);
  const assets = await loadAssets(engine, (fraction) => progress(0.85 * fraction), (key) => {
    const k = (HEAD_KEYS as readonly string[]).indexOf(key);
    if (k >= 0) portraitJobs.request(k);
  });
  shell.assets = { keys: assets.keys, portraits };
  publishAssetAutomation(engine, assets, installPlatoTexture(engine));

  // 5. One portrait per fighter for the select screen.
  mark('portraits');
  status('Rendering the character portraits…');
  await portraitJobs.finished();
  progress(0.94);

  // 6. The default arena.
  mark('arena');
  status('Opening the Aegean Meadow…');
  initArenas(engine);
  shell.arena = arenaForMatch(renderer, 'aegean');

  // 7. Effects, the simulation (reporting to the shell's event sink) and the input manager.
  mark('game');
  shell.effects = createEffects(engine);
  shell.game = new Game(engine, onGameEvent, seed());
  watchFighters(shell.sound, shell.game);
  shell.game.setStage(shell.arena.id);
  shell.game.setTouchBuffer(touchFirstDevice());
  shell.input = new InputManager(menuNavigate, pause, trainingReset, connectStatus);
  progress(1);

  // 8. Ready; the menus are bound, the settings applied and the selection drawn.
  mark('menus');
  shell.ready = true;
  // Story locks are published before the menus first draw the selection.
  installStory();
  installDialogue();
  bindMenus();
  setOpenTitleMenu(goMenu);
  const audioButton = $('audio-enable');
  if (audioButton) {
    bindAudioButton(audioButton, shell.sound, (muted) => {
      settings.muted = muted;
      syncSettings();
    });
  }
  installStageSelect();
  installLoadingCard();
  installGarments();
  bindModals();
  installReplay();
  installPadSetup();
  installTouchControls();
  // A rematch during a story bout restarts the chapter's bout (same rival, arena, difficulty).
  setPauseActions({ rematch: () => { if (!storyRematch()) rematch(); }, goMenu });
  setMatchActions({ rematch, fighterSelect: () => goCharacterSelect(shell.selectMode) });
  syncStageUI();
  syncSettings();
  syncSelection();
  bindHud();
  bindFrameData();
  onMatchStarted(resetHudForMatch);
  watchControllerChip();
  const game = shell.game;
  installOnline({
    setStepOverride: (fn) => { game.stepOverride = fn; },
    setDrawGuard: (before, after) => { drawGuard.before = before; drawGuard.after = after; },
    onMatchResult: (fn) => { matchResultTakers.push(fn); },
  });

  // 9. Hand over to the title menu once the splash has run its course.
  window.__ZORV_BOOT_FINISH__ = () => {
    if (!shell.ready) return;
    mark('title-menu');
    const loading = $('loading');
    if (loading) loading.hidden = true;
    openTitleMenu();
    $('banner')?.classList.remove('show');
    window.__ZORV_BOOT_WAITING__ = false;
  };
  if (window.__ZORV_SPLASH_READY__) window.__ZORV_BOOT_FINISH__();
  else window.__ZORV_BOOT_WAITING__ = true;
  setTimeout(() => {
    if (window.__ZORV_BOOT_WAITING__) window.__ZORV_BOOT_FINISH__?.();
  }, 2600);

  // 10. Automation.
  mark('ready');
  const zorv = addLobbyAutomation(createAutomation());
  window.ZORV = zorv;
  window.TESSK = zorv;
  publishBannerAutomation();

  // 11. The frame loop.
  startFrameLoop(zorv);
}

function showFailure(error: unknown): void {
  const err = error instanceof Error ? error : new Error(String(error));
  console.error(err);
  const loading = $('loading');
  if (loading) loading.hidden = false;
  const splash = $('publisher-splash');
  if (splash) splash.hidden = true;
  const loader = $('fight-loader');
  if (loader) loader.hidden = false;
  status(err.message);
  const bar = $('load-progress');
  if (bar) {
    bar.style.width = '100%';
    bar.style.background = '#be6666';
  }
  shell.bootErrors = err.stack ?? err.message;
  window.ZORV_ERROR = shell.bootErrors;
  window.TESSK_ERROR = shell.bootErrors;
}

let booted: Promise<void> | null = null;

/** Runs once; later calls return the same promise. */
export function boot(): Promise<void> {
  if (!booted) booted = bootSteps().catch(showFailure);
  return booted;
}
