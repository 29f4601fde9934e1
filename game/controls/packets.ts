// Press packets: the actions of one press event and when it happened (seconds), queued per
// player and device until a simulation step takes them.
import { CHORD_ACTIONS, pairChord, type Action } from './actions';

export interface PressPacket {
  actions: Action[];
  time: number;
}

/** A queue holds at most this many packets, so no burst of input can grow without bound. */
export const PACKET_LIMIT = 12;
/** A chord absorbs the partner press that reached the queue this shortly before it. */
export const CHORD_ABSORB_S = 0.055;
/** Two single presses this close together (same device, same step) form their chord. */
export const CHORD_MERGE_S = 0.05;

/** Appends a press; a chord first removes the partner press queued just before it. */
export function pushPacket(queue: PressPacket[], actions: Action[], time: number): void {
  if (actions.length === 0) return;
  if (CHORD_ACTIONS.has(actions[0])) {
    for (let i = queue.length - 1; i >= 0; i--) {
      if (time - queue[i].time < CHORD_ABSORB_S) queue.splice(i, 1);
    }
  }
  queue.push({ actions, time });
  if (queue.length > PACKET_LIMIT) queue.splice(0, queue.length - PACKET_LIMIT);
}

/**
 * Sorts a queue by time and merges neighbouring single presses that form a chord within
 * 50 ms into one packet at the earlier time; a merged packet may merge again with the next.
 */
export function mergeChordPackets(queue: PressPacket[]): PressPacket[] {
  const out = queue.slice().sort((a, b) => a.time - b.time);
  let i = 0;
  while (i + 1 < out.length) {
    const a = out[i];
    const b = out[i + 1];
    const chord = a.actions.length === 1 && b.actions.length === 1 && b.time - a.time <= CHORD_MERGE_S
      ? pairChord(a.actions[0], b.actions[0]) : null;
    if (chord) out.splice(i, 2, { actions: [chord], time: a.time });
    else i++;
  }
  return out;
}
