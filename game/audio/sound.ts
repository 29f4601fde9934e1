// The sound system: a small mixer (master, music and effects buses, a compressor and a music
// echo), a look-ahead sequencer that plays the score of the current scene and arena, and the
// event cues. Nothing exists until the first `unlock()`; browsers start a context suspended
// until a user gesture, so unlocking also resumes it on the first press, click or touch.
import * as band from './instruments';
import { crowd, CUES, eventPan, guarded, type CueEvent, type CueHost } from './cues';
import { FighterCues, type FighterCueHost, type FighterView } from './fighter_cues';
import { notesAt, playNotes, SCORES, scoreFor, type Flags, type Note, type Score, type ScoreName } from './scores';
import { finite, noiseHit, oscHit, voice, type VoiceOptions, type Voicing } from './voices';

export type MusicScene = 'menu' | 'select' | 'pause' | 'fight' | 'intro' | 'result';

export interface SoundLevels {
  muted: boolean;
  volume: number;
  musicEnabled: boolean;
  musicVolume: number;
  sfxVolume: number;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0));
const GESTURES = ['pointerdown', 'keydown', 'touchstart', 'mousedown'] as const;

export const SEQUENCER_MS = 25;
export const LOOK_AHEAD = 0.65;
const MAX_PER_TICK = 6;
const STALL = 0.2;
export const NOISE_SEED = 1967;

/** Two seconds of seeded white noise, the same on every machine. */
export function fillNoise(buffer: AudioBuffer): void {
  const data = buffer.getChannelData(0);
  let seed = NOISE_SEED;
  for (let i = 0; i < data.length; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    data[i] = seed / 2147483648 - 1;
  }
}

type AudioContextClass = new () => AudioContext;
const contextClass = (): AudioContextClass | null =>
  (window.AudioContext ?? (window as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext) ?? null;

/** Where the shell tells the cues about the match; the defaults are the menus. */
export interface MatchView {
  matchOn(): boolean;
  liveMatch(): boolean;
  replaying?(): boolean;
}

export class SoundSystem implements CueHost, FighterCueHost {
  volume = 0.4;
  musicVolume = 0.55;
  sfxVolume = 0.85;
  musicEnabled = true;
  muted = false;
  ctx: BaseAudioContext | null = null;
  master: GainNode | null = null;
  musicBus: GainNode | null = null;
  fxBus: GainNode | null = null;
  compressor: DynamicsCompressorNode | null = null;
  echo: DelayNode | null = null;
  echoGain: GainNode | null = null;
  echoFeedback: GainNode | null = null;
  noise: AudioBuffer | null = null;
  scene: MusicScene = 'menu';
  lastMusical: MusicScene | null = null;
  danger = false;
  focused = true;
  stage: string | null = null;
  beat = 0;
  nextNote = 0;
  /** The level `apply()` last aimed the music bus at (the announcer ducks from it). */
  musicTarget = 0;
  match: MatchView = { matchOn: () => false, liveMatch: () => false };
  /** Page-thread time spent in the sequencer, for the figures. */
  sequencerMs = 0;
  readonly fighterCues = new FighterCues(this);

  private timer: ReturnType<typeof setInterval> | null = null;
  private resumeOnGesture: (() => void) | null = null;
  /** Offline renders place cues on their own time line. */
  private origin = 0;
  private offline = false;
  private warnedCue = false;

  /** "running", "suspended", "closed", or "none" before the graph exists. */
  get state(): string {
    return this.ctx ? this.ctx.state : 'none';
  }

  get voicing(): Voicing | null {
    if (!this.ctx || !this.musicBus || !this.fxBus || !this.noise) return null;
    return { ctx: this.ctx, musicBus: this.musicBus, fxBus: this.fxBus, noise: this.noise };
  }

  /** Builds the graph on the first call that succeeds, and asks a suspended context to run. */
  unlock(): void {
    if (!this.ctx) {
      const Class = contextClass();
      if (!Class) return;
      try {
        this.build(new Class());
        this.startSequencer();
        this.watchWindow();
      } catch (err) {
        console.warn('Audio unavailable:', err);
        this.dropGraph();
        return;
      }
    }
    const ctx = this.ctx as AudioContext;
    if (ctx.state === 'running' || ctx.state === 'closed') return;
    // One set of gesture listeners however often unlocking is asked for; they go once the
    // context reports that it runs (resuming is asynchronous).
    if (!this.resumeOnGesture) {
      const resume = () => void ctx.resume().catch(() => undefined);
      this.resumeOnGesture = resume;
      for (const g of GESTURES) window.addEventListener(g, resume, true);
      const settle = () => {
        if (ctx.state !== 'running') return;
        for (const g of GESTURES) window.removeEventListener(g, resume, true);
        ctx.removeEventListener('statechange', settle);
        this.resumeOnGesture = null;
      };
      ctx.addEventListener('statechange', settle);
    }
    void ctx.resume().catch(() => undefined);
  }

  /** The mixer on a context: buses into the master, the master through the compressor. */
  private build(ctx: BaseAudioContext): void {
    this.ctx = ctx;
    this.master = ctx.createGain();
    this.musicBus = ctx.createGain();
    this.fxBus = ctx.createGain();
    this.compressor = ctx.createDynamicsCompressor();
    this.compressor.threshold.value = -12;
    this.compressor.knee.value = 15;
    this.compressor.ratio.value = 4;
    this.compressor.attack.value = 0.005;
    this.compressor.release.value = 0.18;
    this.musicBus.connect(this.master);
    this.fxBus.connect(this.master);
    this.master.connect(this.compressor);
    this.compressor.connect(ctx.destination);
    this.echo = ctx.createDelay(0.8);
    this.echo.delayTime.value = 0.235;
    this.echoGain = ctx.createGain();
    this.echoGain.gain.value = 0.11;
    this.echoFeedback = ctx.createGain();
    this.echoFeedback.gain.value = 0.19;
    this.musicBus.connect(this.echo);
    this.echo.connect(this.echoGain).connect(this.master);
    this.echo.connect(this.echoFeedback).connect(this.echo);
    this.noise = ctx.createBuffer(1, Math.round(2 * ctx.sampleRate), ctx.sampleRate);
    fillNoise(this.noise);
    // Silent buses until `apply` fades them in.
    for (const g of [this.master, this.musicBus, this.fxBus]) g.gain.value = 0;
    this.nextNote = ctx.currentTime + 0.06;
    this.apply();
  }

  private dropGraph(): void {
    const ctx = this.ctx as AudioContext | null;
    this.ctx = null;
    this.master = this.musicBus = this.fxBus = null;
    this.compressor = null;
    this.echo = this.echoGain = this.echoFeedback = null;
    this.noise = null;
    if (ctx && typeof ctx.close === 'function') void ctx.close().catch(() => undefined);
  }

  private startSequencer(): void {
    this.timer = setInterval(() => this.tick(), SEQUENCER_MS);
  }

  private watchWindow(): void {
    const focus = (value: boolean) => {
      this.focused = value;
      this.apply();
    };
    window.addEventListener('blur', () => focus(false));
    window.addEventListener('focus', () => focus(true));
    document.addEventListener('visibilitychange', () => focus(document.visibilityState === 'visible'));
    window.addEventListener('pagehide', () => {
      if (this.timer !== null) clearInterval(this.timer);
      this.timer = null;
    });
  }

  configure(levels: SoundLevels): void {
    this.muted = !!levels.muted;
    this.volume = clamp01(levels.volume);
    this.musicEnabled = !!levels.musicEnabled;
    this.musicVolume = clamp01(levels.musicVolume);
    this.sfxVolume = clamp01(levels.sfxVolume);
  }

  /** The music bus level for the current scene and settings. */
  musicLevel(): number {
    if (!this.musicEnabled) return 0;
    const factor = this.scene === 'pause' ? 0.17 : this.scene === 'result' ? 0.55 : 1;
    return this.musicVolume * factor;
  }

  /** Fades the three buses to their targets; cancelling first drops older targets. */
  apply(): void {
    const ctx = this.ctx;
    if (!ctx || !this.master || !this.musicBus || !this.fxBus) return;
    const now = ctx.currentTime;
    const fade = (param: AudioParam, target: number, seconds: number) => {
      param.cancelScheduledValues(now);
      param.setValueAtTime(param.value, now);
      param.linearRampToValueAtTime(target, now + seconds);
    };
    fade(this.master.gain, this.muted || !this.focused ? 0 : this.volume, 0.035);
    this.musicTarget = this.musicLevel();
    fade(this.musicBus.gain, this.musicTarget, 0.08);
    fade(this.fxBus.gain, this.sfxVolume, 0.025);
  }

  /** The musical scene of a scene: the pause menu keeps the music it interrupted. */
  musicalOf(scene: MusicScene): MusicScene {
    return scene === 'pause' ? this.lastMusical ?? 'menu' : scene;
  }

  setScene(scene: MusicScene, danger: boolean): void {
    this.danger = !!danger;
    if (scene === this.scene) return;
    const oldMusical = this.musicalOf(this.scene);
    const musical = this.musicalOf(scene);
    this.scene = scene;
    if (musical !== oldMusical) {
      this.beat = 0;
      if (scene !== 'pause') this.lastMusical = musical;
      const ctx = this.ctx;
      if (ctx && this.musicBus) {
        const now = ctx.currentTime;
        const gain = this.musicBus.gain;
        gain.cancelScheduledValues(now);
        gain.setValueAtTime(gain.value, now);
        gain.linearRampToValueAtTime(0.0001, now + 0.1);
        this.nextNote = now + 0.26;
        setTimeout(() => this.apply(), 120);
      }
    } else {
      this.apply();
    }
  }

  setStage(id: string): void {
    this.stage = id;
  }

  /** The score now chosen, and whether it plays its intro or sparse form. */
  currentScore(): { score: Score; flags: Flags } {
    const musical = this.musicalOf(this.scene);
    return {
      score: scoreFor(musical, this.stage),
      flags: { danger: this.danger, intro: musical === 'intro', sparse: musical === 'result' },
    };
  }

  /** One sequencer tick: schedule every sixteenth inside the look-ahead (at most six). */
  tick(): void {
    const started = performance.now();
    try {
      this.schedule();
    } finally {
      this.sequencerMs += performance.now() - started;
    }
  }

  private schedule(): void {
    const ctx = this.ctx;
    const v = this.voicing;
    if (!ctx || !v || ctx.state !== 'running') return;
    const now = ctx.currentTime;
    if (!this.focused || this.muted || !this.musicEnabled) {
      this.nextNote = now + 0.08;
      return;
    }
    if (this.nextNote < now - STALL) this.nextNote = now + 0.035;
    const { score, flags } = this.currentScore();
    const step = 60 / score.tempo / 4;
    for (let n = 0; n < MAX_PER_TICK && this.nextNote < now + LOOK_AHEAD; n++) {
      playNotes(v, notesAt(score, this.beat, flags), this.nextNote, step);
      this.beat++;
      this.nextNote += step;
    }
  }

  // ------------------------------------------------------------ effect voices

  now(): number {
    return (this.ctx?.currentTime ?? 0) + this.origin;
  }

  /** Cues play only on a running context, unmuted and in focus. */
  audible(): boolean {
    return !!this.ctx && (this.offline || this.ctx.state === 'running') && !this.muted && this.focused;
  }

  tone(freq: number, duration = 0.15, volume = 0.2, type: OscillatorType = 'sine', slide = 0, pan = 0): void {
    const v = this.voicing;
    if (!v || !this.audible()) return;
    oscHit(v, v.fxBus, this.now(), finite(freq, 440), finite(duration, 0.15), finite(volume, 0.2), type, finite(slide, 0), finite(pan, 0));
  }

  hiss(duration = 0.13, volume = 0.15, frequency = 1800, pan = 0): void {
    const v = this.voicing;
    if (!v || !this.audible()) return;
    noiseHit(v, v.fxBus, this.now(), finite(duration, 0.13), finite(volume, 0.15), finite(frequency, 1800), finite(pan, 0));
  }

  later(ms: number, play: () => void): void {
    if (this.offline) {
      this.origin += ms / 1000;
      try {
        play();
      } finally {
        this.origin -= ms / 1000;
      }
      return;
    }
    setTimeout(() => {
      if (this.ctx?.state === 'running') guarded(play);
    }, ms);
  }

  matchOn(): boolean {
    return this.match.matchOn();
  }

  replaying(): boolean {
    return !!this.match.replaying?.();
  }

  fighterCuesOn(): boolean {
    return !!this.ctx && (this.offline || this.ctx.state === 'running') && !this.muted;
  }

  /** After each step of the displayed game: the fighters' signature sounds. */
  afterStep(fighters: FighterView[]): void {
    this.fighterCues.afterStep(fighters);
  }

  liveMatch(): boolean {
    return this.match.liveMatch();
  }

  /** Plays one game event's cue. A failing cue is logged once and never reaches the caller. */
  event(e: CueEvent): void {
    if (!e) return;
    this.fighterCues.event(e);
    if (!this.audible()) return;
    try {
      const cue = CUES[e.type];
      if (cue) cue(this, e, eventPan(e));
      crowd(this, e);
    } catch (err) {
      if (!this.warnedCue) console.warn('Sound cue failed:', e.type, err);
      this.warnedCue = true;
    }
  }

  // ------------------------------------------------------------ music voices, for drivers

  voice(o: VoiceOptions): void {
    const v = this.voicing;
    if (v) voice(v, o);
  }

  private band<A extends unknown[]>(play: (s: Voicing, ...args: A) => void): (...args: A) => void {
    return (...args: A) => {
      const v = this.voicing;
      if (v) play(v, ...args);
    };
  }

  kick = this.band(band.kick);
  snare = this.band(band.snare);
  hat = this.band(band.hat);
  doum = this.band(band.doum);
  tek = this.band(band.tek);
  lyre = this.band(band.lyre);
  pad = this.band(band.pad);
  bass = this.band(band.bass);
  lead = this.band(band.lead);
  aulos = this.band(band.aulos);
  bell = this.band(band.bell);

  /** The score functions: each plays one sixteenth of its score at `t`. */
  private scoreFn(name: ScoreName) {
    return (t: number, step: number, beat = this.beat, flags: Flags = {}) => {
      const v = this.voicing;
      if (v) playNotes(v, notesAt(SCORES[name], beat, flags), t, step);
    };
  }

  menuTrack = this.scoreFn('menuTrack');
  selectTrack = this.scoreFn('selectTrack');
  fightTrack = this.scoreFn('fightTrack');
  gizaTrack = this.scoreFn('gizaTrack');
  ephesusTrack = this.scoreFn('ephesusTrack');
  caveTrack = this.scoreFn('caveTrack');

  /** The rule tables themselves (pure), for drivers. */
  readonly scores = SCORES;
  notesAt(name: ScoreName, beat: number, flags: Flags = {}): Note[] {
    return notesAt(SCORES[name], beat, flags);
  }

  // ------------------------------------------------------------ offline rendering

  /** A silent twin of this system on an offline context, with the same levels and state. */
  static offlineTwin(source: SoundSystem, ctx: OfflineAudioContext): SoundSystem {
    const twin = new SoundSystem();
    twin.offline = true;
    twin.configure(source);
    twin.focused = source.focused;
    twin.stage = source.stage;
    twin.match = source.match;
    twin.build(ctx);
    // An offline context does not advance before rendering: put the levels in place at once.
    twin.master!.gain.cancelScheduledValues(0);
    twin.master!.gain.value = twin.muted || !twin.focused ? 0 : twin.volume;
    twin.musicBus!.gain.cancelScheduledValues(0);
    twin.musicBus!.gain.value = twin.musicTarget;
    twin.fxBus!.gain.cancelScheduledValues(0);
    twin.fxBus!.gain.value = twin.sfxVolume;
    return twin;
  }

  /** Places an event's cue `at` seconds into an offline render. */
  eventAt(e: CueEvent, at: number): void {
    this.origin = at;
    try {
      this.event(e);
    } finally {
      this.origin = 0;
    }
  }

  /** Plays `seconds` of a score from its first sixteenth into an offline render. */
  playScore(name: ScoreName, seconds: number, flags: Flags = {}, startBeat = 0): number {
    const v = this.voicing;
    if (!v) return 0;
    const score = SCORES[name];
    const step = 60 / score.tempo / 4;
    let count = 0;
    for (let t = 0.05; t < seconds; t += step) {
      playNotes(v, notesAt(score, startBeat + count, flags), t, step);
      count++;
    }
    return count;
  }

  /**
   * Renders through an offline context with the live code: `what` names a score
   * ({score, flags?, startBeat?}), a list of events ({events: [{at, event}]}) or a driver
   * function ({play}).
   */
  async render(
    what: {
      score?: ScoreName; flags?: Flags; startBeat?: number; events?: { at: number; event: CueEvent }[];
      play?: (s: SoundSystem) => void;
    },
    seconds: number,
    sampleRate = 44100,
  ): Promise<AudioBuffer> {
    const ctx = new OfflineAudioContext(2, Math.max(1, Math.round(seconds * sampleRate)), sampleRate);
    const twin = SoundSystem.offlineTwin(this, ctx);
    if (what.score) twin.playScore(what.score, seconds, what.flags, what.startBeat);
    for (const { at, event } of what.events ?? []) twin.eventAt(event, at);
    what.play?.(twin);
    return ctx.startRendering();
  }
}

/**
 * The toolbar's audio button: a press unlocks audio and flips between sound and silence. What
 * counts is the state at the moment the pointer went down, before that gesture itself resumed
 * the context.
 */
export function bindAudioButton(button: HTMLElement, sound: SoundSystem, setMuted: (muted: boolean) => void): void {
  let audibleAtPress = false;
  button.addEventListener('pointerdown', () => {
    audibleAtPress = sound.state === 'running' && !sound.muted;
  });
  button.addEventListener('click', () => {
    sound.unlock();
    setMuted(audibleAtPress);
  });
}
