// Boot: creates the engine's objects in their fixed order, then hands over to the title menu.
import { createAutomation } from './automation';
import { onGameEvent } from './events';
import { startFrameLoop } from './frame_loop';
import { Game } from './game';
import { shell } from './state';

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

function seed(): number {
  const buf = new Uint32Array(1);
  crypto.getRandomValues(buf);
  return buf[0];
}

async function bootSteps(): Promise<void> {
  shell.engine = await createZorvEngine();
  const engine = shell.engine;

  // 1. The renderer on the scene canvas.
  const failure = engine.rendererCreate('#stage');
  if (failure) throw new Error(failure);
  shell.webglVersion = engine.rendererVersion();

  // 7. The simulation, reporting to the shell's event sink.
  shell.game = new Game(engine, onGameEvent, seed());
  progress(1);

  // 8. Ready.
  shell.ready = true;

  // 9. Hand over to the title menu once the splash has run its course.
  window.__ZORV_BOOT_FINISH__ = () => {
    if (!shell.ready) return;
    const loading = $('loading');
    if (loading) loading.hidden = true;
    shell.screen = 'main';
    window.__ZORV_BOOT_WAITING__ = false;
  };
  if (window.__ZORV_SPLASH_READY__) window.__ZORV_BOOT_FINISH__();
  else window.__ZORV_BOOT_WAITING__ = true;
  setTimeout(() => {
    if (window.__ZORV_BOOT_WAITING__) window.__ZORV_BOOT_FINISH__?.();
  }, 2600);

  // 10. Automation.
  const zorv = createAutomation();
  window.ZORV = zorv;
  window.TESSK = zorv;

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
