// Online versus in the shell: the online screen (home, host, join, direct connect, lobby), the
// connection (PeerJS room codes or hand-swapped WebRTC codes), the lobby messages, the match
// start, and the running match around the engine's lockstep core (game/online/lockstep.*).
import { Peer, type DataConnection } from 'peerjs';
import type { MenuAction } from '../controls/keymap';
import type { OnlineHandle } from '../shell/engine_module';
import type { InputRecord } from '../shell/game';
import { addOpenGuard, clearModals } from '../shell/modals';
import { persist, settings } from '../shell/settings';
import { shell } from '../shell/state';
import { toast } from '../shell/toast';
import { menuCue } from '../shell/screens/cues';
import { goMenu } from '../shell/screens/lobby';
import { MODE_LABELS, startMatch } from '../shell/screens/match_start';
import { fighters, isStoryLocked, paletteCount } from '../shell/screens/roster_content';
import { isStageId, stageIds, STAGES } from '../stages/arena';
import { suspendReplay } from '../modes/replay';
import { channelLink, peerLink, type Link, type Message } from './link';
import {
  iceServers, loadSignalling, serverFieldText, setServerField, setSignalling, signallingServer, signallingSummary,
} from './signalling';

export const ROOM_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const ROOM_PREFIX = 'zorv25-';
const PING_EVERY_MS = 1000;
const WATCH_EVERY_MS = 200;
const NO_ANSWER_MS = 12000;
const ICE_GATHER_MS = 4000;
const LOBBY_RETURN_MS = 1400;
const SETUP_MIX = 0x5bd1e995;

type Page = 'on-home' | 'on-host' | 'on-join' | 'on-direct' | 'on-lobby';
interface Pick { char: number | null; ready: boolean }

const TEXT = {
  network: 'Cannot reach the matchmaking server. Check your connection, or use DIRECT CONNECT.',
  serverError: 'The matchmaking server is not answering. Try DIRECT CONNECT.',
  incompatible: 'This browser does not support online play.',
  noLibrary: 'The connection library did not load. Use DIRECT CONNECT.',
  opening: 'Opening the room…',
  open: 'Room open · waiting for your opponent…',
  noAnswer: 'No answer yet… check the code, or try DIRECT CONNECT.',
  noRoom: 'No room with that code. Check it and try again.',
  typeCode: 'Type the 5-letter room code.',
  disconnected: 'Your opponent disconnected.',
  timedOut: 'The connection timed out.',
  lost: 'The connection was lost.',
  left: 'Your opponent left.',
};

/** The connection state; ZORV_ONLINE.state shows it with the lockstep core's fields. */
const S = {
  open: false,
  page: 'on-home' as Page,
  role: 'host' as 'host' | 'guest',
  link: null as Link | null,
  peer: null as Peer | null,
  pc: null as RTCPeerConnection | null,
  connected: false,
  ping: 0,
  me: { char: null, ready: false } as Pick,
  them: { char: null, ready: false } as Pick,
  stage: 'aegean' as string,
  wins: [0, 0],
  match: false,
  code: '',
  status: '',
  kicker: '',
  theirBuild: '',
};

let core: OnlineHandle | null = null;
let pingTimer: ReturnType<typeof setInterval> | null = null;
let watchTimer: ReturnType<typeof setInterval> | null = null;
let answerTimer: ReturnType<typeof setTimeout> | null = null;
let lobbyTimer: ReturnType<typeof setTimeout> | null = null;
let inNetcode = false;
/** The replay switch as it stood before the match; the K.O. replay stays off while set. */
/** Gives the K.O. replay back after an online match (it is off during one). */
let restoreReplay: (() => void) | null = null;
/** Counters for the automation object. */
const traffic = { sentBytes: 0, sentMessages: 0, dropped: 0 };

const $ = (id: string) => document.getElementById(id);
const now = () => performance.now();

function setText(id: string, text: string): void {
  const el = $(id);
  if (el) el.textContent = text;
}

function engineCore(): OnlineHandle | null {
  if (!core && shell.engine) core = new shell.engine.Online();
  return core;
}

// ----- checks of what a peer sends -----------------------------------------------------------

const isUint32 = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 0xffffffff;
const rosterSize = () => fighters().length;
const isRosterIndex = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < rosterSize();

/** The build identity: version field, roster size and the arena ids in order. */
export function buildIdentity(): string {
  return ['?', String(rosterSize()), stageIds().join('.')].join('|');
}

/** A room code: 5 characters drawn uniformly from the 32-letter alphabet. */
export function roomCode(): string {
  const bytes = new Uint8Array(5);
  crypto.getRandomValues(bytes);
  // 256 is a multiple of 32, so the low five bits are uniform.
  return Array.from(bytes, (b) => ROOM_ALPHABET[b & 31]).join('');
}

/** A typed code: upper case, letters and digits only. */
export function cleanCode(text: string): string {
  return text.toUpperCase().replace(/[^A-Z0-9]/g, '');
}

function randomUint32(): number {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0];
}

function delayFor(ping: number): number {
  return shell.engine ? shell.engine.onlineDelayForPing(ping) : 5;
}

// ----- pages -----------------------------------------------------------------------------------

const PAGES: Page[] = ['on-home', 'on-host', 'on-join', 'on-direct', 'on-lobby'];

function showPage(page: Page): void {
  S.page = page;
  for (const p of PAGES) {
    const el = $(p);
    if (el) el.hidden = p !== page;
  }
  if (page === 'on-lobby') drawLobby();
  if (page === 'on-home') {
    const field = $('on-server') as HTMLInputElement | null;
    if (field && document.activeElement !== field) {
      field.value = serverFieldText();
      const server = signallingServer();
      field.placeholder = server ? `${server.secure ? 'https' : 'http'}://${server.host}:${server.port}${server.path ?? '/'}` : 'public service';
    }
  }
}

/** Shows the online screen at its home page. */
export function openOnline(error = ''): void {
  if (!shell.ready) return;
  clearModals();
  if (shell.game?.record.phase !== 'menu' || shell.screen !== 'main') goMenu();
  const home = $('home');
  if (home) home.hidden = true;
  const screen = $('online');
  if (screen) screen.hidden = false;
  S.open = true;
  shell.screen = 'online';
  document.body.dataset.screen = 'online';
  if (shell.input) {
    shell.input.menuMode = true;
    shell.input.clear();
  }
  showError(error);
  showPage('on-home');
}

function closeScreen(): void {
  S.open = false;
  const screen = $('online');
  if (screen) screen.hidden = true;
}

function showError(text: string): void {
  const el = $('on-error');
  if (!el) return;
  el.textContent = text;
  el.hidden = !text;
}

function status(id: string, text: string): void {
  S.status = text;
  setText(id, text);
}

function networkErrorText(type: string, message?: string): string {
  if (type === 'network') return TEXT.network;
  if (type === 'server-error') return TEXT.serverError;
  if (type === 'browser-incompatible') return TEXT.incompatible;
  return `Connection problem: ${type || message || 'unknown'}`;
}

type PeerOptions = NonNullable<ConstructorParameters<typeof Peer>[1]>;

/** Debug level 0, the ICE list in force, and the configured server (none: the public one). */
function peerOptions(): PeerOptions {
  const server = signallingServer();
  return { debug: 0, config: { iceServers: iceServers() }, ...(server ?? {}) };
}

// ----- hosting and joining ------------------------------------------------------------------

export function hostRoom(): void {
  closeConnection();
  S.role = 'host';
  S.code = roomCode();
  openPageOnly('on-host');
  setText('on-code', S.code);
  status('on-host-status', TEXT.opening);
  if (typeof Peer !== 'function') {
    status('on-host-status', TEXT.noLibrary);
    return;
  }
  let peer: Peer;
  try {
    peer = new Peer(ROOM_PREFIX + S.code, peerOptions());
  } catch (e) {
    status('on-host-status', `Could not open the room: ${(e as Error).message}`);
    return;
  }
  S.peer = peer;
  peer.on('open', () => {
    if (S.peer === peer) status('on-host-status', TEXT.open);
  });
  peer.on('connection', (conn: DataConnection) => {
    if (S.peer !== peer) return;
    if (S.connected) {
      conn.close();
      return;
    }
    conn.on('open', () => {
      if (S.peer === peer && !S.connected) attach(peerLink(conn));
      else conn.close();
    });
  });
  peer.on('error', (err: { type?: string; message?: string }) => {
    if (S.peer !== peer) return;
    if (err.type === 'unavailable-id') {
      hostRoom();
      return;
    }
    if (!S.connected) status('on-host-status', networkErrorText(String(err.type ?? ''), err.message));
  });
}

export function joinRoom(typed: string): void {
  const code = cleanCode(String(typed ?? ''));
  if (code.length < 4) {
    openPageOnly('on-join');
    status('on-join-status', TEXT.typeCode);
    return;
  }
  closeConnection();
  S.role = 'guest';
  S.code = code;
  openPageOnly('on-join');
  status('on-join-status', `Connecting to room ${code}…`);
  if (typeof Peer !== 'function') {
    status('on-join-status', TEXT.noLibrary);
    return;
  }
  let peer: Peer;
  try {
    peer = new Peer(peerOptions());
  } catch (e) {
    status('on-join-status', `Could not connect: ${(e as Error).message}`);
    return;
  }
  S.peer = peer;
  peer.on('open', () => {
    if (S.peer !== peer) return;
    const conn = peer.connect(ROOM_PREFIX + code, { reliable: true, serialization: 'raw' });
    conn.on('open', () => {
      if (S.peer === peer && !S.connected) attach(peerLink(conn));
    });
  });
  peer.on('error', (err: { type?: string; message?: string }) => {
    if (S.peer !== peer || S.connected) return;
    status('on-join-status', err.type === 'peer-unavailable' ? TEXT.noRoom : networkErrorText(String(err.type ?? ''), err.message));
  });
  answerTimer = setTimeout(() => {
    if (S.peer === peer && !S.connected) status('on-join-status', TEXT.noAnswer);
  }, NO_ANSWER_MS);
}

// ----- direct connect ----------------------------------------------------------------------

const INVITE = 'ZORV-INVITE:';
const REPLY = 'ZORV-REPLY:';

function encodeDescription(d: RTCSessionDescription | RTCSessionDescriptionInit | null): string {
  const text = JSON.stringify({ type: d?.type, sdp: d?.sdp });
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

function decodeDescription(code: string): RTCSessionDescriptionInit | null {
  try {
    const binary = atob(code.trim());
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const value = JSON.parse(new TextDecoder().decode(bytes)) as { type?: unknown; sdp?: unknown };
    if ((value.type !== 'offer' && value.type !== 'answer') || typeof value.sdp !== 'string') return null;
    return { type: value.type, sdp: value.sdp };
  } catch {
    return null;
  }
}

function gathered(pc: RTCPeerConnection): Promise<void> {
  return new Promise((resolve) => {
    if (pc.iceGatheringState === 'complete') {
      resolve();
      return;
    }
    const timer = setTimeout(resolve, ICE_GATHER_MS);
    pc.addEventListener('icegatheringstatechange', () => {
      if (pc.iceGatheringState === 'complete') {
        clearTimeout(timer);
        resolve();
      }
    });
  });
}

let inviteMade = false;

export async function directHost(): Promise<void> {
  closeConnection();
  S.role = 'host';
  inviteMade = false;
  openPageOnly('on-direct');
  try {
    const pc = new RTCPeerConnection({ iceServers: iceServers() });
    S.pc = pc;
    const channel = pc.createDataChannel('zorv', { ordered: true });
    channel.addEventListener('open', () => {
      if (S.pc === pc && !S.connected) attach(channelLink(pc, channel));
    });
    await pc.setLocalDescription(await pc.createOffer());
    await gathered(pc);
    if (S.pc !== pc) return;
    ($('on-direct-out') as HTMLTextAreaElement).value = INVITE + encodeDescription(pc.localDescription);
    inviteMade = true;
    status('on-direct-status', 'Send the invite code to your opponent, then paste their reply code below.');
  } catch (e) {
    status('on-direct-status', `Could not create an invite: ${(e as Error).message}`);
  }
}

export async function directConnect(): Promise<void> {
  const pc = S.pc;
  if (!inviteMade || !pc || S.role !== 'host') {
    status('on-direct-status', 'Create the invite first.');
    return;
  }
  const text = ($('on-direct-in') as HTMLTextAreaElement).value.trim().replace(/^ZORV-REPLY:/, '');
  const answer = decodeDescription(text);
  if (!answer || answer.type !== 'answer') {
    status('on-direct-status', 'That reply code is not valid.');
    return;
  }
  try {
    await pc.setRemoteDescription(answer);
    status('on-direct-status', 'Connecting…');
  } catch {
    status('on-direct-status', 'That reply code is not valid.');
  }
}

export async function directJoin(): Promise<void> {
  const text = ($('on-direct-in') as HTMLTextAreaElement).value.trim().replace(/^ZORV-INVITE:/, '');
  const offer = decodeDescription(text);
  if (!offer || offer.type !== 'offer') {
    status('on-direct-status', 'That invite code is not valid.');
    return;
  }
  closeConnection();
  S.role = 'guest';
  openPageOnly('on-direct');
  try {
    const pc = new RTCPeerConnection({ iceServers: iceServers() });
    S.pc = pc;
    pc.addEventListener('datachannel', (e) => {
      const channel = e.channel;
      const ready = () => {
        if (S.pc === pc && !S.connected) attach(channelLink(pc, channel));
      };
      if (channel.readyState === 'open') ready();
      else channel.addEventListener('open', ready);
    });
    await pc.setRemoteDescription(offer);
    await pc.setLocalDescription(await pc.createAnswer());
    await gathered(pc);
    if (S.pc !== pc) return;
    ($('on-direct-out') as HTMLTextAreaElement).value = REPLY + encodeDescription(pc.localDescription);
    status('on-direct-status', 'Send this reply code back to the host. You will connect when they paste it.');
  } catch {
    status('on-direct-status', 'That invite code is not valid.');
  }
}

// ----- the link -----------------------------------------------------------------------------

function send(message: object): void {
  const text = JSON.stringify(message);
  sendText(text);
}

function sendText(text: string): void {
  if (!S.link) return;
  traffic.sentBytes += text.length;
  traffic.sentMessages++;
  S.link.sendText(text);
}

function flushCore(): void {
  if (!core) return;
  const out = core.takeOutgoing();
  if (!out) return;
  for (const text of out.split('\n')) sendText(text);
}

/** The own pick when a link comes up: Player I's fighter if free, else the first free one. */
function initialPick(): number {
  const own = shell.selection[0].char;
  if (!isStoryLocked(own)) return own;
  const free = fighters().findIndex((f) => !isStoryLocked(f.index));
  return free >= 0 ? free : 0;
}

function attach(link: Link): void {
  S.link = link;
  S.connected = true;
  S.wins = [0, 0];
  S.theirBuild = '';
  S.kicker = '';
  if (answerTimer) clearTimeout(answerTimer);
  answerTimer = null;
  const c = engineCore();
  c?.connected(now());
  link.onmsg = (message, text) => receive(message, text);
  link.ondrop = () => {
    traffic.dropped++;
  };
  link.onclose = () => {
    if (S.link === link) lost(TEXT.disconnected);
  };
  send({ t: 'hello', build: buildIdentity() });
  S.me = { char: initialPick(), ready: false };
  S.them = { char: null, ready: false };
  S.stage = isStageId(settings.stage) ? settings.stage : 'aegean';
  openPageOnly('on-lobby');
  sendPick();
  if (S.role === 'host') send({ t: 'stage', id: S.stage });
  if (pingTimer) clearInterval(pingTimer);
  pingTimer = setInterval(() => {
    send({ t: 'ping', at: now() });
    if (S.connected && core && core.health(now()) === 3) lost(TEXT.timedOut);
  }, PING_EVERY_MS);
}

function sendPick(): void {
  send({ t: 'pick', char: S.me.char, ready: S.me.ready });
}

/** Handles one message from the other side; what fails its checks is dropped unseen. */
function receive(m: Message, text: string): void {
  const c = engineCore();
  const t = m.t;
  const at = now();
  const drop = () => {
    traffic.dropped++;
  };
  switch (t) {
    case 'hello':
      if (typeof m.build !== 'string') return drop();
      S.theirBuild = m.build;
      if (S.open && S.page === 'on-lobby') drawLobby();
      break;
    case 'ping':
      if (typeof m.at !== 'number' || !Number.isFinite(m.at)) return drop();
      send({ t: 'pong', at: m.at });
      break;
    case 'pong': {
      if (typeof m.at !== 'number' || !Number.isFinite(m.at) || m.at > at) return drop();
      const rtt = at - m.at;
      S.ping = S.ping === 0 ? rtt : 0.7 * S.ping + 0.3 * rtt;
      if (S.page === 'on-lobby' && S.open) drawNetLine();
      break;
    }
    case 'pick':
      if (!isRosterIndex(m.char) || typeof m.ready !== 'boolean') return drop();
      S.them = { char: m.char, ready: m.ready };
      if (S.open && S.page === 'on-lobby') drawLobby();
      tryStart();
      break;
    case 'stage':
      if (typeof m.id !== 'string' || !(isStageId(m.id) || m.id === 'fate')) return drop();
      if (S.role !== 'guest') return drop();
      S.stage = m.id;
      if (S.open && S.page === 'on-lobby') drawLobby();
      break;
    case 'start': {
      if (S.role !== 'guest' || S.match) return drop();
      const chars = m.chars;
      if (!isUint32(m.seed) || typeof m.delay !== 'number' || !Number.isInteger(m.delay) || m.delay < 3 || m.delay > 10 ||
          typeof m.stage !== 'string' || !isStageId(m.stage) || !Array.isArray(chars) || chars.length !== 2 ||
          !isRosterIndex(chars[0]) || !isRosterIndex(chars[1])) return drop();
      beginMatch(m.seed, m.delay, m.stage, [chars[0], chars[1]]);
      break;
    }
    case 'i': case 'h': case 'resync?': case 'snap':
      if (!c || !S.match) return drop();
      if (c.receive(text, at)) return drop();
      flushCore();
      return;
    case 'bye':
      lost(TEXT.left);
      return;
    default:
      return drop();
  }
  c?.heard(at);
}

// ----- the lobby ------------------------------------------------------------------------------

function drawNetLine(): void {
  setText('on-net', S.ping > 0
    ? `PING ${Math.round(S.ping)} MS · INPUT DELAY ${delayFor(S.ping)} FRAMES`
    : 'MEASURING PING…');
}

function sideLabels(): void {
  const hostIsMe = S.role === 'host';
  const picks = hostIsMe ? [S.me, S.them] : [S.them, S.me];
  const sides = document.querySelectorAll<HTMLElement>('#on-lobby .on-side');
  sides.forEach((side, i) => {
    const mine = (i === 0) === hostIsMe;
    const who = mine ? 'YOU' : 'OPPONENT';
    (side.querySelector('.on-side-label') as HTMLElement).textContent = `${who} · PLAYER ${i === 0 ? 'I' : 'II'}`;
    const pick = picks[i];
    (side.querySelector('.on-side-name') as HTMLElement).textContent = pick.char === null ? '…' : (fighters()[pick.char]?.short ?? '…');
    (side.querySelector('.on-side-ready') as HTMLElement).textContent = pick.ready ? 'READY ✓' : 'CHOOSING';
  });
}

function drawLobby(): void {
  setText('on-lobby-kicker', S.kicker || `ONLINE VERSUS · ${S.role === 'host' ? 'YOU ARE HOSTING' : 'CONNECTED'}`);
  const series = $('on-series');
  if (series) {
    const [mine, theirs] = S.role === 'host' ? S.wins : [S.wins[1], S.wins[0]];
    const played = S.wins[0] + S.wins[1] > 0 || !!S.kicker;
    series.hidden = !played;
    series.textContent = played ? `SERIES · YOU ${mine} – ${theirs} OPPONENT` : '';
  }
  sideLabels();
  const grid = $('on-roster');
  if (grid) {
    grid.replaceChildren();
    for (const f of fighters()) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.char = String(f.index);
      const img = document.createElement('img');
      img.alt = f.short;
      const src = shell.assets?.portraits[f.index];
      if (src) img.src = src;
      button.append(img);
      const mark = document.createElement('span');
      mark.className = 'on-mark';
      const locked = isStoryLocked(f.index);
      const labels: string[] = [];
      if (locked) labels.push('LOCKED');
      if (S.me.char === f.index) labels.push('YOU');
      if (S.them.char === f.index) labels.push('THEM');
      mark.textContent = labels.length ? labels.join(' · ') : f.short;
      button.append(mark);
      button.classList.toggle('you', S.me.char === f.index);
      button.classList.toggle('them', S.them.char === f.index);
      button.classList.toggle('locked', locked);
      button.addEventListener('click', () => choose(f.index));
      grid.append(button);
    }
  }
  const stages = $('on-stages');
  if (stages) {
    stages.replaceChildren();
    const entries: [string, string][] = [...STAGES().map((s) => [s.id, s.name.toUpperCase()] as [string, string]), ['fate', 'FATE DECIDES']];
    for (const [id, name] of entries) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.stage = id;
      button.textContent = name;
      button.classList.toggle('chosen', S.stage === id);
      button.disabled = S.role !== 'host';
      button.addEventListener('click', () => chooseStage(id));
      stages.append(button);
    }
  }
  setText('on-ready', S.me.ready ? 'NOT READY' : 'READY');
  drawNetLine();
  const mismatch = $('on-lobby-status');
  if (mismatch) {
    const differs = !!S.theirBuild && S.theirBuild !== buildIdentity();
    // Inserted as text: the other side's build is never markup.
    mismatch.textContent = differs
      ? `Your opponent has a different version of the game (${S.theirBuild.split('|')[0]}). Both players need the same file.`
      : '';
    mismatch.hidden = !differs;
  }
}

function choose(char: number): void {
  if (!S.connected || S.match) return;
  if (isStoryLocked(char)) {
    toast(`${fighters()[char]?.short ?? 'He'} is locked · unlock him in Story Mode.`);
    return;
  }
  S.me = { char, ready: false };
  S.kicker = '';
  sendPick();
  menuCue('select', char);
  drawLobby();
}

function chooseStage(id: string): void {
  if (S.role !== 'host' || !S.connected) return;
  S.stage = id;
  send({ t: 'stage', id });
  menuCue('select', 3);
  drawLobby();
}

function toggleReady(): void {
  if (!S.connected || S.match) return;
  S.me.ready = !S.me.ready;
  sendPick();
  drawLobby();
  tryStart();
}

// ----- starting and running a match ---------------------------------------------------------

function tryStart(): void {
  if (S.role !== 'host' || !S.connected || S.match) return;
  if (!S.me.ready || !S.them.ready || S.them.char === null || S.me.char === null) return;
  const ids = stageIds();
  const stage = S.stage === 'fate' ? ids[Math.floor((randomUint32() / 4294967296) * ids.length)] : S.stage;
  const seed = randomUint32();
  const delay = delayFor(S.ping);
  const chars: [number, number] = [S.me.char, S.them.char];
  send({ t: 'start', seed, delay, stage, chars });
  beginMatch(seed, delay, stage, chars);
}

/** Mulberry32 as a page random source. */
function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function beginMatch(seed: number, delay: number, stage: string, chars: [number, number]): void {
  const c = engineCore();
  const game = shell.game;
  if (!c || !game) return;
  if (lobbyTimer) clearTimeout(lobbyTimer);
  S.match = true;
  S.kicker = '';
  c.begin(S.role === 'host', delay, seed);
  S.me.ready = false;
  S.them.ready = false;
  const roster = fighters();
  const count = Math.max(1, paletteCount());
  const p0 = roster[chars[0]]?.palette ?? 0;
  let p1 = roster[chars[1]]?.palette ?? 0;
  if (chars[0] === chars[1]) p1 = (p1 + 1) % count;
  shell.selection = [{ char: chars[0], palette: p0 }, { char: chars[1], palette: p1 }];
  settings.stage = stage;
  persist();
  closeScreen();
  // The K.O. replay is off for this match; the stored switch is left alone.
  restoreReplay?.();
  restoreReplay = suspendReplay();
  const random = Math.random;
  Math.random = mulberry32((seed ^ SETUP_MIX) >>> 0);
  try {
    startMatch('local');
  } finally {
    Math.random = random;
  }
  game.sim.setGameField('mode', JSON.stringify('online'));
  // One command expiry for both machines: the desktop's.
  game.setTouchBuffer(false);
  game.sim.seedRandom(seed);
  game.record.difficulty = 1;
  setText('mode-label', MODE_LABELS.online);
  document.body.classList.add('online-match');
  closeNetMenu();
  toast(S.role === 'host' ? 'You are Player I (left).' : 'You are Player II (right).', 3);
  if (watchTimer) clearInterval(watchTimer);
  watchTimer = setInterval(watch, WATCH_EVERY_MS);
  watch();
}

/** The wrapped step: the local player's record goes to the lockstep core. */
function onlineStep(p1: InputRecord): 'ran' | 'held' | null {
  const game = shell.game;
  if (!S.match || inNetcode || !core || !game || game.record.mode !== 'online') return null;
  inNetcode = true;
  try {
    const ran = core.step(p1.x, p1.y, p1.z, p1.jump, p1.guard, p1.blockAll, p1.actions.join(','), now());
    flushCore();
    return ran ? 'ran' : 'held';
  } finally {
    inNetcode = false;
  }
}

function watch(): void {
  const game = shell.game;
  if (!S.match || !core || !game) return;
  const at = now();
  if (game.record.paused && game.record.phase !== 'match') {
    game.record.paused = false;
    if (shell.input) shell.input.menuMode = false;
  }
  const stalled = core.stalled(at);
  let text = `ONLINE · ${S.ping > 0 ? Math.round(S.ping) + ' MS' : '—'} · DELAY ${core.delay()}`;
  if (stalled) text += ' · WAITING FOR OPPONENT…';
  if (core.resyncs() > 0) text += ` · SYNC ${core.resyncs()}`;
  const badge = $('net-badge');
  if (badge) {
    badge.textContent = text;
    badge.classList.toggle('bad', stalled || S.ping > 180);
  }
  if (core.health(at) === 2) lost(TEXT.lost);
}

function endMatchDisplay(): void {
  S.match = false;
  core?.end();
  if (watchTimer) clearInterval(watchTimer);
  watchTimer = null;
  document.body.classList.remove('online-match');
  closeNetMenu();
  restoreReplay?.();
  restoreReplay = null;
}

/** The match result: a series point, then the lobby again. True when online play took it. */
function matchEnded(): boolean {
  if (!S.match || !shell.game) return false;
  const fs = shell.game.record.fighters as { rounds: number }[];
  const a = fs[0].rounds;
  const b = fs[1].rounds;
  const winner = a === b ? -1 : a > b ? 0 : 1;
  if (winner >= 0) S.wins[winner]++;
  endMatchDisplay();
  const mine = S.role === 'host' ? 0 : 1;
  S.kicker = winner < 0 ? 'THE MATCH IS A DRAW' : winner === mine ? 'YOU WIN THE MATCH' : 'YOUR OPPONENT WINS THE MATCH';
  lobbyTimer = setTimeout(() => {
    lobbyTimer = null;
    if (!S.connected) return;
    openOnline();
    showPage('on-lobby');
  }, LOBBY_RETURN_MS);
  return true;
}

// ----- the net menu -----------------------------------------------------------------------

function openNetMenu(): void {
  const menu = $('net-menu');
  if (menu) menu.hidden = false;
}

function closeNetMenu(): void {
  const menu = $('net-menu');
  if (menu) menu.hidden = true;
}

function leaveMatch(): void {
  send({ t: 'bye' });
  closeConnection();
  endMatchDisplay();
  const game = shell.game;
  if (game) {
    game.sim.setGameField('phase', JSON.stringify('match'));
    game.record.paused = false;
  }
  closeScreen();
  goMenu();
}

// ----- leaving and losing --------------------------------------------------------------------

function closeConnection(): void {
  const link = S.link;
  S.link = null;
  link?.close();
  if (S.peer) {
    try {
      S.peer.destroy();
    } catch {
      // already gone
    }
  }
  S.peer = null;
  if (S.pc) {
    try {
      S.pc.close();
    } catch {
      // already closed
    }
  }
  S.pc = null;
  S.connected = false;
  if (S.match) endMatchDisplay();
  S.match = false;
  document.body.classList.remove('online-match');
  if (pingTimer) clearInterval(pingTimer);
  pingTimer = null;
  if (answerTimer) clearTimeout(answerTimer);
  answerTimer = null;
  if (lobbyTimer) clearTimeout(lobbyTimer);
  lobbyTimer = null;
  S.ping = 0;
}

function leave(): void {
  const fromHome = S.page === 'on-home';
  send({ t: 'bye' });
  closeConnection();
  if (fromHome) {
    closeScreen();
    goMenu();
  } else {
    openOnline();
  }
}

function lost(message: string): void {
  if (!S.connected && !S.match) return;
  const wasMatch = S.match;
  closeConnection();
  const game = shell.game;
  if (wasMatch && game) {
    game.sim.setGameField('phase', JSON.stringify('match'));
    game.record.paused = false;
  }
  openOnline(message);
}

// ----- actions, keys and hooks ------------------------------------------------------------

/** Opens one of the online pages without touching the connection. */
function openPageOnly(page: Page): void {
  if (!S.open) openOnline();
  showError('');
  showPage(page);
}

export function act(action: string): void {
  menuCue('select');
  switch (action) {
    case 'host': hostRoom(); break;
    case 'join':
      openPageOnly('on-join');
      status('on-join-status', '');
      ($('on-join-code') as HTMLInputElement | null)?.focus();
      break;
    case 'direct':
      closeConnection();
      openPageOnly('on-direct');
      ($('on-direct-out') as HTMLTextAreaElement).value = '';
      status('on-direct-status', '');
      inviteMade = false;
      break;
    case 'ready': toggleReady(); break;
    case 'leave': leave(); break;
    case 'home': closeConnection(); openOnline(); break;
    case 'menu': closeConnection(); closeScreen(); goMenu(); break;
    default: break;
  }
}

/** The menu router's first look: the online screen takes every action while it is open. */
export function onlineTakes(action: MenuAction): boolean {
  if (!S.open || shell.modal) return false;
  if (action === 'back') {
    if (S.page === 'on-lobby') act('leave');
    else if (S.page === 'on-home') act('menu');
    else act('home');
  }
  return true;
}

/** The pause, help and settings modals become the net menu during a match. */
function guardModal(name: string): boolean {
  if (!S.match || !['pause', 'help', 'settings'].includes(name)) return false;
  const menu = $('net-menu');
  if (menu && !menu.hidden) closeNetMenu();
  else openNetMenu();
  return true;
}

function bindDom(): void {
  document.querySelectorAll<HTMLButtonElement>('#online [data-act]').forEach((button) => {
    button.addEventListener('click', () => act(String(button.dataset.act)));
  });
  $('on-copy-code')?.addEventListener('click', () => {
    void navigator.clipboard?.writeText(S.code).then(() => setText('on-copy-code', 'Copied.'), () => {});
  });
  const joinField = $('on-join-code') as HTMLInputElement | null;
  $('on-join-go')?.addEventListener('click', () => joinRoom(joinField?.value ?? ''));
  joinField?.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') joinRoom(joinField.value);
  });
  $('on-direct-invite')?.addEventListener('click', () => void directHost());
  $('on-direct-connect')?.addEventListener('click', () => void directConnect());
  $('on-direct-reply')?.addEventListener('click', () => void directJoin());
  $('on-direct-copy')?.addEventListener('click', () => {
    const text = ($('on-direct-out') as HTMLTextAreaElement).value;
    if (text) void navigator.clipboard?.writeText(text).catch(() => {});
  });
  $('net-resume')?.addEventListener('click', closeNetMenu);
  $('net-leave')?.addEventListener('click', leaveMatch);
  const server = $('on-server') as HTMLInputElement | null;
  server?.addEventListener('change', () => {
    const error = setServerField(server.value);
    setText('on-server-note', error);
    if (error) server.value = serverFieldText();
  });
  window.addEventListener('pagehide', () => send({ t: 'bye' }));
  window.addEventListener('beforeunload', () => send({ t: 'bye' }));
}

/** The state for drivers: the connection's fields with the lockstep core's. */
function stateView(): Record<string, unknown> {
  const lock = core ? (JSON.parse(core.state()) as Record<string, unknown>) : {};
  return {
    ...lock,
    open: S.open, page: S.page, role: S.role, link: !!S.link, peer: !!S.peer, pc: !!S.pc,
    connected: S.connected, ping: S.ping, me: { ...S.me }, them: { ...S.them }, stage: S.stage,
    wins: [...S.wins], match: S.match, code: S.code, status: S.status, traffic: { ...traffic },
  };
}

declare global {
  interface Window {
    ZORV_ONLINE?: Record<string, unknown>;
  }
}

/** Wires the online screen into the page once the shell is ready. */
export function installOnline(hooks: {
  setStepOverride(fn: (p1: InputRecord) => 'ran' | 'held' | null): void;
  setDrawGuard(before: () => void, after: () => void): void;
  onMatchResult(fn: () => boolean): void;
}): void {
  loadSignalling();
  bindDom();
  addOpenGuard(guardModal);
  hooks.setStepOverride(onlineStep);
  hooks.setDrawGuard(
    () => { if (S.match && core) core.beforeDraw(); },
    () => { if (S.match && core) core.afterDraw(); },
  );
  hooks.onMatchResult(matchEnded);
  const api: Record<string, unknown> = {
    hostRoom, joinRoom, directHost, directJoin,
    hashState: () => (shell.engine ? shell.engine.onlineHashState() : 0),
    hashText: () => (shell.engine ? shell.engine.onlineHashText() : ''),
    lobby: () => { if (S.open && S.page === 'on-lobby') drawLobby(); },
    act, open: () => openOnline(),
    setSignalling: (config: unknown) => {
      const error = setSignalling(config);
      if (error) throw new Error(error);
    },
    /** For measuring and tests: sends raw text over the link as it is. */
    sendRaw: (text: string) => { if (S.link) S.link.sendText(String(text)); },
    snapshotSize: () => (core ? core.snapshotMessage().length : 0),
    /** The next frame to run (cheaper than reading the whole state). */
    frame: () => (core ? core.frame() : 0),
    maxMessageSize: () => (S.link ? S.link.maxMessageSize() : 0),
  };
  Object.defineProperty(api, 'state', { get: stateView, enumerable: true });
  Object.defineProperty(api, 'signalling', { get: signallingSummary, enumerable: true });
  window.ZORV_ONLINE = Object.freeze(api);
}
