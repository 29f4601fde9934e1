// The translating controller query. It takes the place of navigator.getGamepads, so that the input
// manager, the command list and anything else that asks the browser for controllers sees every pad
// in the standard layout. The query it wraps stays reachable as the raw list.
import {
  chooseLayout, HatMemory, padFamily, parseLayout, PROFILES, restingPad, translatePad,
  type LayoutKind, type PadFamily, type PadLayout, type PadProfile, type RawPad, type TranslatedPad,
} from './pad_layer';

export const LAYOUT_KEY_PREFIX = 'zorv-padlayout:';

type Query = () => ArrayLike<RawPad | null | undefined> | null | undefined;

/** Local storage as this layer uses it; every access may throw. */
export interface LayoutStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

interface PadChoice {
  kind: LayoutKind;
  layout: PadLayout | null;
}

export class PadLayer {
  readonly hats = new HatMemory();
  /** True while the layout wizard listens: every translated pad then reads at rest. */
  wizardOpen = false;
  /** Per id: the stored layout (null when none or unusable), read once. */
  private stored = new Map<string, PadLayout | null>();
  /** Per mapping, then id: the layout in use (nested so that a query builds no key strings). */
  private choices = new Map<string, Map<string, PadChoice>>();
  private readonly empty: RawPad[] = [];

  constructor(private rawQuery: Query, private store: LayoutStore | null) {}

  /** The browser's own list, connected pads only. */
  raw(): RawPad[] {
    let list: ArrayLike<RawPad | null | undefined> | null | undefined;
    try {
      list = this.rawQuery();
    } catch {
      return this.empty;
    }
    const out: RawPad[] = [];
    if (!list) return out;
    for (let i = 0; i < list.length; i++) {
      const pad = list[i];
      if (pad && pad.connected !== false) out.push(pad);
    }
    return out;
  }

  /** The translating query: the browser's list, each pad in the standard layout. */
  query(): (RawPad | TranslatedPad | null)[] {
    let list: ArrayLike<RawPad | null | undefined> | null | undefined;
    try {
      list = this.rawQuery();
    } catch {
      list = null;
    }
    const out: (RawPad | TranslatedPad | null)[] = [];
    if (!list) return out;
    for (let i = 0; i < list.length; i++) {
      const pad = list[i];
      out.push(pad ? this.translate(pad) : null);
    }
    return out;
  }

  translate(pad: RawPad): RawPad | TranslatedPad {
    try {
      if (this.wizardOpen) return restingPad(pad);
      const { layout } = this.choice(pad);
      if (!layout) return pad;
      return translatePad(pad, layout, this.hats.axisOf(pad));
    } catch {
      return pad;
    }
  }

  /** The layout a pad plays with and how it was chosen. */
  choice(pad: Pick<RawPad, 'id' | 'mapping'>): PadChoice {
    const mapping = pad.mapping ?? '';
    let byId = this.choices.get(mapping);
    if (!byId) this.choices.set(mapping, (byId = new Map()));
    let choice = byId.get(pad.id);
    if (!choice) {
      choice = chooseLayout(pad, this.storedLayout(pad.id));
      byId.set(pad.id, choice);
    }
    return choice;
  }

  storedLayout(id: string): PadLayout | null {
    if (this.stored.has(id)) return this.stored.get(id)!;
    let layout: PadLayout | null = null;
    try {
      layout = parseLayout(this.store?.getItem(LAYOUT_KEY_PREFIX + id));
    } catch {
      layout = null;
    }
    this.stored.set(id, layout);
    return layout;
  }

  /**
   * Puts a recorded layout in use for this pad id and stores it; false when storage refused
   * it (the layout still applies until the page closes).
   */
  saveLayout(id: string, layout: PadLayout): boolean {
    this.remember(id, layout);
    try {
      if (!this.store) return false;
      this.store.setItem(LAYOUT_KEY_PREFIX + id, JSON.stringify(layout));
      return true;
    } catch {
      return false;
    }
  }

  /** Forgets the recorded layout of this pad id; the built-in choice applies again. */
  removeLayout(id: string): void {
    this.remember(id, null);
    try {
      this.store?.removeItem(LAYOUT_KEY_PREFIX + id);
    } catch {
      // Storage refused: the stored copy stays, but this page plays with the default.
    }
  }

  private remember(id: string, layout: PadLayout | null): void {
    this.stored.set(id, layout);
    for (const byId of this.choices.values()) byId.delete(id);
  }
}

export interface PadsAutomation {
  readonly profiles: readonly PadProfile[];
  family(id: string): PadFamily;
  raw(): RawPad[];
  openWizard(padIndex?: number): void;
}

declare global {
  interface Window {
    __zorvPads?: PadsAutomation;
  }
}

let installed: PadLayer | null = null;

export function padLayer(): PadLayer | null {
  return installed;
}

/** Opens the wizard; the setup screens plug themselves in here once they exist. */
let wizardOpener: (padIndex?: number) => void = () => {};

export function setWizardOpener(open: (padIndex?: number) => void): void {
  wizardOpener = open;
}

function pageStorage(): LayoutStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/**
 * Replaces navigator.getGamepads by the translating query, wrapping whatever query is there
 * now (a test double installed before the page's scripts included). The property stays
 * writable and configurable, so a driver can still replace it later.
 */
export function installPadLayer(): PadLayer {
  if (installed) return installed;
  const nav = navigator as Navigator & { getGamepads?: Query };
  const original = typeof nav.getGamepads === 'function' ? nav.getGamepads : null;
  const rawQuery: Query = original ? () => original.call(nav) : () => [];
  const layer = new PadLayer(rawQuery, pageStorage());
  const translating = () => layer.query();
  try {
    Object.defineProperty(nav, 'getGamepads', {
      value: translating, writable: true, configurable: true, enumerable: true,
    });
  } catch {
    // A navigator that refuses the property keeps its own query; pads then arrive untranslated.
  }
  installed = layer;
  window.__zorvPads = {
    profiles: PROFILES,
    family: (id: string) => padFamily(id),
    raw: () => layer.raw(),
    openWizard: (padIndex?: number) => wizardOpener(padIndex),
  };
  return layer;
}
