// The controller setup screen: per player, the ten bindings (remapped through the input
// manager's capture), deadzone, vibration, slot swap and restore, a live monitor of what the
// controller sends, and an input test that lets every button through to the monitor.
import type { MenuAction } from '../../controls/keymap';
import type { MenuSource } from '../../controls/input_manager';
import { buttonName, copyPadMap, type PadControl } from '../../controls/pad_map';
import { readGamepads } from '../../controls/pads';
import { addCloseGuard, onModalOpen } from '../modals';
import { onControllersChanged } from '../notices/controller_chip';
import { persist, settings } from '../settings';
import { shell } from '../state';
import { toast } from '../toast';

export const BINDING_LABELS: readonly (readonly [PadControl, string])[] = [
  ['guard', 'HOLD · GUARD'],
  ['lp', '1 · LEFT PUNCH'],
  ['rp', '2 · RIGHT PUNCH'],
  ['lk', '3 · LEFT KICK'],
  ['rk', '4 · RIGHT KICK'],
  ['bothP', '1+2 · SIGNATURE SPECIAL · FULL METER'],
  ['bothK', '3+4 · SPINNING KICK'],
  ['throw', '1+3 · LEFT THROW'],
  ['throwR', '2+4 · RIGHT THROW'],
  ['super', 'SUPER ART'],
];

const DEADZONE_STEPS = [16, 20, 24, 28, 32, 36];
const IDLE_MESSAGE = 'Select an action to change its button. Release, then press the new button.';
const TEST_MESSAGE = 'Test any button or direction. Menu navigation is disabled. Start / Options or Esc stops the test.';
const LAYOUT_BUTTON_ID = 'zorv-layout-btn';
const LAYOUT_BUTTON_TEXT = 'SET UP CONTROLLER LAYOUT (GAMECUBE, USB & OTHER PADS)';
const LAYOUT_CHECK_MS = 1500;

const $ = (id: string) => document.getElementById(id);

/** The next deadzone in percent: the step after the one within 1.5 points, else 16. */
export function nextDeadzone(percent: number): number {
  const at = DEADZONE_STEPS.findIndex((s) => Math.abs(s - percent) <= 1.5);
  return at < 0 ? DEADZONE_STEPS[0] : DEADZONE_STEPS[(at + 1) % DEADZONE_STEPS.length];
}

function padNameOf(id: string): string {
  let name = id;
  for (let before = ''; before !== name;) {
    before = name;
    name = name.replace(/\([^()]*\)/g, '');
  }
  return name.trim();
}

function setText(el: HTMLElement | null, text: string): void {
  if (el && el.textContent !== text) el.textContent = text;
}

function message(text: string): void {
  setText($('pad-message'), text);
}

/** Copies the two maps, the deadzone and the vibration switch into the settings and stores them. */
function save(): void {
  const input = shell.input;
  if (!input) return;
  settings.padMaps = [copyPadMap(input.maps[0]), copyPadMap(input.maps[1])];
  settings.deadzone = input.deadzone;
  settings.rumble = input.rumbleEnabled;
  persist();
}

function slotPad(player: number) {
  const index = shell.input?.slots[player];
  if (index === null || index === undefined) return undefined;
  return readGamepads().find((p) => p.index === index);
}

/** Everything but the live monitor. */
export function refreshControllerModal(): void {
  const input = shell.input;
  const player = shell.controllerPlayer;
  setText($('pad-player'), `CONFIGURE PLAYER ${player === 0 ? 'I' : 'II'}`);
  const id = input?.padIds[player] ?? null;
  const pad = slotPad(player);
  setText($('pad-status'), id === null
    ? 'No controller assigned. Connect a pad and press a button.'
    : `${id}${(pad?.mapping ?? '') === 'standard' ? ' · STANDARD LAYOUT' : ' · NONSTANDARD: CHECK BUTTONS'}`);
  const capturing = input?.capture?.slot === player ? input.capture.action : null;
  for (const [control, label] of BINDING_LABELS) {
    const button = document.querySelector<HTMLButtonElement>(`#pad-bindings button[data-control="${control}"]`);
    if (!button) continue;
    setText(button.querySelector('.pad-bind-label') as HTMLElement, label);
    setText(button.querySelector('.pad-bind-button') as HTMLElement, input ? buttonName(input.maps[player][control]) : '');
    button.classList.toggle('capturing', capturing === control);
    button.disabled = shell.controllerTesting;
  }
  if (input) {
    setText($('pad-deadzone'), `STICK DEADZONE: ${Math.round(input.deadzone * 100)}%`);
    setText($('pad-rumble'), `VIBRATION: ${input.rumbleEnabled ? 'ON' : 'OFF'}`);
  }
  setText($('pad-test'), shell.controllerTesting ? 'STOP TEST · START / OPTIONS / ESC' : 'START INPUT TEST');
  $('controller-modal')?.classList.toggle('testing', shell.controllerTesting);
}

/** The live monitor: held actions, raw stick and direction output. */
export function refreshMonitor(): void {
  const input = shell.input;
  if (!input) return;
  const player = shell.controllerPlayer;
  const held = input.padHeld[player];
  for (const mark of document.querySelectorAll<HTMLElement>('#controller-modal .pad-diamond [data-control]')) {
    mark.classList.toggle('pressed', held.has(mark.dataset.control as PadControl));
  }
  const state = input.padStates[player];
  const [x, y] = state.rawAxes;
  setText($('pad-axes'), `STICK ${x.toFixed(2)}, ${y.toFixed(2)} · OUTPUT ${state.x}, ${state.y}`);
  const labels = BINDING_LABELS.filter(([c]) => held.has(c)).map(([, label]) => label);
  setText($('pad-chord'), labels.length ? labels.join(' + ') : 'No attack buttons held');
}

function setTesting(on: boolean): void {
  if (shell.controllerTesting === on) return;
  shell.controllerTesting = on;
  shell.input?.clear();
  message(on ? TEST_MESSAGE : IDLE_MESSAGE);
  refreshControllerModal();
}

/**
 * Menu actions while the input test runs: Start / Options, Enter and Escape end it; every
 * other action is ignored so that its button can be tested. True when the action was taken.
 */
export function controllerTestTakes(action: MenuAction, source: MenuSource): boolean {
  if (!shell.controllerTesting || shell.modal !== 'controller') return false;
  if (action === 'start' || (action === 'back' && source === 'keyboard')) setTesting(false);
  return true;
}

function startCapture(control: PadControl, label: string): void {
  const input = shell.input;
  if (!input || shell.controllerTesting) return;
  if (input.capture) input.cancelCapture('Mapping unchanged.');
  message(`Release all buttons, then press a new button for ${label}. Esc / Start cancels.`);
  const started = input.captureBinding(shell.controllerPlayer, control, (button, text) => {
    message(text);
    if (button !== null) save();
    refreshControllerModal();
  });
  if (started) refreshControllerModal();
}

function ensureLayoutButton(): void {
  if ($(LAYOUT_BUTTON_ID)) return;
  const test = $('pad-test');
  if (!test) return;
  const button = document.createElement('button');
  button.id = LAYOUT_BUTTON_ID;
  button.type = 'button';
  button.textContent = LAYOUT_BUTTON_TEXT;
  button.addEventListener('click', () => window.__zorvPads?.openWizard());
  test.after(button);
}

let monitoring = false;

function monitorWhileOpen(): void {
  if (monitoring) return;
  monitoring = true;
  const frame = () => {
    if (shell.modal !== 'controller') {
      monitoring = false;
      return;
    }
    refreshMonitor();
    // A capture that ended by itself (timeout, Start) redraws the binding it held.
    const capturing = document.querySelector('#pad-bindings .capturing');
    if (capturing && !shell.input?.capture) refreshControllerModal();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

declare global {
  interface Window {
    /** Draws the controller screen's live monitor once, for drivers. */
    ZORV_CONTROLLER_MONITOR?: () => void;
  }
}

export function bindControllerModal(): void {
  window.ZORV_CONTROLLER_MONITOR = () => {
    refreshMonitor();
    refreshControllerModal();
  };
  const list = $('pad-bindings');
  if (list && !list.childElementCount) {
    for (const [control, label] of BINDING_LABELS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'pad-bind';
      button.dataset.control = control;
      const name = document.createElement('span');
      name.className = 'pad-bind-label';
      name.textContent = label;
      const bound = document.createElement('b');
      bound.className = 'pad-bind-button';
      button.append(name, bound);
      button.addEventListener('click', () => startCapture(control, label));
      list.append(button);
    }
  }
  $('pad-player')?.addEventListener('click', () => {
    shell.input?.capture && shell.input.cancelCapture('Mapping unchanged.');
    shell.controllerPlayer = shell.controllerPlayer === 0 ? 1 : 0;
    message(IDLE_MESSAGE);
    refreshControllerModal();
  });
  $('pad-deadzone')?.addEventListener('click', () => {
    const input = shell.input;
    if (!input) return;
    input.deadzone = nextDeadzone(input.deadzone * 100) / 100;
    save();
    refreshControllerModal();
  });
  $('pad-rumble')?.addEventListener('click', () => {
    const input = shell.input;
    if (!input) return;
    input.rumbleEnabled = !input.rumbleEnabled;
    save();
    refreshControllerModal();
  });
  $('pad-rumble-test')?.addEventListener('click', () => {
    const exposed = shell.input?.rumble(shell.controllerPlayer, 0.65, 180, true) ?? false;
    toast(exposed ? 'Vibration request sent to this controller.' : 'This controller/browser does not expose vibration.');
  });
  $('pad-swap')?.addEventListener('click', () => {
    shell.input?.swapSlots();
    toast('Player controller slots swapped.');
    refreshControllerModal();
  });
  $('pad-restore')?.addEventListener('click', () => {
    const input = shell.input;
    if (!input) return;
    input.resetMapping(shell.controllerPlayer);
    save();
    message('Default four-limb layout restored for this player.');
    refreshControllerModal();
  });
  $('pad-test')?.addEventListener('click', () => setTesting(!shell.controllerTesting));
  // Closing the screen during the test only ends the test.
  addCloseGuard(() => {
    if (!shell.controllerTesting || shell.modal !== 'controller') return false;
    setTesting(false);
    return true;
  });
  onModalOpen('controller', () => {
    ensureLayoutButton();
    if (!shell.input?.capture) message(IDLE_MESSAGE);
    refreshControllerModal();
    monitorWhileOpen();
  });
  onControllersChanged(() => {
    if (shell.modal === 'controller') refreshControllerModal();
  });
  ensureLayoutButton();
  setInterval(ensureLayoutButton, LAYOUT_CHECK_MS);
  // The slot's pad can appear a frame after the modal opens.
  setInterval(() => { if (shell.modal === 'controller') refreshControllerModal(); }, 500);
}
