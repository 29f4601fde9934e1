// window.ZORV_FACES: the face rigs (landmarks, the cached builder) and each drawn fighter's
// face state, for drivers and diagnostics.
import type { EngineModule, FaceLandmarkTable, FaceRigSummary, FaceStateView, Vec3 } from '../shell/engine_module';

export interface FaceAutomation {
  /** The landmark table: eye centres and mouth line per head key, in pixels. */
  readonly LM: FaceLandmarkTable;
  /** The rig of a head key, built through the cache on first use; null without one. */
  build(key: string): FaceRigSummary | null;
  /** Head key to its rig's summary, or null for a head without landmarks or a failed build. */
  readonly cache: Record<string, FaceRigSummary | null>;
  /** The face state of a slot's fighter, or null when he has no face rig. */
  state(slot: number): FaceStateView | null;
  /** Diagnostics: false draws every head without its face (to measure what the face costs). */
  enabled: boolean;
  /** Drops a head's eye capture so that the next pose takes it again. */
  recapture(key: string): void;
}

declare global {
  interface Window {
    ZORV_FACES?: FaceAutomation;
    /** World positions of a slot's two eye centres, or null. */
    zorvEyePoints?: (slot: number) => [Vec3, Vec3] | null;
  }
}

/** Publishes window.ZORV_FACES once the engine is there. */
export function publishFaces(engine: EngineModule): void {
  if (window.ZORV_FACES) return;
  const landmarks = engine.facesLandmarks();
  const faces: FaceAutomation = {
    LM: landmarks,
    build: (key) => engine.facesBuild(key),
    get cache() {
      return engine.facesCache();
    },
    state: (slot) => engine.facesState(slot),
    get enabled() {
      return engine.facesEnabled();
    },
    set enabled(on: boolean) {
      engine.facesSetEnabled(Boolean(on));
    },
    recapture: (key) => engine.facesRecapture(String(key)),
  };
  window.ZORV_FACES = Object.freeze(faces);
  window.zorvEyePoints = (slot) => engine.fightersEyePoints(slot === 1 ? 1 : 0);
}
