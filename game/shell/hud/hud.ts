// The fight HUD, refreshed once per drawn frame from the simulation's records: health with its
// trailing damage strip, portraits, pips, Insight, call-outs and combos per fighter, then the
// timer, labels, training panel, round-winner card, danger states, match state and hint.
import { pause } from '../input_hooks';
import { banner, releaseHeldBanner } from '../notices/banner';
import { fighterInfo } from '../roster_info';
import type { RecordView } from '../sim_view';
import { shell } from '../state';
import { byId, replayClass, setText, setWidth } from './dom';
import { forgetPortraits, refreshPortrait } from './hud_portraits';
import { cycleDummy, refreshFrameDataCard, updateTrainingPanel } from './training_panel';

/** Rate at which the damage strip drains toward the health, per second. */
const DRAIN_RATE = 3.5;
export const LOW_HEALTH = 250;
/** Frames a call-out and a combo readout stay up. */
const FEEDBACK_FRAMES = 65;
const COMBO_FRAMES = 100;
/** Round clock (frames) at and below which the timer turns urgent. */
const URGENT_FRAMES = 600;
const FULL_METER = 99.99;
/** Phase frame of the ending after which the round winner is announced. */
const WINNER_CARD_FRAME = 80;
const WINNER_CARD_SECONDS = 1.4;
const HINT_SECONDS = 7;
const DIFFICULTY_NAMES = ['EASY', 'NORMAL', 'HARD'];

/** The combo count each side last showed (0 when none), so a new count pops once. */
const comboShown = [0, 0];
/** The call-out stamp each side last showed, so a fresh call-out rises in again. */
const feedbackShown = [-1, -1];
/** `globalTime` at which the match started, or null until the first frame of one. */
let hintStart: number | null = null;

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Match start: the hint shows again for its full time and the portraits are drawn afresh. */
export function resetHudForMatch(): void {
  hintStart = shell.globalTime;
  document.body.classList.remove('v11-hint-hide');
  forgetPortraits();
  comboShown[0] = comboShown[1] = 0;
  feedbackShown[0] = feedbackShown[1] = -1;
}

/** A landed hit: the struck side's health area flashes. */
export function flashHealthArea(fighter: number): void {
  if (fighter === 0 || fighter === 1) replayClass(byId(`health-area${fighter + 1}`), 'pro-hit');
}

function isLow(hp: number): boolean {
  return hp > 0 && hp <= LOW_HEALTH;
}

function updateHealth(f: RecordView, n: number, dt: number): void {
  const hp = num(f.hp);
  const shown = num(f.displayHP);
  if (shown !== hp) {
    const eased = shown + (hp - shown) * (1 - Math.exp(-DRAIN_RATE * dt));
    f.displayHP = Math.abs(eased - hp) < 0.01 ? hp : eased;
  }
  setText(byId(`hud-name${n}`), fighterInfo(f.char)?.name ?? '');
  setWidth(byId(`health${n}`), hp / 10);
  setWidth(byId(`damage${n}`), Math.max(hp, num(f.displayHP)) / 10);
}

function updateMeter(f: RecordView, n: number): void {
  const meter = num(f.meter);
  const full = meter >= FULL_METER;
  setWidth(byId(`meter${n}`), meter);
  // Whole percent, rounded down: a meter that is not full never reads 100%.
  setText(byId(`meter-label${n}`), full ? 'FULL METER' : `${Math.floor(meter)}%`);
  document.querySelector(`.meter${n}`)?.classList.toggle('ready', full);
}

function updatePips(f: RecordView, n: number): void {
  const pips = byId(`pips${n}`)?.children;
  if (!pips) return;
  for (let k = 0; k < pips.length; k++) pips[k].classList.toggle('won', k < num(f.rounds));
}

function updateFeedback(f: RecordView, i: number, frame: number): void {
  const el = byId(`feedback${i + 1}`);
  const at = num(f.feedbackAt);
  const text = frame - at < FEEDBACK_FRAMES ? String(f.feedback ?? '') : '';
  setText(el, text);
  if (!text) {
    el?.classList.remove('show');
  } else if (feedbackShown[i] !== at) {
    replayClass(el, 'show');
  }
  feedbackShown[i] = text ? at : -1;
}

function updateCombo(f: RecordView, i: number, frame: number): void {
  const el = byId(`combo${i + 1}`);
  if (!el) return;
  const count = num(f.comboCount);
  const showing = count > 1 && frame - num(f.comboAt) < COMBO_FRAMES;
  const total = Math.round(num(f.comboTotal));
  const key = showing ? `${count}|${total}` : '';
  if (el.dataset.shown !== key) {
    el.dataset.shown = key;
    el.replaceChildren();
    if (showing) {
      const big = document.createElement('b');
      big.textContent = String(count);
      const damage = document.createElement('small');
      damage.textContent = `${total} DAMAGE`;
      el.append(big, ' HIT COMBO', damage);
    }
  }
  if (showing && count !== comboShown[i]) replayClass(el, 'pop');
  comboShown[i] = showing ? count : 0;
}

function updateFighter(f: RecordView, i: number, frame: number, dt: number): void {
  const n = i + 1;
  updateHealth(f, n, dt);
  updateMeter(f, n);
  updatePips(f, n);
  updateFeedback(f, i, frame);
  updateCombo(f, i, frame);
}

function updateClock(g: RecordView, training: boolean): void {
  const timer = num(g.timer);
  const el = byId('timer');
  setText(el, training ? '∞' : String(Math.max(0, Math.ceil(timer / 60))));
  el?.classList.toggle('pro-urgent', timer > 0 && timer <= URGENT_FRAMES);
  setText(byId('round-label'), training ? 'PRACTICE' : `ROUND ${num(g.round)}`);
}

function updateInputLabels(g: RecordView): void {
  const slots = shell.input?.slots ?? [null, null];
  const hasPad = (slot: number) => slots[slot] !== null && slots[slot] !== undefined;
  const touch = document.documentElement.classList.contains('phone-build');
  setText(byId('input-label1'), `PLAYER I · ${hasPad(0) ? 'GAMEPAD' : touch ? 'TOUCH' : 'KEYBOARD'}`);
  let p2 = `PLAYER II · ${hasPad(1) ? 'GAMEPAD' : 'KEYBOARD'}`;
  if (g.mode === 'cpu') p2 = `CPU · ${DIFFICULTY_NAMES[num(g.difficulty)] ?? 'NORMAL'}`;
  else if (g.mode === 'training') p2 = 'TRAINING DUMMY';
  setText(byId('input-label2'), p2);
}

function roundWinnerCard(g: RecordView, phase: string, fighters: RecordView[]): void {
  if (phase !== 'ending' || num(g.phaseFrame) <= WINNER_CARD_FRAME || shell.resultShown) return;
  shell.resultShown = true;
  const winner = fighters[num(g.winner)];
  if (num(g.winner) >= 0 && winner) banner('ROUND WINNER', fighterInfo(winner.char)?.name ?? '', '', WINNER_CARD_SECONDS);
  else banner('EVENLY MATCHED', 'DRAW', '', WINNER_CARD_SECONDS);
}

function updateMatchState(fighters: RecordView[], phase: string, training: boolean): void {
  const el = byId('pro-match-state');
  let text = '';
  let kind = '';
  if (training) {
    text = 'TRAINING · RESET F2 / VIEW';
  } else if (phase === 'fight') {
    const [a, b] = fighters.map((f) => num(f.rounds) >= 1);
    if (a && b) [text, kind] = ['FINAL ROUND', 'final'];
    else if (a) [text, kind] = ['MATCH POINT · PLAYER I', 'point'];
    else if (b) [text, kind] = ['MATCH POINT · PLAYER II', 'point'];
    else text = 'FIRST TO TWO ROUNDS';
  }
  setText(el, text);
  el?.classList.toggle('final', kind === 'final');
  el?.classList.toggle('point', kind === 'point');
}

function updateHealthStates(fighters: RecordView[]): void {
  fighters.forEach((f, i) => {
    const area = byId(`health-area${i + 1}`);
    if (!area) return;
    const hp = num(f.hp);
    refreshPortrait(i, num(f.char), area.querySelector('.v11-port'));
    area.classList.toggle('v11-low', isLow(hp));
    area.classList.toggle('v11-ko', hp <= 0);
    area.classList.toggle('poisoned', f.poison !== null && f.poison !== undefined);
  });
}

function updateHint(training: boolean): void {
  if (hintStart === null) hintStart = shell.globalTime;
  const hide = !training && shell.globalTime - hintStart >= HINT_SECONDS;
  document.body.classList.toggle('v11-hint-hide', hide);
}

/** Once per drawn frame; nothing in the menu phase. */
export function updateHUD(dt: number): void {
  const g = shell.game?.record;
  if (!g) return;
  const phase = String(g.phase);
  if (phase === 'menu') return;
  releaseHeldBanner();
  const fighters = g.fighters as RecordView[];
  const frame = num(g.frame);
  const training = g.mode === 'training';
  fighters.forEach((f, i) => updateFighter(f, i, frame, dt));
  updateClock(g, training);
  updateInputLabels(g);
  if (training) updateTrainingPanel(g);
  roundWinnerCard(g, phase, fighters);
  document.body.classList.toggle('pro-danger', fighters.some((f) => isLow(num(f.hp))));
  updateMatchState(fighters, phase, training);
  updateHealthStates(fighters);
  updateHint(training);
  if (training) refreshFrameDataCard();
}

/** The pause button and the training dummy button. */
export function bindHud(): void {
  byId('pause-button')?.addEventListener('click', (e) => {
    (e.currentTarget as HTMLElement).blur();
    pause();
  });
  byId('dummy-button')?.addEventListener('click', (e) => {
    (e.currentTarget as HTMLElement).blur();
    cycleDummy();
  });
}
