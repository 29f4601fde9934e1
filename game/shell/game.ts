// The page's handle on the engine's fight simulation: feeds input records, runs steps and
// delivers the events each step raised, in order, to the shell's event sink.
import type { EngineModule, SimHandle } from './engine_module';
import { gameView, type RecordView } from './sim_view';
import { resetMotion, stepLive } from '../render/motion';

/** One player's input for one step. */
export interface InputRecord {
  x: number;
  y: number;
  z: number;
  actions: string[];
  jump: boolean;
  guard: boolean;
  blockAll: boolean;
}

export const NEUTRAL = (): InputRecord => ({
  x: 0, y: 0, z: 0, actions: [], jump: false, guard: false, blockAll: false,
});

/** Copies a caller's record onto a neutral one (missing fields neutral, actions copied). */
export function copyInput(input?: Partial<InputRecord> | null): InputRecord {
  const out = NEUTRAL();
  if (!input) return out;
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  out.x = num(input.x);
  out.y = num(input.y);
  out.z = num(input.z);
  out.actions = Array.isArray(input.actions) ? input.actions.map(String) : [];
  out.jump = !!input.jump;
  out.guard = !!input.guard;
  out.blockAll = !!input.blockAll;
  return out;
}

export interface GameEvent {
  type: string;
  [field: string]: unknown;
}

export type EventSink = (event: GameEvent) => void;

export interface SelectionEntry {
  char: number;
  palette: number;
  /** The garment the player chose for this fighter (its id); none: the fighter's default. */
  garment?: string;
}

/** The pair a match starts with when no selection is given: Thales and Parmenides. */
const DEFAULT_SELECTION: SelectionEntry[] = [{ char: 0, palette: 0 }, { char: 1, palette: 1 }];

/** A driver's selection checked for its form: two {char, palette} records. */
function selectionOf(selection: unknown): SelectionEntry[] {
  if (selection === undefined || selection === null) return DEFAULT_SELECTION;
  if (!Array.isArray(selection) || selection.length !== 2) throw new Error('Invalid fighter selection');
  return selection.map((entry) => {
    if (!entry || typeof entry !== 'object') throw new Error('Invalid fighter selection');
    const { char, palette } = entry as Record<string, unknown>;
    if (typeof char !== 'number' || (palette !== undefined && typeof palette !== 'number')) {
      throw new Error('Invalid fighter selection');
    }
    return { char, palette: palette ?? 0 };
  });
}

/**
 * Puts the game's operations on its live record, so that the one object a driver holds both
 * reads the fields and acts on the game. Hidden from enumeration: the record's fields stay
 * what a listing or JSON of it shows.
 */
function attachOperations(view: RecordView, game: Game): void {
  const ops: Record<string, (...args: never[]) => unknown> = {
    start: (mode: unknown, selection?: unknown) => game.start(String(mode), selectionOf(selection)),
    // step(p1, p2), or step([p1, p2]) with the pair in one list.
    step: (p1?: unknown, p2?: unknown) => {
      const [a, b] = Array.isArray(p1) ? p1 : [p1, p2];
      game.step(a as Partial<InputRecord> | null, b as Partial<InputRecord> | null);
    },
    newRound: () => game.newRound(),
    skipCinematic: () => game.skipCinematic(),
    finishIntro: () => game.run((sim) => sim.finishIntro()),
    completeResult: () => game.run((sim) => sim.completeResult()),
    finishRound: () => game.run((sim) => sim.finishRound()),
    cinematicStep: () => game.run((sim) => sim.cinematicStep()),
    updateView: () => game.run((sim) => sim.updateView()),
    snapshot: () => game.snapshot(),
    resetStats: () => game.run((sim) => sim.resetStats()),
    canControl: (fighter: unknown) => game.sim.canControl(game.fighterIndex(fighter)),
    beginAttack: (fighter: unknown, key: unknown) => game.run((sim) => sim.beginAttack(game.fighterIndex(fighter), String(key))),
    faceOpponent: (fighter: unknown, max: unknown) => game.run((sim) => sim.faceOpponent(game.fighterIndex(fighter), Number(max))),
    emit: (type: unknown, data?: unknown) => {
      const error = game.run((sim) => sim.emit(String(type), JSON.stringify(data ?? {})));
      if (error) throw new Error(error);
    },
    saveState: () => game.saveState(),
    adoptState: (json: string) => game.adoptState(json),
    checksum: () => game.checksum(),
  };
  for (const [name, fn] of Object.entries(ops)) {
    Object.defineProperty(view, name, { value: fn, enumerable: false, writable: false });
  }
}

export class Game {
  readonly sim: SimHandle;
  readonly record: RecordView;

  constructor(private readonly engine: EngineModule, private readonly onEvent: EventSink, seed: number) {
    this.sim = new engine.Sim(seed >>> 0);
    this.sim.display();
    this.record = gameView(engine, this.sim);
    attachOperations(this.record, this);
  }

  start(mode: string, selection: SelectionEntry[] = DEFAULT_SELECTION): void {
    const [a, b] = selection;
    const error = this.sim.start(mode, a.char, a.palette, b.char, b.palette);
    this.flushEvents();
    if (error) throw new Error(error);
  }

  /** The menu phase with the selection's two fighters standing apart (the select screen). */
  enterMenu(selection: SelectionEntry[]): void {
    const [a, b] = selection;
    const error = this.sim.enterMenu(a.char, a.palette, b.char, b.palette);
    this.flushEvents();
    if (error) throw new Error(error);
  }

  /** One simulation step with the two players' records. */
  step(p1?: Partial<InputRecord> | null, p2?: Partial<InputRecord> | null): void {
    const taken = this.stepOverride?.(copyInput(p1));
    if (taken) {
      // Online play ran a frame (or held it while an input is missing) with its own inputs.
      this.flushEvents();
      if (taken === 'ran') for (const watcher of this.stepWatchers) watcher();
      return;
    }
    this.feed(0, copyInput(p1));
    this.feed(1, copyInput(p2));
    stepLive(() => this.sim.step());
    this.flushEvents();
    for (const watcher of this.stepWatchers) watcher();
  }

  /**
   * Takes the step over when it answers (online lockstep: Player I's record is the local
   * input); null leaves the step to the game.
   */
  stepOverride: ((p1: InputRecord) => 'ran' | 'held' | null) | null = null;

  /** Run after every step of this game (not the command list's probes, which step the engine directly). */
  readonly stepWatchers: (() => void)[] = [];

  /** The stage whose boundary (ellipse or wall polygon) clamps the fighters. */
  setStage(id: string): void {
    const error = this.sim.setGameField('stage', JSON.stringify(id));
    if (error) throw new Error(error);
  }

  /** Starts the current round over (the training reset). */
  newRound(): void {
    this.sim.newRound();
    this.flushEvents();
  }

  /**
   * Whether buffered commands get the longer life of a touch-first device. Part of the state,
   * so both sides of an online match agree on it.
   */
  setTouchBuffer(touchFirst: boolean): void {
    const error = this.sim.setGameField('touchBuffer', JSON.stringify(touchFirst));
    if (error) throw new Error(error);
  }

  skipCinematic(): boolean {
    const skipped = this.sim.skipCinematic();
    this.flushEvents();
    return skipped;
  }

  /**
   * Runs one of the engine's operations on the live game and hands the events it raised to
   * the sink, in order, as a step does.
   */
  run<T>(operation: (sim: SimHandle) => T): T {
    const result = operation(this.sim);
    this.flushEvents();
    return result;
  }

  /** The index of a fighter given as its record view or as 0 / 1. */
  fighterIndex(fighter: unknown): number {
    const views = this.record.fighters as RecordView[];
    const index = typeof fighter === 'number' ? fighter : views.indexOf(fighter as RecordView);
    if (index !== 0 && index !== 1) throw new Error('Unknown fighter');
    return index;
  }

  snapshot(): Record<string, unknown> {
    return JSON.parse(this.sim.snapshot());
  }

  saveState(): string {
    return this.sim.saveState();
  }

  adoptState(json: string): void {
    const error = this.sim.adoptState(json);
    if (error) throw new Error(error);
    // The adopted game is not the one the last steps moved: nothing carries over.
    resetMotion();
  }

  checksum(): string {
    return this.sim.checksum();
  }

  private feed(player: number, r: InputRecord): void {
    this.sim.setInput(player, r.x, r.y, r.z, r.jump, r.guard, r.blockAll, r.actions.join(','));
  }

  private flushEvents(): void {
    const text = this.sim.drainEvents();
    if (!text) return;
    for (const event of JSON.parse(text) as GameEvent[]) {
      // Every new round (also those the engine starts by itself) begins the in-between
      // frames over.
      if (event.type === 'round') resetMotion();
      this.onEvent(event);
    }
  }
}
