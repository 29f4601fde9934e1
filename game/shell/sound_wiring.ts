// Hooks the sound system and the announcer into the shell: what the cues may know of the match,
// the announcer's calls, and the automation objects `window.ZORV_SOUND` and `window.ZORV_ANNOUNCER`.
import CLIPS from 'zorv-content/announcer.json';
import { Announcer, FIGHTER_CLIPS } from '../audio/announcer';
import type { SoundSystem } from '../audio/sound';
import type { FighterView, MoveView } from '../audio/fighter_cues';
import type { Game } from './game';
import type { RecordView } from './sim_view';
import { ANNOUNCER_KEY, readSwitch } from './modals/settings_modal';
import { shell } from './state';

export interface AnnouncerAutomation {
  play(key: string): void;
  stop(): void;
  add(key: string, base64: string): void;
  readonly enabled: boolean;
  readonly announcer: Announcer;
}

declare global {
  interface Window {
    ZORV_SOUND?: SoundSystem;
    ZORV_ANNOUNCER?: AnnouncerAutomation;
  }
}

let announcer: Announcer | null = null;

/** Hands the fighters' attack clocks to the signature cues after every step of the match. */
export function watchFighters(sound: SoundSystem, game: Game): void {
  const fighters = game.record.fighters as RecordView[];
  const views: FighterView[] = fighters.map((f) => ({
    get char() { return Number(f.char); },
    get attackSerial() { return Number(f.attackSerial); },
    get attackFrame() { return Number(f.attackFrame); },
    attack: () => (f.attack as MoveView | null) ?? null,
  }));
  game.stepWatchers.push(() => {
    if (phase() !== 'menu') sound.afterStep(views);
  });
}

/** The announcer, once boot made it. */
export function theAnnouncer(): Announcer | null {
  return announcer;
}

function phase(): string {
  return String(shell.game?.record.phase ?? 'menu');
}

export function installSound(sound: SoundSystem): void {
  sound.match = {
    matchOn: () => !!shell.game && phase() !== 'menu',
    liveMatch: () => !!shell.game && phase() !== 'menu',
  };
  announcer = new Announcer(() => shell.sound, CLIPS.clips, () => readSwitch(ANNOUNCER_KEY));
  announcer.warmUp();
  const a = announcer;
  window.ZORV_SOUND = sound;
  window.ZORV_ANNOUNCER = {
    play: (key) => a.play(String(key)),
    stop: () => a.stop(),
    add: (key, base64) => a.add(key, base64),
    get enabled() { return a.enabled; },
    announcer: a,
  };
}

/** The call for a fighter by roster index. */
export const fighterClip = (char: number) => FIGHTER_CLIPS[char] ?? '';

/** Story mode's two calls: its title, and a fighter it unlocks. */
export function announceStory(): void {
  announcer?.play('story');
}

export function announceUnlock(char: number): void {
  const key = fighterClip(char);
  if (key) announcer?.play(key);
}
