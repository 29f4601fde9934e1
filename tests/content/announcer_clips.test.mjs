// The announcer's generated clips as the page embeds them: one per line, each an ID3v2.4 tag
// titled with the line, then nothing but MPEG-1 Layer III frames at 64 kbit/s, 44.1 kHz, mono,
// about two seconds long.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../support/harness.mjs';
import { LINES } from '../../tools/announcer/voice.mjs';

const CLIPS = process.env.ZORV_ANNOUNCER_JSON || join(ROOT, process.env.ZORV_BUILD || 'build', 'native/content/announcer.json');

const syncsafe = (b, at) => (b[at] << 21) | (b[at + 1] << 14) | (b[at + 2] << 7) | b[at + 3];

/** The tag's version and title, and where the audio begins. */
function readTag(b) {
  assert.equal(b.toString('latin1', 0, 3), 'ID3');
  const end = 10 + syncsafe(b, 6);
  let at = 10;
  let title = null;
  while (at + 10 <= end && b[at] !== 0) {
    const id = b.toString('latin1', at, at + 4);
    const size = syncsafe(b, at + 4);
    if (id === 'TIT2') {
      assert.equal(b[at + 10], 3, 'title in UTF-8');
      title = b.toString('utf8', at + 11, at + 10 + size).replace(/\0+$/, '');
    }
    at += 10 + size;
  }
  return { major: b[3], title, audio: end };
}

/** Walks the frames to the end; every header must be MPEG-1 Layer III, 64 kbit/s, 44.1 kHz, mono. */
function frames(b, at) {
  let count = 0;
  while (at < b.length) {
    assert.ok(at + 4 <= b.length, `truncated header at ${at}`);
    const [h0, h1, h2, h3] = [b[at], b[at + 1], b[at + 2], b[at + 3]];
    assert.equal(h0, 0xff, `sync at ${at}`);
    assert.equal(h1 & 0xfe, 0xfa, `MPEG-1 Layer III at ${at}`);
    assert.equal(h2 >> 4, 5, `64 kbit/s at ${at}`);
    assert.equal((h2 >> 2) & 3, 0, `44.1 kHz at ${at}`);
    assert.equal(h3 >> 6, 3, `mono at ${at}`);
    at += Math.floor((144 * 64000) / 44100) + ((h2 >> 1) & 1);
    count++;
  }
  assert.equal(at, b.length, 'the last frame ends the file');
  return count;
}

test('every line has its clip: ID3v2.4 title, valid frames, 2 to 2.5 s', () => {
  const { clips } = JSON.parse(readFileSync(CLIPS, 'utf8'));
  assert.deepEqual(Object.keys(clips).sort(), LINES.map(([k]) => k).sort());
  for (const [key, line] of LINES) {
    const bytes = Buffer.from(clips[key], 'base64');
    const tag = readTag(bytes);
    assert.equal(tag.major, 4, `${key}: tag version`);
    assert.equal(tag.title, line, key);
    const seconds = (frames(bytes, tag.audio) * 1152) / 44100;
    assert.ok(seconds >= 2 && seconds <= 2.55, `${key}: ${seconds.toFixed(2)} s`);
  }
});
