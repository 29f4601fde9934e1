// Where online play finds its signalling server and ICE servers. The library's public service
// is the default; a configured server (page address `?signal=`, `ZORV_ONLINE.setSignalling`, or
// the online home page's field, stored under "zorv.online.server") replaces it.
import { readStorage, removeStorage, writeStorage } from '../shell/storage';

export interface SignallingConfig {
  host?: string;
  port?: number;
  path?: string;
  secure?: boolean;
  key?: string;
  iceServers?: RTCIceServer[];
}

export const SERVER_KEY = 'zorv.online.server';

/**
 * The ICE servers used when nothing else is configured: two public STUN servers and the public
 * Open Relay TURN service at its two addresses. These credentials are the service's published
 * ones; they belong to this default only and are never logged or shown.
 */
function defaultIceServers(): RTCIceServer[] {
  return [
    { urls: 'stun:stun.l.google.com:19302' },
    { urls: 'stun:stun1.l.google.com:19302' },
    {
      urls: ['turn:openrelay.metered.ca:3478', 'turn:staticauth.openrelay.metered.ca:3478'],
      username: 'openrelayproject',
      credential: 'openrelayproject',
    },
  ];
}

/**
 * Reads a server address: http, https, ws or wss only. Returns the server part of a
 * configuration, or an error text.
 */
export function parseServerAddress(text: string): SignallingConfig | string {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return 'Not a server address.';
  }
  const scheme = url.protocol.replace(/:$/, '');
  if (!['http', 'https', 'ws', 'wss'].includes(scheme)) return 'Use an http, https, ws or wss address.';
  if (!url.hostname) return 'The address has no host.';
  const secure = scheme === 'https' || scheme === 'wss';
  const port = url.port ? Number(url.port) : secure ? 443 : 80;
  // The library appends its key to the path: it must end with a slash.
  const path = url.pathname.endsWith('/') ? url.pathname : `${url.pathname}/`;
  return { host: url.hostname, port, path, secure, key: 'peerjs' };
}

/** A configuration given by a driver, checked field by field; an error text when malformed. */
export function checkConfig(raw: unknown): SignallingConfig | string {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return 'The configuration must be an object.';
  const c = raw as Record<string, unknown>;
  const out: SignallingConfig = {};
  if (c.host !== undefined) {
    if (typeof c.host !== 'string' || !/^[A-Za-z0-9.\-:[\]]+$/.test(c.host)) return 'host must be a host name.';
    out.host = c.host;
  }
  if (c.port !== undefined) {
    if (typeof c.port !== 'number' || !Number.isInteger(c.port) || c.port < 1 || c.port > 65535) return 'port must be 1..65535.';
    out.port = c.port;
  }
  if (c.path !== undefined) {
    if (typeof c.path !== 'string' || !c.path.startsWith('/')) return 'path must start with /.';
    out.path = c.path;
  }
  if (c.secure !== undefined) {
    if (typeof c.secure !== 'boolean') return 'secure must be true or false.';
    out.secure = c.secure;
  }
  if (c.key !== undefined) {
    if (typeof c.key !== 'string') return 'key must be text.';
    out.key = c.key;
  }
  if (c.iceServers !== undefined) {
    if (!Array.isArray(c.iceServers)) return 'iceServers must be a list.';
    for (const s of c.iceServers) {
      const urls = s && typeof s === 'object' ? (s as RTCIceServer).urls : undefined;
      const list = Array.isArray(urls) ? urls : [urls];
      if (!list.length || !list.every((u) => typeof u === 'string' && /^(stun|stuns|turn|turns):/.test(u))) {
        return 'iceServers entries need stun: or turn: urls.';
      }
    }
    out.iceServers = c.iceServers as RTCIceServer[];
  }
  return out;
}

let override: SignallingConfig | null = null;
let iceOverride: RTCIceServer[] | null = null;

/** Reads the page address and the stored field once at start-up. */
export function loadSignalling(): void {
  const stored = readStorage(SERVER_KEY);
  if (stored) {
    const parsed = parseServerAddress(stored);
    if (typeof parsed !== 'string') override = parsed;
  }
  let params: URLSearchParams;
  try {
    params = new URLSearchParams(window.location.search);
  } catch {
    return;
  }
  const signal = params.get('signal');
  if (signal) {
    const parsed = parseServerAddress(signal);
    if (typeof parsed === 'string') console.warn(`signal: ${parsed}`);
    else override = parsed;
  }
  if (params.get('ice') === 'none') iceOverride = [];
}

/** Sets (or with null restores) the whole configuration; an error text, or "". */
export function setSignalling(raw: unknown): string {
  if (raw === null) {
    override = null;
    iceOverride = null;
    return '';
  }
  const checked = checkConfig(raw);
  if (typeof checked === 'string') return checked;
  const { iceServers, ...server } = checked;
  override = server.host ? server : null;
  iceOverride = iceServers ?? null;
  return '';
}

/** The home page's field: a blank text restores the public service. */
export function setServerField(text: string): string {
  const trimmed = text.trim();
  if (!trimmed) {
    override = null;
    removeStorage(SERVER_KEY);
    return '';
  }
  const parsed = parseServerAddress(trimmed);
  if (typeof parsed === 'string') return parsed;
  override = parsed;
  writeStorage(SERVER_KEY, trimmed);
  return '';
}

export function iceServers(): RTCIceServer[] {
  return iceOverride ?? defaultIceServers();
}

/** The server part of the configuration in force (null: the library's public service). */
export function signallingServer(): SignallingConfig | null {
  return override ? { ...override } : null;
}

/** What drivers may read: the server, and whether the ICE list is the default (never its credentials). */
export function signallingSummary(): Record<string, unknown> {
  return {
    server: signallingServer(),
    ice: iceOverride === null ? 'default' : iceOverride.map((s) => s.urls),
  };
}

/** The server address as the home page's field shows it. */
export function serverFieldText(): string {
  return readStorage(SERVER_KEY) ?? '';
}
