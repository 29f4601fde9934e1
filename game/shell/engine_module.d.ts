// Shape of the engine's WebAssembly module as its bindings export it.

/** One fight simulation instance inside the engine. */
export interface SimHandle {
  start(mode: string, char0: number, palette0: number, char1: number, palette1: number): string;
  setInput(player: number, x: number, y: number, z: number, jump: boolean, guard: boolean,
           blockAll: boolean, actions: string): void;
  step(): void;
  drainEvents(): string;
  snapshot(): string;
  saveState(): string;
  adoptState(json: string): string;
  checksum(): string;
  skipCinematic(): boolean;
  resetStats(): void;
  canControl(fighter: number): boolean;
  gameAddress(): number;
  fighterAddress(index: number): number;
  getGameField(name: string): string;
  setGameField(name: string, json: string): string;
  getFighterField(index: number, name: string): string;
  setFighterField(index: number, name: string, json: string): string;
  delete(): void;
}

export interface EngineModule {
  HEAPF64: Float64Array;
  HEAPU8: Uint8Array;
  Sim: new (seed: number) => SimHandle;
  fieldTable(record: string): string;
  rosterJson(): string;
  rendererCreate(selector: string): string;
  rendererVersion(): string;
  rendererViewport(width: number, height: number): void;
  rendererClear(r: number, g: number, b: number): void;
}

declare global {
  // Defined by the engine script that the page inlines before the shell.
  function createZorvEngine(options?: Record<string, unknown>): Promise<EngineModule>;
}
