// The arena announcer: recorded calls (MP3, embedded as Base64) played through the effects bus.
// Only the latest request plays, however the decodes finish; the music ducks under each call.
import type { SoundSystem } from './sound';

/** Clip keys of the fighters, by roster index. */
export const FIGHTER_CLIPS = [
  'thales', 'parmenides', 'pythagoras', 'heraclitus', 'plato', 'socrates',
  'aristotle', 'epicurus', 'plotinus', 'julian', 'marcus', 'thoth',
];
export const FATE_DELAY_MS = 1250;
const WARM_UP_MS = 600;
const CLIP_GAIN = 1.15;

function decodeBase64(text: string): ArrayBuffer {
  const bytes = atob(text);
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) out[i] = bytes.charCodeAt(i);
  return out.buffer;
}

export class Announcer {
  private readonly clips = new Map<string, string>();
  /** Decoded clips by key; a failed decode stays here as null, so it is tried once. */
  private readonly decoded = new Map<string, Promise<AudioBuffer | null>>();
  private current: { source: AudioBufferSourceNode; gain: GainNode } | null = null;
  private pending: ReturnType<typeof setTimeout> | null = null;
  private fate = false;
  private token = 0;
  private duckBase: number | null = null;
  private forgetDuck: ReturnType<typeof setTimeout> | null = null;
  /** Decodes started, for drivers. */
  decodes = 0;
  /** Keys of clips that started, newest last, for drivers. */
  readonly played: string[] = [];

  constructor(
    private readonly sound: () => SoundSystem | null,
    clips: Record<string, string>,
    private readonly isEnabled: () => boolean,
  ) {
    for (const [key, text] of Object.entries(clips)) this.clips.set(key, text);
  }

  get enabled(): boolean {
    return this.isEnabled();
  }

  add(key: string, base64: string): void {
    this.clips.set(String(key), String(base64));
    this.decoded.delete(String(key));
  }

  has(key: string): boolean {
    return this.clips.has(key);
  }

  /** Requests a call now; a pending delayed call is dropped. */
  play(key: string): void {
    this.cancelPending();
    void this.start(key).catch(() => undefined);
  }

  /** Requests a call after `ms`, replacing any pending one. */
  later(key: string, ms: number): void {
    this.cancelPending();
    if (!this.enabled) return;
    if (ms <= 0) {
      this.play(key);
      return;
    }
    this.pending = setTimeout(() => {
      this.pending = null;
      void this.start(key).catch(() => undefined);
    }, ms);
  }

  cancelPending(): void {
    if (this.pending !== null) clearTimeout(this.pending);
    this.pending = null;
  }

  /** Fades the current call out. */
  stop(): void {
    const current = this.current;
    const ctx = this.sound()?.ctx;
    if (!current || !ctx) return;
    const now = ctx.currentTime;
    try {
      current.gain.gain.cancelScheduledValues(now);
      current.gain.gain.setValueAtTime(current.gain.gain.value, now);
      current.gain.gain.linearRampToValueAtTime(0, now + 0.05);
      current.source.stop(now + 0.06);
    } catch {
      // Already stopped.
    }
    this.current = null;
  }

  /** The switch was turned: off silences and forgets; on greets with `key`. */
  switched(on: boolean, key: string): void {
    if (!on) {
      this.stop();
      this.cancelPending();
      this.fate = false;
      return;
    }
    this.play(key);
  }

  /** The next fighter call is a random pick: fate first, then the name. */
  randomPick(): void {
    this.fate = true;
  }

  /** A player's fighter choice; only a change on the select screen is called. */
  fighterChosen(char: number, changed: boolean, onSelectScreen: boolean): void {
    const fate = this.fate;
    this.fate = false;
    const key = FIGHTER_CLIPS[char];
    if (!changed || !onSelectScreen || !key) return;
    this.cancelPending();
    if (fate) {
      this.play('fate');
      this.later(key, FATE_DELAY_MS);
    } else {
      this.play(key);
    }
  }

  /** Decodes the fighter calls and fate ahead of use, once the context exists. */
  warmUp(): void {
    const timer = setInterval(() => {
      const ctx = this.sound()?.ctx;
      if (!ctx) return;
      clearInterval(timer);
      for (const key of [...FIGHTER_CLIPS, 'fate']) void this.clip(key);
    }, WARM_UP_MS);
  }

  private clip(key: string): Promise<AudioBuffer | null> {
    const known = this.decoded.get(key);
    if (known) return known;
    const ctx = this.sound()?.ctx;
    const text = this.clips.get(key);
    if (!ctx || text === undefined) return Promise.resolve(null);
    this.decodes++;
    const made = (async () => {
      try {
        return await ctx.decodeAudioData(decodeBase64(text));
      } catch {
        return null;
      }
    })();
    this.decoded.set(key, made);
    return made;
  }

  private async start(key: string): Promise<void> {
    const sound = this.sound();
    if (!this.enabled || !sound) return;
    sound.unlock();
    const ctx = sound.ctx;
    if (!ctx || sound.muted || ctx.state === 'closed') return;
    const token = ++this.token;
    const buffer = await this.clip(key);
    if (!buffer || token !== this.token || !this.enabled || sound.muted) return;
    const out = sound.fxBus ?? sound.master ?? ctx.destination;
    this.stop();
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    const gain = ctx.createGain();
    gain.gain.value = CLIP_GAIN;
    source.connect(gain).connect(out);
    const playing = { source, gain };
    source.onended = () => {
      source.disconnect();
      gain.disconnect();
      if (this.current === playing) this.current = null;
    };
    source.start();
    this.current = playing;
    this.played.push(key);
    if (this.played.length > 32) this.played.shift();
    this.duck(sound, buffer.duration);
  }

  /** Lowers the music under a call of `length` seconds and brings it back after. */
  private duck(sound: SoundSystem, length: number): void {
    const ctx = sound.ctx;
    const bus = sound.musicBus;
    if (!ctx || !bus) return;
    // The level the mixer aims at, not the moving value of a fade in progress.
    if (this.duckBase === null) this.duckBase = sound.musicTarget;
    const base = this.duckBase;
    const now = ctx.currentTime;
    const gain = bus.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    gain.linearRampToValueAtTime(0.42 * base, now + 0.08);
    gain.setValueAtTime(0.42 * base, now + Math.max(0.2, length - 0.35));
    gain.linearRampToValueAtTime(base, now + length + 0.1);
    if (this.forgetDuck !== null) clearTimeout(this.forgetDuck);
    this.forgetDuck = setTimeout(() => {
      this.duckBase = null;
      this.forgetDuck = null;
    }, (length + 0.2) * 1000);
  }

  /** The base a running duck returns to (null when none runs), for drivers. */
  get duckingFrom(): number | null {
    return this.duckBase;
  }
}
