// Live views of the simulation's records for the page. Number and flag fields are read and
// written straight in the engine's memory (no copying per frame); every other field (texts,
// lists, nested records) goes through the engine as JSON.
import type { EngineModule, SimHandle } from './engine_module';

interface FieldInfo {
  name: string;
  kind: 'number' | 'bool' | 'other';
  offset: number;
}

export type RecordView = Record<string, unknown>;

const tables = new Map<string, FieldInfo[]>();

function fieldTable(engine: EngineModule, record: string): FieldInfo[] {
  let table = tables.get(record);
  if (!table) {
    table = JSON.parse(engine.fieldTable(record)) as FieldInfo[];
    tables.set(record, table);
  }
  return table;
}

function check(error: string): void {
  if (error) throw new Error(error);
}

function parse(text: string): unknown {
  if (text.startsWith('!')) throw new Error(text.slice(1));
  return JSON.parse(text);
}

function defineFields(
  view: object,
  engine: EngineModule,
  table: FieldInfo[],
  base: () => number,
  getOther: (name: string) => unknown,
  setOther: (name: string, value: unknown) => void,
): void {
  for (const field of table) {
    const { name, kind, offset } = field;
    let desc: PropertyDescriptor;
    if (kind === 'number') {
      desc = {
        get: () => engine.HEAPF64[(base() + offset) >> 3],
        set: (v: unknown) => { engine.HEAPF64[(base() + offset) >> 3] = Number(v); },
      };
    } else if (kind === 'bool') {
      desc = {
        get: () => engine.HEAPU8[base() + offset] !== 0,
        set: (v: unknown) => { engine.HEAPU8[base() + offset] = v ? 1 : 0; },
      };
    } else {
      desc = { get: () => getOther(name), set: (v: unknown) => setOther(name, v) };
    }
    Object.defineProperty(view, name, { ...desc, enumerable: true });
  }
}

/** A fighter record read live from the engine. */
export function fighterView(engine: EngineModule, sim: SimHandle, index: number): RecordView {
  const view: RecordView = {};
  const base = sim.fighterAddress(index);
  defineFields(view, engine, fieldTable(engine, 'fighter'), () => base,
    (name) => parse(sim.getFighterField(index, name)),
    (name, value) => check(sim.setFighterField(index, name, JSON.stringify(value ?? null))));
  return view;
}

/** The game record read live from the engine; `fighters` holds the two fighter views. */
export function gameView(engine: EngineModule, sim: SimHandle): RecordView {
  const view: RecordView = {};
  const base = sim.gameAddress();
  const fighters = [fighterView(engine, sim, 0), fighterView(engine, sim, 1)];
  const table = fieldTable(engine, 'game').filter((f) => f.name !== 'fighters');
  defineFields(view, engine, table, () => base,
    (name) => parse(sim.getGameField(name)),
    (name, value) => check(sim.setGameField(name, JSON.stringify(value ?? null))));
  Object.defineProperty(view, 'fighters', { get: () => fighters, enumerable: true });
  return view;
}
