// The page's handle on the engine's fight simulation: feeds input records, runs steps and
// delivers the events each step raised, in order, to the shell's event sink.
import type { EngineModule, SimHandle } from './engine_module';
import { gameView, type RecordView } from './sim_view';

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
}

export class Game {
  readonly sim: SimHandle;
  readonly record: RecordView;

  constructor(private readonly engine: EngineModule, private readonly onEvent: EventSink, seed: number) {
    this.sim = new engine.Sim(seed >>> 0);
    this.sim.display();
    this.record = gameView(engine, this.sim);
  }

  start(mode: string, selection: SelectionEntry[]): void {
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
    this.feed(0, copyInput(p1));
    this.feed(1, copyInput(p2));
    this.sim.step();
    this.flushEvents();
    for (const watcher of this.stepWatchers) watcher();
  }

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

  snapshot(): Record<string, unknown> {
    return JSON.parse(this.sim.snapshot());
  }

  saveState(): string {
    return this.sim.saveState();
  }

  adoptState(json: string): void {
    const error = this.sim.adoptState(json);
    if (error) throw new Error(error);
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
    for (const event of JSON.parse(text) as GameEvent[]) this.onEvent(event);
  }
}
