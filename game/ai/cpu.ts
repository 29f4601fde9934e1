// The CPU opponent's automation object window.ZORV_CPU: its level table, the kits it plans with,
// and the live game's CPU mind and perception. All of it is computed by the engine.
import { shell } from '../shell/state';

/** One level of the table (EASY, NORMAL, HARD); `gap` is [base, bound]. */
export interface CpuLevel {
  name: string;
  delay: number; block: number; lowBlock: number; duck: number; step: number; knowTrack: number;
  punish: number; punishMin: number; whiff: number; antiAir: number; adapt: number; tech: number;
  gap: [number, number]; string: number; confirm: boolean; breakThrow: number; idle: number;
  throwRate: number; guardUp: number; oki: number; special: number; wall: number; dash: number;
}

export interface CpuKitMove {
  key: string;
  reach: number;
  crouch: boolean;
  /** False for the moves the CPU never presses (d1, d2). */
  choosable: boolean;
  entry: Record<string, unknown>;
}

declare global {
  interface Window {
    ZORV_CPU?: {
      readonly AIP: CpuLevel[];
      kit(char: number): CpuKitMove[];
      mind(): Record<string, unknown> | null;
      perceived(): Record<string, unknown> | null;
    };
  }
}

function engineJson<T>(call: (engine: NonNullable<typeof shell.engine>) => string, fallback: T): T {
  const engine = shell.engine;
  if (!engine) return fallback;
  try {
    return JSON.parse(call(engine)) as T;
  } catch (e) {
    console.error('CPU automation unavailable', e);
    return fallback;
  }
}

let levels: CpuLevel[] | null = null;

export function bindCpu(): void {
  window.ZORV_CPU = {
    get AIP() {
      levels ??= engineJson<CpuLevel[] | null>((e) => e.cpuLevels(), null);
      return levels ?? [];
    },
    kit: (char: number) => engineJson<CpuKitMove[]>((e) => e.cpuKit(Number(char)), []),
    mind: () => engineJson<Record<string, unknown> | null>((e) => e.cpuMind(), null),
    perceived: () => engineJson<Record<string, unknown> | null>((e) => e.cpuPerceived(), null),
  };
}
