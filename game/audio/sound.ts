// The sound system's frame: one AudioContext with a master bus feeding the speakers and the
// music and effects buses feeding the master. Browsers start a context suspended until a user
// gesture, so unlocking resumes it on the first press, click or touch.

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

export class SoundSystem {
  readonly context: AudioContext | null;
  readonly master: GainNode | null;
  readonly music: GainNode | null;
  readonly sfx: GainNode | null;
  muted = false;
  volume = 0.4;
  musicEnabled = true;
  musicVolume = 0.55;
  sfxVolume = 0.85;
  /** The music scene the frame loop last asked for, and whether a fighter is in danger. */
  scene: MusicScene = 'menu';
  danger = false;
  stage = 'aegean';

  constructor() {
    let context: AudioContext | null = null;
    try {
      context = new AudioContext();
    } catch (e) {
      // A page without Web Audio still plays, silently.
      console.warn('Audio unavailable', e);
    }
    this.context = context;
    this.master = context ? context.createGain() : null;
    this.music = context ? context.createGain() : null;
    this.sfx = context ? context.createGain() : null;
    if (context && this.master && this.music && this.sfx) {
      this.music.connect(this.master);
      this.sfx.connect(this.master);
      this.master.connect(context.destination);
    }
    this.apply();
  }

  /** "running", "suspended", "closed", or "none" without Web Audio. */
  get state(): string {
    return this.context ? this.context.state : 'none';
  }

  /** Resumes the context now if allowed, else on the first user gesture. */
  unlock(): void {
    const context = this.context;
    if (!context || context.state === 'running') return;
    // One set of gesture listeners however often unlocking is asked for; they go once the
    // context reports that it runs (resuming is asynchronous).
    if (!this.resumeOnGesture) {
      const resume = () => void context.resume().catch(() => undefined);
      this.resumeOnGesture = resume;
      for (const g of GESTURES) window.addEventListener(g, resume, true);
      const settle = () => {
        if (context.state !== 'running') return;
        for (const g of GESTURES) window.removeEventListener(g, resume, true);
        context.removeEventListener('statechange', settle);
        this.resumeOnGesture = null;
      };
      context.addEventListener('statechange', settle);
    }
    void context.resume().catch(() => undefined);
  }

  private resumeOnGesture: (() => void) | null = null;

  configure(levels: SoundLevels): void {
    this.muted = !!levels.muted;
    this.volume = clamp01(levels.volume);
    this.musicEnabled = !!levels.musicEnabled;
    this.musicVolume = clamp01(levels.musicVolume);
    this.sfxVolume = clamp01(levels.sfxVolume);
  }

  /** Puts the stored levels on the buses. */
  apply(): void {
    if (!this.master || !this.music || !this.sfx) return;
    this.master.gain.value = this.muted ? 0 : this.volume;
    this.music.gain.value = this.musicEnabled ? this.musicVolume : 0;
    this.sfx.gain.value = this.sfxVolume;
  }

  setScene(scene: MusicScene, danger: boolean): void {
    this.scene = scene;
    this.danger = danger;
  }

  setStage(id: string): void {
    this.stage = id;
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
