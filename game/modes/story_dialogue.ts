// The pre-fight dialogue as the page sees it: the engine's line tables, the script of the
// displayed match, the round card held over the dialogue, the captions' entrance, and
// window.ZORV_DIALOGUE. The script itself is chosen by the engine when a match starts.
import { setDialogueCheck } from '../shell/notices/banner';
import { shell } from '../shell/state';

export interface DialogueLine {
  id: number;
  text: string;
  source: string;
}

export interface DialoguePair {
  opener: number;
  line: DialogueLine;
  reply: DialogueLine;
}

export interface DialogueTables {
  /** Own lines per roster index. */
  LINES: DialogueLine[][];
  /** Exchanges keyed "a-b", lower roster index first. */
  PAIRS: Record<string, DialoguePair>;
  /** Every line by its number. */
  all: DialogueLine[];
}

export interface DialogueScript {
  first: number;
  lines: DialogueLine[];
}

let tables: DialogueTables | null = null;

/** The engine's tables; null before the engine exists. */
export function dialogueTables(): DialogueTables | null {
  if (!tables && shell.engine) {
    const raw = JSON.parse(shell.engine.dialogueJson()) as { lines: DialogueLine[][]; pairs: Record<string, DialoguePair>; all: DialogueLine[] };
    tables = { LINES: raw.lines, PAIRS: raw.pairs, all: raw.all };
  }
  return tables;
}

interface GameLike {
  introFirst?: unknown;
  introLineP1?: unknown;
  introLineP2?: unknown;
}

/** The dialogue script a game carries, or null when it has none. */
export function scriptOf(game: GameLike | null | undefined): DialogueScript | null {
  const t = dialogueTables();
  if (!t || !game) return null;
  const ids = [Number(game.introLineP1), Number(game.introLineP2)];
  const lines = ids.map((id) => (Number.isInteger(id) && id >= 0 ? t.all[id] : undefined));
  if (!lines[0] || !lines[1]) return null;
  return { first: Number(game.introFirst) === 1 ? 1 : 0, lines: lines as DialogueLine[] };
}

/** Whether the displayed match's round-one introduction is spoken (cinematics on, a script). */
export function matchHasScript(): boolean {
  const g = shell.game?.record;
  return !!g && !!g.cinematics && scriptOf(g as GameLike) !== null;
}

// The captions' entrance: replayed whenever the speaker changes, cleared when the intro ends.
let lastSpeaker = '';

/** Called once per drawn frame after the overlay has its captions. */
export function syncDialogueCaptions(): void {
  const copy = document.getElementById('cine-copy');
  if (!copy) return;
  const g = shell.game?.record;
  const spoken = !!g && g.phase === 'intro' && Number(g.round) === 1 && matchHasScript();
  if (!spoken) {
    if (lastSpeaker) {
      lastSpeaker = '';
      copy.classList.remove('enter', 'dialogue');
    }
    return;
  }
  const first = Number(g.introFirst) === 1 ? 1 : 0;
  const speaker = Number(g.phaseFrame) < 150 ? first : 1 - first;
  const key = `${speaker}`;
  if (key === lastSpeaker) return;
  lastSpeaker = key;
  copy.classList.add('dialogue');
  copy.classList.remove('enter');
  void copy.offsetWidth;  // restart the animation
  copy.classList.add('enter');
}

export interface DialogueAutomation {
  readonly LINES: DialogueLine[][];
  readonly PAIRS: Record<string, DialoguePair>;
  script(game?: GameLike | null): DialogueScript | null;
}

declare global {
  interface Window {
    ZORV_DIALOGUE?: DialogueAutomation;
  }
}

/** Answers the round card's question and publishes window.ZORV_DIALOGUE. */
export function installDialogue(): void {
  setDialogueCheck(matchHasScript);
  window.ZORV_DIALOGUE = {
    get LINES() { return dialogueTables()?.LINES ?? []; },
    get PAIRS() { return dialogueTables()?.PAIRS ?? {}; },
    script: (game) => scriptOf(game ?? (shell.game?.record as GameLike | undefined)),
  };
}
