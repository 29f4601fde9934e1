// Records the arena announcer's calls: espeak-ng speaks each line, our processing gives it a
// deep arena read (lowered pitch, broadcast equalisation and compression, a slap-back echo, a
// whoosh and a sub-bass boom), lame encodes it as 64 kbit/s mono MP3 behind an ID3v2.4 tag
// naming the line. Writes one JSON file {hash, clips: {key: base64}} for the page build.
//   node tools/announcer/make_clips.mjs --out build/native/content/announcer.json
// Deterministic; skipped when the recorded hash (this tool, the lines, the tool versions)
// matches the existing output.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LINES, processVoice, SPEECH_RATE } from './voice.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function arg(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return resolve(process.argv[i + 1]);
}

const run = (cmd, args, input) => execFileSync(cmd, args, { input, maxBuffer: 64 << 20 });

function toolVersion(cmd) {
  try {
    return run(cmd, ['--version']).toString().split('\n')[0];
  } catch {
    throw new Error(`${cmd} is missing; run scripts/bootstrap.sh`);
  }
}

/** Mono 16-bit PCM samples from a RIFF WAVE file, with its sample rate. */
export function readWav(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') throw new Error('not a WAVE file');
  let at = 12;
  let rate = 0;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('ascii', at, at + 4);
    let size = view.getUint32(at + 4, true);
    if (id === 'fmt ') rate = view.getUint32(at + 12, true);
    if (id === 'data') {
      // espeak-ng streams to the file and may leave the size at its placeholder.
      size = Math.min(size, bytes.length - at - 8);
      const samples = new Float64Array(size >> 1);
      for (let i = 0; i < samples.length; i++) samples[i] = view.getInt16(at + 8 + 2 * i, true) / 32768;
      return { rate, samples };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('WAVE file without data');
}

/** A mono 16-bit RIFF WAVE file of samples in −1..1. */
export function wavBytes(samples, rate) {
  const out = Buffer.alloc(44 + samples.length * 2);
  out.write('RIFF', 0, 'ascii');
  out.writeUInt32LE(36 + samples.length * 2, 4);
  out.write('WAVEfmt ', 8, 'ascii');
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write('data', 36, 'ascii');
  out.writeUInt32LE(samples.length * 2, 40);
  for (let i = 0; i < samples.length; i++) out.writeInt16LE(Math.round(Math.max(-1, Math.min(1, samples[i])) * 32767), 44 + 2 * i);
  return out;
}

/** An ID3v2.4 tag holding one UTF-8 title frame. */
export function id3v24Title(title) {
  const text = Buffer.concat([Buffer.from([3]), Buffer.from(title, 'utf8')]);
  const syncsafe = (n) => Buffer.from([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f]);
  const frame = Buffer.concat([Buffer.from('TIT2', 'ascii'), syncsafe(text.length), Buffer.from([0, 0]), text]);
  return Buffer.concat([Buffer.from('ID3', 'ascii'), Buffer.from([4, 0, 0]), syncsafe(frame.length), frame]);
}

function record(line) {
  const wav = readWav(run('espeak-ng', ['-v', 'en-gb-x-rp+m3', '-s', String(SPEECH_RATE), '-p', '24', '-a', '160', '--stdout', line]));
  const pcm = processVoice(wav.samples, wav.rate);
  // lame reads the processed read from a file (its WAVE reader may seek, so no pipe); constant
  // 64 kbit/s, mono, resampled to 44.1 kHz; no LAME info frame and no tag of lame's own (ours
  // is version 2.4).
  const dir = mkdtempSync(join(tmpdir(), 'zorv-announcer-'));
  try {
    const wavPath = join(dir, 'call.wav');
    writeFileSync(wavPath, wavBytes(pcm, wav.rate));
    const mp3 = run('lame', ['--quiet', '-m', 'm', '-b', '64', '--cbr', '--resample', '44.1', '-t', wavPath, '-']);
    return Buffer.concat([id3v24Title(line), mp3]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function main() {
  const out = arg('--out');
  const started = Date.now();
  const hash = createHash('sha256');
  hash.update(readFileSync(fileURLToPath(import.meta.url)));
  hash.update(readFileSync(resolve(here, 'voice.mjs')));
  hash.update(toolVersion('espeak-ng'));
  hash.update(toolVersion('lame'));
  const digest = hash.digest('hex');
  if (existsSync(out)) {
    try {
      if (JSON.parse(readFileSync(out, 'utf8')).hash === digest) return;
    } catch {
      // An unreadable earlier output is simply made again.
    }
  }
  const clips = {};
  let bytes = 0;
  for (const [key, line] of LINES) {
    const mp3 = record(line);
    bytes += mp3.length;
    clips[key] = mp3.toString('base64');
  }
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(out, JSON.stringify({ hash: digest, clips }));
  console.log(`announcer: ${LINES.length} clips, ${bytes} MP3 bytes, ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main();
  } catch (err) {
    console.error(`announcer clips failed: ${err.message}`);
    process.exit(1);
  }
}
