// What the player sees of the controller layer: the layout wizard's card, its notices, the connect
// banner with its "Button setup" button, the Select + Start shortcut and the relabelled glyphs of
// the help screen.
import { padLayer, setWizardOpener, type PadLayer } from './gamepad_layer';
import { layoutLabel, padFamily, type PadFamily, type RawPad } from './pad_layer';
import { PadWizard, WIZARD_STEPS } from './pad_wizard';
import { readButtons, readGamepads } from './pads';
import { shell } from '../shell/state';

export const NOTICE_MS = 3200;
export const CONNECT_BANNER_MS = 6500;
export const SHORTCUT_POLL_MS = 150;
export const SHORTCUT_HOLD_MS = 2000;
export const GLYPH_POLL_MS = 700;
export const LAYOUT_BUTTON_POLL_MS = 1500;

/** Time and scheduling, replaceable by a driver that steps time itself. */
export interface SetupClock {
  now(): number;
  every(ms: number, fn: () => void): void;
  after(ms: number, fn: () => void): () => void;
  frame(fn: () => void): void;
}

const pageClock: SetupClock = {
  now: () => performance.now(),
  every: (ms, fn) => { setInterval(fn, ms); },
  after: (ms, fn) => {
    const id = setTimeout(fn, ms);
    return () => clearTimeout(id);
  },
  frame: (fn) => { requestAnimationFrame(fn); },
};

/** A pad's id without its parenthesised parts, cut to `limit` characters. */
export function padName(id: string, limit: number): string {
  let name = String(id);
  for (let before = ''; before !== name;) {
    before = name;
    name = name.replace(/\([^()]*\)/g, '');
  }
  return name.trim().slice(0, limit);
}

/** Glyphs that replace the Xbox names; "—" (nothing on that pad) keeps the Xbox name. */
export const GLYPHS: Record<Exclude<PadFamily, 'xb'>, Record<string, string>> = {
  ps: { A: '✕', B: '○', X: '□', Y: '△', LB: 'L1', RB: 'R1', LT: 'L2', RT: 'R2', LS: 'L3', L3: 'L3', RS: 'R3', R3: 'R3', View: 'Share', Start: 'Options' },
  nin: { A: 'B', B: 'A', X: 'Y', Y: 'X', LB: 'L', RB: 'R', LT: 'ZL', RT: 'ZR', LS: 'LS', L3: 'LS', RS: 'RS', R3: 'RS', View: '−', Start: '+' },
  gc: { A: 'A', B: 'B', X: 'X', Y: 'Y', LB: '—', RB: 'Z', LT: 'L', RT: 'R', LS: '—', L3: '—', RS: '—', R3: '—', View: '—', Start: 'Start' },
};

export function glyphFor(family: PadFamily, xbox: string): string {
  if (family === 'xb') return xbox;
  const glyph = GLYPHS[family][xbox];
  return glyph && glyph !== '—' ? glyph : xbox;
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text = ''): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text) node.textContent = text;
  return node;
}

export class PadSetup {
  wizard: PadWizard | null = null;
  private card: HTMLElement;
  private notice: HTMLElement;
  private connect: HTMLElement;
  private hideNotice: (() => void) | null = null;
  private hideConnect: (() => void) | null = null;
  private present = new Set<string>();
  private comboSince = new Map<number, number>();
  private comboSpent = new Set<number>();
  private family: PadFamily = 'xb';
  /** Texts of the last notices, for drivers. */
  readonly notices: string[] = [];

  constructor(private layer: PadLayer, private clock: SetupClock = pageClock) {
    this.card = this.buildCard();
    this.notice = el('div', 'pad-notice');
    this.notice.id = 'pad-notice';
    this.notice.setAttribute('role', 'status');
    this.notice.hidden = true;
    this.connect = el('div', 'pad-connect');
    this.connect.id = 'pad-connect';
    this.connect.hidden = true;
    document.body.append(this.card, this.notice, this.connect);
    window.addEventListener('keydown', (e) => this.keyDown(e), true);
  }

  start(): void {
    this.clock.every(SHORTCUT_POLL_MS, () => this.watch());
    this.clock.every(GLYPH_POLL_MS, () => this.relabelGlyphs());
  }

  /** The 150 ms check: pads that appeared, and Select + Start held. */
  watch(): void {
    this.watchConnections();
    this.watchShortcut();
  }

  // -------------------------------------------------------------------------------------------
  // The wizard

  private buildCard(): HTMLElement {
    const card = el('section', 'pad-wizard');
    card.id = 'pad-wizard';
    card.setAttribute('role', 'dialog');
    card.setAttribute('aria-labelledby', 'pad-wizard-title');
    card.hidden = true;
    const title = el('h2', 'pad-wizard-title', 'CONTROLLER LAYOUT');
    title.id = 'pad-wizard-title';
    const bar = el('div', 'pad-wizard-bar');
    bar.append(el('i', 'pad-wizard-fill'));
    const buttons = el('div', 'pad-wizard-buttons');
    const actions: [string, string, () => void][] = [
      ['skip', 'Skip (not on this pad)', () => this.skip()],
      ['default', 'Use default layout', () => this.useDefault()],
      ['cancel', 'Cancel', () => this.close(null)],
    ];
    for (const [name, label, act] of actions) {
      const b = el('button', `pad-wizard-${name}`, label);
      b.type = 'button';
      b.dataset.act = name;
      b.addEventListener('click', act);
      buttons.append(b);
    }
    card.append(
      title, el('div', 'pad-wizard-name'), el('div', 'pad-wizard-hint', 'Release everything.'),
      el('div', 'pad-wizard-prompt'), el('div', 'pad-wizard-step'), bar, buttons,
    );
    return card;
  }

  openWizard(padIndex?: number): void {
    if (this.wizard) return;
    const pads = this.layer.raw();
    const pad = (padIndex === undefined || padIndex === null ? undefined : pads.find((p) => p.index === padIndex)) ?? pads[0];
    if (!pad) {
      this.showNotice('Connect a controller first, then press any button on it.');
      return;
    }
    this.wizard = new PadWizard(pad, this.clock.now(), padFamily(pad.id));
    this.layer.wizardOpen = true;
    this.card.querySelector('.pad-wizard-name')!.textContent = padName(pad.id, 60);
    this.card.hidden = false;
    this.render();
    this.card.querySelector<HTMLButtonElement>('.pad-wizard-skip')?.focus({ preventScroll: true });
    const tick = () => {
      if (!this.wizard) return;
      this.frame();
      if (this.wizard) this.clock.frame(tick);
    };
    this.clock.frame(tick);
  }

  /** One display frame of the open wizard. */
  frame(): void {
    const wiz = this.wizard;
    if (!wiz) return;
    const pad = this.layer.raw().find((p) => p.index === wiz.index && p.id === wiz.id);
    const state = wiz.frame(pad, this.clock.now());
    this.finishOr(state);
  }

  private skip(): void {
    if (this.wizard) this.finishOr(this.wizard.skip(this.clock.now()));
  }

  private finishOr(state: PadWizard['state']): void {
    const wiz = this.wizard!;
    if (state === 'disconnected') {
      this.close('Controller disconnected.');
    } else if (state === 'finished') {
      const saved = this.layer.saveLayout(wiz.id, wiz.layout());
      if (wiz.hatAxis >= 0) this.layer.hats.remember(wiz, wiz.hatAxis);
      this.close(saved ? 'Layout saved for this controller.' : 'Layout in use; this browser could not save it.');
    } else {
      this.render();
    }
  }

  private useDefault(): void {
    const wiz = this.wizard;
    if (!wiz) return;
    this.layer.removeLayout(wiz.id);
    this.close('Default layout restored.');
  }

  private render(): void {
    const wiz = this.wizard;
    const step = wiz?.current;
    if (!wiz || !step) return;
    const n = wiz.step + 1;
    const set = (cls: string, text: string) => {
      const node = this.card.querySelector(cls)!;
      if (node.textContent !== text) node.textContent = text;
    };
    set('.pad-wizard-prompt', step.prompt);
    set('.pad-wizard-step', `Step ${n} of ${WIZARD_STEPS.length} · waits 6 s, then skips`);
    this.card.classList.toggle('armed', wiz.armed);
    (this.card.querySelector('.pad-wizard-fill') as HTMLElement).style.width = `${(100 * n) / WIZARD_STEPS.length}%`;
  }

  /**
   * Closes the card. Input is cleared as any modal clears it, so whatever is still held from
   * the last step only counts once it is let go.
   */
  close(message: string | null): void {
    if (!this.wizard) return;
    this.wizard = null;
    this.layer.wizardOpen = false;
    this.card.hidden = true;
    const input = shell.input;
    if (input) {
      for (const pad of readGamepads()) input.padPrev.set(pad.index, readButtons(pad, undefined));
      input.clear();
    }
    if (message) this.showNotice(message);
  }

  private keyDown(e: KeyboardEvent): void {
    if (!this.wizard) return;
    if (e.code === 'Escape') {
      e.preventDefault();
      this.close(null);
    }
    // The card has the keyboard while it is open; the menus behind it hear nothing.
    e.stopPropagation();
  }

  // -------------------------------------------------------------------------------------------
  // Notices and the connect banner

  showNotice(text: string): void {
    this.notices.push(text);
    if (this.notices.length > 20) this.notices.shift();
    this.notice.textContent = text;
    this.notice.hidden = false;
    this.hideNotice?.();
    this.hideNotice = this.clock.after(NOTICE_MS, () => { this.notice.hidden = true; });
  }

  private watchConnections(): void {
    const now = new Set<string>();
    for (const pad of this.layer.raw()) {
      const key = `${pad.index}\n${pad.id}`;
      now.add(key);
      if (!this.present.has(key)) this.showConnect(pad);
    }
    this.present = now;
  }

  private showConnect(pad: RawPad): void {
    const { kind, layout } = this.layer.choice(pad);
    this.connect.replaceChildren();
    const text = el('span', 'pad-connect-text', `🎮 ${padName(pad.id, 32)} · ${layoutLabel(kind, layout)}`);
    const button = el('button', 'pad-connect-setup', 'Button setup');
    button.type = 'button';
    button.addEventListener('click', () => {
      this.connect.hidden = true;
      this.openWizard(pad.index);
    });
    this.connect.append(text, button);
    this.connect.hidden = false;
    this.hideConnect?.();
    this.hideConnect = this.clock.after(CONNECT_BANNER_MS, () => { this.connect.hidden = true; });
  }

  // -------------------------------------------------------------------------------------------
  // Select + Start held

  private watchShortcut(): void {
    const now = this.clock.now();
    const seen = new Set<number>();
    for (const pad of readGamepads()) {
      let held = false;
      try {
        held = !!pad.buttons[8]?.pressed && !!pad.buttons[9]?.pressed;
      } catch {
        // A pad that cannot be read holds nothing.
      }
      if (!held) continue;
      seen.add(pad.index);
      if (this.wizard || this.comboSpent.has(pad.index)) continue;
      const since = this.comboSince.get(pad.index) ?? now;
      this.comboSince.set(pad.index, since);
      if (now - since > SHORTCUT_HOLD_MS) {
        this.comboSpent.add(pad.index);
        this.openWizard(pad.index);
      }
    }
    // Let go (or masked while the wizard listens): the next hold starts over.
    for (const index of [...this.comboSince.keys()]) if (!seen.has(index)) this.comboSince.delete(index);
    if (!this.wizard) for (const index of [...this.comboSpent]) if (!seen.has(index)) this.comboSpent.delete(index);
  }

  // -------------------------------------------------------------------------------------------
  // Glyphs of the help screen

  relabelGlyphs(): void {
    const first = this.layer.raw()[0];
    const family = first ? padFamily(first.id) : 'xb';
    const help = document.getElementById('help-modal');
    if (!help) return;
    if (family !== this.family) {
      for (const chip of help.querySelectorAll<HTMLElement>('.glyph[data-xb]')) {
        chip.textContent = chip.dataset.xb!;
        delete chip.dataset.xb;
      }
      this.family = family;
    }
    if (family === 'xb' || help.hidden) return;
    for (const chip of help.querySelectorAll<HTMLElement>('.glyph.pad-btn')) {
      const xbox = chip.dataset.xb ?? chip.textContent ?? '';
      const glyph = glyphFor(family, xbox);
      if (glyph === xbox && chip.dataset.xb === undefined) continue;
      chip.dataset.xb = xbox;
      if (chip.textContent !== glyph) chip.textContent = glyph;
    }
  }
}

let setup: PadSetup | null = null;

export interface PadsDriver {
  /** One display frame of the open wizard. */
  frame(): void;
  /** The 150 ms check (connections, Select + Start) at once. */
  watch(): void;
  /** The 700 ms glyph relabel at once. */
  relabel(): void;
  readonly wizardStep: number | null;
  readonly notices: string[];
}

declare global {
  interface Window {
    ZORV_PADS?: PadsDriver;
  }
}

export function padSetup(): PadSetup | null {
  return setup;
}

/** Once the shell is ready: the card, the banners and their timers. */
export function installPadSetup(clock?: SetupClock): PadSetup | null {
  const layer = padLayer();
  if (!layer || setup) return setup;
  const own = new PadSetup(layer, clock);
  setup = own;
  setWizardOpener((index) => own.openWizard(index));
  own.start();
  // Drivers run the timers' work themselves instead of waiting for display frames.
  window.ZORV_PADS = {
    frame: () => own.frame(),
    watch: () => own.watch(),
    relabel: () => own.relabelGlyphs(),
    get wizardStep() { return own.wizard ? own.wizard.step : null; },
    get notices() { return own.notices.slice(); },
  };
  return setup;
}
