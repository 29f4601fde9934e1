// Shape of the engine's WebAssembly module as its bindings export it.

/** One fight simulation instance inside the engine. */
/** A keyed move's plan: keyed body descriptions, spin keys, pivot and blend windows. */
export interface GroundPlan {
  keys: [number, Record<string, Vec3 | number>][];
  spin: [number, number][];
  linearSpin: [number, number, number] | null;
  pivot: Vec3;
  blendIn: number;
  blendOut: [number, number];
  upperBody: boolean;
}

/** A built body: 17 [start, end] segments, their twists and guides (null where none). */
export interface GroundBuilt {
  segments: [Vec3, Vec3][];
  twists: number[];
  guides: (Vec3 | null)[];
}

/** A head's face rig as the page reports it. */
export interface FaceRigSummary {
  s: number;
  width: number;
  height: number;
  capRect: [number, number, number, number];
  capture: boolean;
}

/** A drawn fighter's face state and the face record last written. */
export interface FaceStateView {
  expressions: { effort: number; pain: number; smile: number; ko: number; focus: number };
  blink: number;
  blinkPhase: number;
  countdown: number;
  double: boolean;
  gaze: [number, number];
  saccade: [number, number];
  record: { eye: number[]; d: number[]; gaze: number[]; capRect: number[]; capture: boolean };
}

/** Face landmarks in pixels of the 400-pixel front view, per head key. */
export type FaceLandmarkTable = Record<string, { eye1: [number, number]; eye2: [number, number]; mouth: [number, number] }>;

export interface SimHandle {
  start(mode: string, char0: number, palette0: number, char1: number, palette1: number): string;
  enterMenu(char0: number, palette0: number, char1: number, palette1: number): string;
  /** Makes this the simulation the page draws. */
  display(): void;
  setInput(player: number, x: number, y: number, z: number, jump: boolean, guard: boolean,
           blockAll: boolean, actions: string): void;
  step(): void;
  drainEvents(): string;
  snapshot(): string;
  saveState(): string;
  adoptState(json: string): string;
  checksum(): string;
  skipCinematic(): boolean;
  newRound(): void;
  resetStats(): void;
  canControl(fighter: number): boolean;
  finishIntro(): void;
  completeResult(): void;
  finishRound(): void;
  cinematicStep(): void;
  updateView(): void;
  /** Starts the move `key` for the fighter; true when it started. */
  beginAttack(fighter: number, key: string): boolean;
  faceOpponent(fighter: number, max: number): void;
  /** Raises a catalogued event with the fields of a JSON record; "" or why it was refused. */
  emit(type: string, dataJson: string): string;
  gameAddress(): number;
  fighterAddress(index: number): number;
  getGameField(name: string): string;
  setGameField(name: string, json: string): string;
  getFighterField(index: number, name: string): string;
  setFighterField(index: number, name: string, json: string): string;
  /** The fight's random source: seeded, and its one word of state read and set. */
  seedRandom(seed: number): void;
  randomState(): number;
  setRandomState(state: number): void;
  delete(): void;
}

/** The lockstep core of online play (game/online), driving the displayed game. */
export interface OnlineHandle {
  connected(now: number): void;
  heard(now: number): void;
  begin(host: boolean, delay: number, seed: number): void;
  end(): void;
  running(): boolean;
  step(x: number, y: number, z: number, jump: boolean, guard: boolean, blockAll: boolean,
       actions: string, now: number): boolean;
  /** "" when used, otherwise why the message was dropped. */
  receive(text: string, now: number): string;
  /** Messages to send as JSON texts separated by newlines. */
  takeOutgoing(): string;
  /** 0 ok, 1 stalled, 2 lost, 3 timed out. */
  health(now: number): number;
  stalled(now: number): boolean;
  state(): string;
  frame(): number;
  delay(): number;
  resyncs(): number;
  snapshotMessage(): string;
  beforeDraw(): void;
  afterDraw(): boolean;
  delete(): void;
}

export interface EngineModule {
  HEAPF64: Float64Array;
  HEAPU8: Uint8Array;
  _malloc(bytes: number): number;
  _free(address: number): void;
  Sim: new (seed: number) => SimHandle;
  Online: new () => OnlineHandle;
  onlineHashState(): number;
  onlineHashText(): string;
  onlineDelayForPing(ping: number): number;
  fieldTable(record: string): string;
  rosterJson(): string;
  palettesJson(): string;
  /** Number of tunic palettes. */
  paletteCount(): number;
  /** The pre-fight dialogue tables (game/modes). */
  dialogueJson(): string;
  // Frame data (game/ai): tables measured in private sandbox games, as JSON.
  /** The frame table of a character (built on first use; "[]" while it is being built). */
  frameTable(char: number): string;
  frameTableReady(char: number): boolean;
  /** A table measured afresh, past the cache. */
  frameTableFresh(char: number): string;
  /** {move, measurement} of a measurement over the distances, or null when the move cannot start. */
  frameMeasure(char: number, key: string, block: boolean): string;
  frameSimOnce(char: number, key: string, block: boolean, distance: number): string;
  frameKeyOf(key: string, label: string): string;
  /** The best punisher's entry, or null. */
  frameBestPunisher(char: number, advantage: number): string;
  /** Move records by id (move key, or "d:" + key made crouching). */
  frameMoveRecords(char: number): string;
  frameCellText(known: boolean, value: number, tag: string, hitCell: boolean): string;
  frameColourClass(known: boolean, value: number, tag: string): string;
  /** Draws the hitbox display for this frame; the pieces drawn as JSON. */
  hitboxesDraw(on: boolean): string;
  // CPU opponent (game/ai), as JSON.
  /** The level table: three records in level order, `gap` as [base, bound]. */
  cpuLevels(): string;
  /** A character's kit: [{key, reach, crouch, choosable, entry}]. */
  cpuKit(char: number): string;
  /** The displayed game's CPU mind, or null when no CPU plays. */
  cpuMind(): string;
  /** The rival snapshot the displayed game's CPU sees, or null when no CPU plays. */
  cpuPerceived(): string;
  /** Creates the page's renderer on a canvas; "" on success, else the message to show. */
  rendererCreate(selector: string, display: DisplayInfo): string;
  rendererVersion(): string;
  /** The renderer's programs: "ready", "pending" (still compiling; never with `wait`) or the shader's error. */
  rendererPrograms(wait: boolean): string;
  /** The page's renderer (owned by the engine: never delete the handle). */
  pageRenderer(): RendererHandle;
  // Camera director (game/render/director.ts describes the records).
  /** One frame of the director over the displayed game. */
  directorFrame(page: Record<string, unknown>): import('../render/director').DirectorFrame;
  /** A `hit` or `wallSplat` of the displayed game, at wall-clock `now` seconds. */
  directorEvent(event: Record<string, unknown>, now: number, replayRunning: boolean): void;
  /** The step-rate factor of the running impact (1 without one). */
  directorTimeScale(now: number): number;
  // In-between frames of the displayed game (game/render/motion.ts).
  motionBeforeStep(): void;
  motionAfterStep(): void;
  /** Writes the in-between values for a frame of `dt` seconds at rate `slow`; the fraction drawn. */
  motionShift(dt: number, slow: number): number;
  /** Puts the simulation's values back (a value drawing wrote meanwhile stays). */
  motionRestore(): void;
  motionReset(): void;
  motionStandAside(on: boolean): void;
  motionStandingAside(): boolean;
  motionAlpha(): number;
  motionDelta(): import('../render/motion').MotionDelta;
  // Character assets (game/fighter): each returns "" on success, else the problem.
  /** Decodes a mesh binary, prepares it (body) or normalises it (head), keeps and uploads it. */
  /** The mesh binary at `address` (`length` bytes) in the module memory; "" or the error. */
  assetsAddMesh(key: string, address: number, length: number): string;
  /** Uploads RGBA rows (top first) as the texture of `key`, replacing an earlier one. */
  /** RGBA rows at `address` (`length` bytes) in the module memory; "" or the error. */
  assetsAddTexture(key: string, address: number, length: number, width: number, height: number): string;
  /** Uploads `pendingTextureImage` (a decoded image, `width` x `height`) as the texture of `key`. */
  assetsAddTextureImage(key: string, width: number, height: number): string;
  /** The image assetsAddTextureImage uploads; set just before the call. */
  pendingTextureImage?: ImageBitmap | null;
  assetsMakeHandTexture(): string;
  assetsInfo(key: string): AssetInfo | null;
  /** Copies of a loaded mesh's 16-float vertices and indices. */
  assetsMeshData(key: string): { v: Float32Array; i: Uint32Array } | null;
  /** Starts drawing one asset alone (as assetsRenderView) with its pixels read back later; a ticket, 0 on failure. */
  assetsRequestView(key: string, eye: Vec3, at: Vec3, fov: number, width: number, height: number,
                    tint: Vec3 | null): number;
  /** A requested view's RGBA rows (top first) once the GPU has finished, else null; `wait` reads now. */
  assetsCollectView(ticket: number, wait: boolean): Uint8Array | null;
  /** One asset drawn alone in its rest pose; RGBA rows top first, or null. */
  assetsRenderView(key: string, eye: Vec3, at: Vec3, fov: number, width: number, height: number,
                   tint: Vec3 | null): Uint8Array | null;
  /** Poses both fighters of the displayed game from its records and adds them to this frame. */
  /** Poses and queues both fighters; in the menu phase only when `menuFighters` (select screens). */
  fightersDraw(menuFighters: boolean): void;
  fightersClothStats(): (ClothStats | null)[];
  fightersVisuals(): ({
    id: number; palette: number; complete: boolean; keyedWeight: number; garment: string; rebuilds: number;
    ragdoll: { kind: string; age: number; asleep: boolean } | null;
    getup: { face: 'up' | 'down' } | null;
    props: { name: string; scale: number }[];
    staff: { from: number[]; to: number[]; frame: number } | null;
  } | null)[];
  groundMoves(): string[];
  groundSpline(keys: [number, number | Vec3][], t: number): number | Vec3 | null;
  groundPlan(move: Record<string, unknown>, lead: number): GroundPlan | null;
  groundWindmillHits(active: number, lead: number): number[];
  groundBuild(body: Record<string, unknown>, yaw: number, pivot: Vec3, look: Vec3): GroundBuilt;
  groundTrack(plan: GroundPlan | [number, Record<string, unknown>][], t: number): Record<string, Vec3 | number>;
  fightersPoseBench(name: string, hz: number, frames: number): number;
  /** Milliseconds per drawn frame of both fighters' face update (benchmark). */
  facesBench(frames: number): number;
  /** Milliseconds of one face-rig weight build of a loaded head, or -1 (benchmark). */
  facesBuildBench(key: string, runs: number): number;
  fightersGear(): Record<string, number>;
  /** The garments in order (ids, button names, labels) and the default id per roster index. */
  garmentsTable(): { list: string[]; names: string[]; labels: string[]; defaults: string[] };
  /** A slot's garment choice ("" for none) for the fighter it was made for; returns the id he wears. */
  garmentsSetSlot(slot: number, chosen: string, rosterIndex: number): string;
  /** A drawn fighter's "bones", "dqr" or "dqd" palette as a view of the engine's memory, or null. */
  fightersPalette(slot: number, name: string): Float32Array | null;
  /** A loaded mesh's "v", "i" (and for the body "vBare", "bareI") as views of the engine's memory. */
  assetsRawArray(key: string, field: string): Float32Array | Uint32Array | null;
  /** The renderer's handle of the texture of `key`, or null. */
  assetsTextureHandle(key: string): number | null;
  /** World-space [start, end] of the 17 segments last drawn for a slot, or null. */
  fightersJoints(slot: number): [Vec3, Vec3][] | null;
  /** The face landmark table. */
  facesLandmarks(): FaceLandmarkTable;
  /** A head key's face rig through the page's cache (built on first use), or null. */
  facesBuild(key: string): FaceRigSummary | null;
  /** Every decided head key: its rig's summary, or null (no landmarks, failed build). */
  facesCache(): Record<string, FaceRigSummary | null>;
  /** The face state of a slot's visual, or null when that fighter has no face rig. */
  facesState(slot: number): FaceStateView | null;
  /** Whether heads draw with their face records (a diagnostics switch; on by default). */
  facesEnabled(): boolean;
  facesSetEnabled(on: boolean): void;
  /** Drops a head's eye capture; the next pose of a fighter wearing it takes it again. */
  facesRecapture(key: string): void;
  /** World eye points of a slot's drawn fighter, or null before it is drawn or when not finite. */
  fightersEyePoints(slot: number): [Vec3, Vec3] | null;
  // Arenas (game/stages).
  /** The stage table as JSON, in stage order. */
  stagesJson(): string;
  /** The wall table as JSON, keyed by stage id. */
  wallDefJson(): string;
  /** Appends the stage's floor, horizon and walls to the renderer's objects; "" on success. */
  arenaBuild(id: string): string;
  /** Caches the current objects under `from` ("" drops nothing into the cache) and brings `to`
   *  back from the cache; false when `to` was not cached (the object list is then empty). */
  arenaSwap(from: string, to: string): boolean;
  arenaUseWalls(id: string): void;
  /** One frame of wall fading against the renderer's eye; the section fades. */
  arenaFadeWalls(realDt: number): number[];
  arenaWallsId(): string;
  /** One drawn frame of arena `id` at its clock `time` (`dt` 0 while paused, `realDt` real seconds). */
  arenaAnimate(id: string, time: number, dt: number, realDt: number): void;
  /** The cave's light and shadow projection on the renderer when `useCave`, else the default ones. */
  arenaApplyLight(id: string, useCave: boolean): void;
  /** The cave's live light record, or null when that arena was never built. */
  arenaLight(id: string): CaveLight | null;
  arenaShips(id: string): { x: number; z: number; heading: number; stroke: number }[];
  /** The Colosseum crowd's reaction to a live game event; the cheer after it. */
  arenaCheer(type: string, rank: number): number;
  arenaCheerLevel(): number;
  /** Arena `id`'s pieces as JSON. */
  arenaPieces(id: string): string;
  arenaHeight(id: string, x: number, z: number): number;
  arenaShore(x: number): number;
  // Effects (game/stages/effects.*, page/effects_draw.*).
  /** Updates the effects by dt (0 while paused) and draws them; in menus only takes them away. */
  effectsDraw(dt: number, time: number, menu: boolean): { drawCalls: number; batched: number; records: number; guarding: boolean };
  /** The core's update for a driver (dt 0: the current records, nothing advanced), as JSON. */
  effectsUpdateJson(dt: number, time: number): string;
  effectsRecordsJson(): string;
  effectsItemsJson(): string;
  effectsEvent(event: object): void;
  effectsBurst(x: number, y: number, blocked: boolean, rank: number, depth: number, element: string): void;
  effectsClear(): void;
  effectsShake(): number;
  setEffectsShake(v: number): void;
  effectsFlash(): number;
  setEffectsFlash(v: number): void;
  effectsStats(): import('../stages/effects').EffectsStats;
  surfacesKick(x: number, z: number, k: number, dx: number, dz: number): void;
  surfacesListJson(): string;
  /** Benchmark: ms per busy effects frame on a private scene. */
  effectsBenchFrame(frames: number): { ms: number; records: number; particles: number; surface: number; peakParticles: number; peakRecords: number };
  // K.O. replay and photo camera (game/modes/replay_bindings.cpp).
  /** Replayed events since the last call: [{sound, event}] as JSON, or "". */
  replayDrainEvents(): string;
  /** Cues of the replay's last steps: 1 freeze started, 2 freeze ended, 4 replay ended. */
  replayTakeCues(): number;
  replayActiveJson(): string;
  replayKoAt(): number;
  replayLength(): number;
  replaySnapshotJson(index: number): string;
  replayEnabled(): boolean;
  setReplayEnabled(on: boolean): void;
  /** "" when a replay started for the displayed game, else why not. */
  replayStart(): string;
  replayEnd(resume: boolean): void;
  /** The recorded frame at the play head and its camera for this draw; false when none plays. */
  replayPrepareDraw(): boolean;
  /** Shows the prepared frame in the displayed game's records until replayEndDraw. */
  replaySwapIn(): boolean;
  replayEndDraw(): void;
  /** The prepared frame's camera: eye x, y, z then at x, y, z. */
  replayCamera(): number[];
  photoEnter(ex: number, ey: number, ez: number): PhotoViewRecord | null;
  photoClamp(tx: number, ty: number, tz: number, yaw: number, pitch: number, dist: number): PhotoViewRecord;
  photoPan(tx: number, ty: number, tz: number, yaw: number, pitch: number, dist: number, dx: number, dy: number): PhotoViewRecord;
  photoCamera(tx: number, ty: number, tz: number, yaw: number, pitch: number, dist: number): number[];
}

export interface PhotoViewRecord {
  target: Vec3;
  yaw: number;
  pitch: number;
  dist: number;
}

export interface CaveLight {
  dir: Vec3;
  key: Vec3;
  ambLo: Vec3;
  ambHi: Vec3;
  fill: Vec3;
  fireCol: Vec3;
  /** Fire position and strength. */
  fire: [number, number, number, number];
  flicker: number;
  /** The shadow projection, column-major. */
  lightVP: number[];
  /** Parapet, left ledges, right ledges. */
  fades: [number, number, number];
}

export interface AssetInfo {
  vertices: number;
  triangles: number;
  bareTriangles?: number;
  uploaded: boolean;
  textured: boolean;
}

export type Vec3 = [number, number, number];

/** What the page reports about the canvas and the window, in CSS pixels. */
export interface DisplayInfo {
  clientWidth: number;
  clientHeight: number;
  innerWidth: number;
  innerHeight: number;
  devicePixelRatio: number;
  /** Phone layout while a fight is being played. */
  phonePlaying: boolean;
}

export interface PostLookValues {
  exposure: number;
  tone: number;
  bloom: number;
  vignette: number;
  saturation: number;
  warm: number;
}

export interface PostSkyValues {
  zenith: Vec3;
  sun: Vec3;
}

/** The engine's renderer: the page's settings and camera, and the frame. */
export interface RendererHandle {
  quality: number;
  shadows: boolean;
  clothQuality: number;
  postEnabled: boolean;
  menuScene: boolean;
  fog: Vec3;
  time: number;
  eye: Vec3;
  at: Vec3;
  stage: string;
  display: DisplayInfo;
  readonly width: number;
  readonly height: number;
  render(): void;
  renderDirect(): void;
  resize(): void;
  clearObjects(): void;
  objectCount(): number;
  stats(): { objects: number; paletteUploads: number; triangles: number };
  /** The light the next frame uses, or null for the default light. */
  lighting(): { dir: Vec3; key: Vec3; ambLo: Vec3; ambHi: Vec3; fill: Vec3; fireCol: Vec3; fire: number[] } | null;
  /** The shadow projection the next frame uses, column-major. */
  lightVP(): number[];
  postStatus(): {
    created: boolean; ok: boolean; failed: boolean; hdr: boolean; samples: number;
    width: number; height: number; scale: number; ema: number;
  };
  postLook(name: string): PostLookValues | undefined;
  setPostLook(name: string, field: string, value: number): boolean;
  skyNames(): string[];
  postSky(name: string): PostSkyValues | undefined;
  setPostSky(name: string, field: string, colour: Vec3): boolean;
  /** Compiles and links as the renderer does: "" when it works, else the error. */
  programError(vertexSource: string, fragmentSource: string): string;
  /** The canvas's RGBA pixels, bottom row first. */
  readPixels(): Uint8Array;
  /** A world point in canvas pixels (x from the left, y from the top). */
  project(point: Vec3): [number, number];
  testScene(options: { ghost?: string; interleave?: boolean }): Record<string, unknown>;
  benchScene(scenery: number): void;
}

declare global {
  // Defined by the engine script that the page inlines before the shell.
  function createZorvEngine(options?: Record<string, unknown>): Promise<EngineModule>;
}

/** One drawn skirt's statistics. */
export interface ClothStats {
  particles: number;
  triangles: number;
  maxDeviation: number;
  minY: number;
  resets: number;
  quality: number;
}
