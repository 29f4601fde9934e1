// The training card beside the fight: the last move's table values and the value the player
// has just produced, with a line that explains it; and the panel's measured frame-data line.
import type { RecordView } from '../shell/sim_view';
import { shell } from '../shell/state';
import { byId, setText } from '../shell/hud/dom';
import {
  bestPunisher, cellText, colourClass, frameEntry, type FrameEntry, type Measurement, type MoveStart,
} from './frame_data';

const COLOUR_CLASSES = ['knd', 'plus', 'even', 'unsafe', 'minus'];
const RESULTS: Record<string, string> = { BLOCK: 'BLOCKED', HIT: 'HIT', COUNTER: 'COUNTER HIT', PUNISH: 'PUNISH' };

type Source = { measurement: Measurement; start?: undefined } | { start: MoveStart; measurement?: undefined };

let shownKey: string | null = null;

function starts(game: RecordView): (MoveStart | null)[] {
  return (game.fdStart ?? [null, null]) as (MoveStart | null)[];
}

/** The last finished measurement if it finished at or after player I's last start, else that start. */
function sourceOf(game: RecordView): Source | null {
  const last = game.fdLast as Measurement | null;
  const start = starts(game)[0];
  if (last && (!start || last.doneFrame >= start.frame)) return { measurement: last };
  return start ? { start } : null;
}

function sourceKey(source: Source | null, guard: boolean): string {
  if (!source) return `none|${guard}`;
  if (source.measurement) {
    const m = source.measurement;
    return `m|${m.char}|${m.key}|${m.atkId}|${m.tag}|${m.adv}`;
  }
  const s = source.start;
  return `s|${s.char}|${s.key}|${s.id}|${guard}`;
}

function setCell(id: string, text: string, colour: string, live: boolean): void {
  const el = byId(id);
  if (!el) return;
  setText(el, text);
  for (const c of COLOUR_CLASSES) el.classList.toggle(c, c === colour);
  el.parentElement?.classList.toggle('live', live);
}

function tagsOf(e: FrameEntry | undefined): string {
  if (!e) return '';
  const parts = [(e.level || 'mid').toUpperCase(), e.track];
  if (e.bounce) parts.push('GROUND BOUNCE');
  if (e.homing && !e.track.includes('HOMING')) parts.push('HOMING');
  return parts.filter(Boolean).join(' · ');
}

/** The explaining line; `emphasis` leads it in bold when set. */
function lastLine(m: Measurement, game: RecordView): { emphasis?: string; text: string } {
  const adv = m.adv;
  const blocked = m.result === 'BLOCK';
  if (blocked && adv !== null && adv <= -10) {
    const n = -adv;
    if (m.att === 0) return { emphasis: 'Punishable', text: ` — anything i${n} or faster punishes it` };
    const own = Number((game.fighters as RecordView[])[0].char);
    const p = bestPunisher(own, adv);
    return { text: p ? `Punish with ${p.input} (${p.label}, i${p.startup})` : `Punishable by i${n} or faster` };
  }
  if (blocked && adv !== null && adv > 0) return { text: 'Plus on block — your turn continues' };
  if (m.tag === 'STRING') return { text: 'Continued into a string before recovering' };
  if (!blocked && m.tag === 'KND') return { text: 'Knockdown — the rival can tech-roll on landing' };
  if (!blocked && m.tag === 'LAUNCH') return { text: 'Launched — juggle before they land' };
  if (!blocked && adv !== null && adv >= 8) return { text: `Plus ${adv} — follow-ups of i${adv} or faster are guaranteed` };
  if (m.hitFrame > m.startup + 1) return { text: `Connected on frame ${m.hitFrame} (at the edge of its reach)` };
  return { text: '' };
}

function draw(game: RecordView, source: Source | null): void {
  const m = source?.measurement;
  const char = m ? m.char : source?.start?.char;
  const key = m ? m.key : source?.start?.key;
  const entry = char !== undefined && key ? frameEntry(char, key) : undefined;
  setText(byId('fd-who'), m && m.att === 1 ? 'DUMMY MOVE' : 'YOUR MOVE');
  setText(byId('fd-input'), entry?.input ?? '');
  setText(byId('fd-name'), entry?.label ?? '');
  setText(byId('fd-tags'), tagsOf(entry));
  setText(byId('fd-start'), entry ? `i${entry.startup}` : '—');
  const blockLive = !!m && m.result === 'BLOCK';
  const hitLive = !!m && m.result !== 'BLOCK';
  const liveText = m ? (m.tag || cellText(m.adv, '', m.result !== 'BLOCK')) : '';
  const liveColour = m ? colourClass(m.adv, m.tag) : '';
  setCell('fd-block', blockLive ? liveText : cellText(entry?.block, entry?.blockTag ?? '', false),
    blockLive ? liveColour : colourClass(entry?.block, entry?.blockTag ?? ''), blockLive);
  setCell('fd-hit', hitLive ? liveText : cellText(entry?.hit, entry?.hitTag ?? '', true),
    hitLive ? liveColour : colourClass(entry?.hit, entry?.hitTag ?? ''), hitLive);
  setText(byId('fd-res'), m ? RESULTS[m.result] ?? '' : '');

  const last = byId('fd-last');
  if (!last) return;
  if (!m) {
    last.textContent = game.trainingGuard
      ? 'Dummy is guarding — land it to measure on block'
      : 'Dummy is standing — land it to measure on hit';
    return;
  }
  const line = lastLine(m, game);
  last.replaceChildren();
  if (line.emphasis) {
    const em = document.createElement('em');
    em.textContent = line.emphasis;
    last.append(em);
  }
  last.append(line.text);
}

/** Every drawn frame in training: shown during the fight phase, redrawn when its source changes. */
export function refreshFrameCard(): void {
  const card = byId('fd-card');
  const game = shell.game?.record;
  if (!card || !game) return;
  const show = game.mode === 'training' && game.phase === 'fight';
  if (card.hidden === show) card.hidden = !show;
  if (!show) return;
  try {
    const source = sourceOf(game);
    const key = sourceKey(source, !!game.trainingGuard);
    if (key === shownKey) return;
    shownKey = key;
    draw(game, source);
  } catch (e) {
    console.error('Frame-data card', e);
  }
}

/** The panel line for player I's last move once it has been measured: "i10 · −3 BLK · +6 HIT". */
export function measuredLine(): string | null {
  const game = shell.game?.record;
  if (!game) return null;
  const start = starts(game)[0];
  const last = game.fdLast as Measurement | null;
  if (!start || !last || last.att !== 0 || last.atkId !== start.id) return null;
  const e = frameEntry(start.char, start.key);
  if (!e) return null;
  return `i${e.startup} · ${cellText(e.block, e.blockTag, false)} BLK · ${cellText(e.hit, e.hitTag, true)} HIT`;
}

/** A new match draws the card afresh. */
export function forgetFrameCard(): void {
  shownKey = null;
}
