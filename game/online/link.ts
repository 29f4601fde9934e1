// The message channel between two peers: JSON text over a PeerJS data connection or a raw
// WebRTC data channel. Text that is not a JSON object is dropped; a failed send is ignored.
import type { DataConnection } from 'peerjs';

export type Message = Record<string, unknown> & { t?: unknown };

export interface Link {
  send(message: object): void;
  /** Sends text as it is (already JSON). */
  sendText(text: string): void;
  close(): void;
  onmsg: (message: Message, text: string) => void;
  onclose: () => void;
  /** A received text that was not a JSON object (dropped). */
  ondrop: () => void;
  /** The data channel's largest message in bytes, when known. */
  maxMessageSize(): number;
}

export function parseMessage(data: unknown): Message | null {
  if (typeof data !== 'string') return null;
  try {
    const value = JSON.parse(data) as unknown;
    if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
    return value as Message;
  } catch {
    return null;
  }
}

function baseLink(sendRaw: (text: string) => void, closeRaw: () => void, maxSize: () => number): Link {
  let closed = false;
  const link: Link = {
    send(message) {
      link.sendText(JSON.stringify(message));
    },
    sendText(text) {
      if (closed) return;
      try {
        sendRaw(text);
      } catch {
        // A failed send is ignored: the stall and silence limits notice a dead link.
      }
    },
    close() {
      if (closed) return;
      closed = true;
      try {
        closeRaw();
      } catch {
        // already closed
      }
    },
    onmsg: () => {},
    onclose: () => {},
    ondrop: () => {},
    maxMessageSize: maxSize,
  };
  return link;
}

function deliver(link: Link, data: unknown): void {
  const message = parseMessage(data);
  if (message) link.onmsg(message, data as string);
  else link.ondrop();
}

export function peerLink(conn: DataConnection): Link {
  const link = baseLink(
    (text) => void conn.send(text),
    () => conn.close(),
    () => conn.peerConnection?.sctp?.maxMessageSize ?? 0,
  );
  let reported = false;
  const closed = () => {
    if (reported) return;
    reported = true;
    link.onclose();
  };
  conn.on('data', (data) => deliver(link, data));
  conn.on('close', closed);
  conn.on('error', () => {});
  return link;
}

export function channelLink(pc: RTCPeerConnection, channel: RTCDataChannel): Link {
  const link = baseLink(
    (text) => channel.send(text),
    () => {
      channel.close();
      pc.close();
    },
    () => pc.sctp?.maxMessageSize ?? 0,
  );
  let reported = false;
  const closed = () => {
    if (reported) return;
    reported = true;
    link.onclose();
  };
  channel.addEventListener('message', (e) => deliver(link, e.data));
  channel.addEventListener('close', closed);
  pc.addEventListener('connectionstatechange', () => {
    if (pc.connectionState === 'failed' || pc.connectionState === 'closed') closed();
  });
  return link;
}
