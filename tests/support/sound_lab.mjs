// Measurements of rendered sound, run inside the page (installed with page.addInitScript):
// level, tail, stereo balance, spectrum and pitch of an AudioBuffer, and a WAV encoder so a
// person can listen to what the tests rendered.
export function installSoundLab() {
  const mono = (buffer) => {
    const out = new Float32Array(buffer.length);
    for (let c = 0; c < buffer.numberOfChannels; c++) {
      const data = buffer.getChannelData(c);
      for (let i = 0; i < out.length; i++) out[i] += data[i] / buffer.numberOfChannels;
    }
    return out;
  };

  /** Magnitude spectrum of `data` (power-of-two FFT over Hann-windowed frames, summed). */
  const spectrum = (data, rate, size = 4096) => {
    const mags = new Float64Array(size / 2);
    const re = new Float64Array(size);
    const im = new Float64Array(size);
    for (let start = 0; start + size <= data.length || start === 0; start += size / 2) {
      re.fill(0);
      im.fill(0);
      for (let i = 0; i < size && start + i < data.length; i++) re[i] = data[start + i] * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / size));
      for (let i = 1, j = 0; i < size; i++) {
        let bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
          [re[i], re[j]] = [re[j], re[i]];
          [im[i], im[j]] = [im[j], im[i]];
        }
      }
      for (let len = 2; len <= size; len <<= 1) {
        const ang = (-2 * Math.PI) / len;
        for (let i = 0; i < size; i += len) {
          for (let k = 0; k < len / 2; k++) {
            const wr = Math.cos(ang * k), wi = Math.sin(ang * k);
            const ar = re[i + k + len / 2] * wr - im[i + k + len / 2] * wi;
            const ai = re[i + k + len / 2] * wi + im[i + k + len / 2] * wr;
            re[i + k + len / 2] = re[i + k] - ar;
            im[i + k + len / 2] = im[i + k] - ai;
            re[i + k] += ar;
            im[i + k] += ai;
          }
        }
      }
      for (let k = 0; k < size / 2; k++) mags[k] += re[k] * re[k] + im[k] * im[k];
      if (start + size >= data.length) break;
    }
    return { mags, binHz: rate / size };
  };

  window.__soundLab = {
    /** Peak, tail (time after which all stays 60 dB under the peak), channel energies. */
    stats(buffer) {
      const data = mono(buffer);
      let peak = 0;
      for (const s of data) peak = Math.max(peak, Math.abs(s));
      let last = 0;
      for (let i = 0; i < data.length; i++) if (Math.abs(data[i]) > peak * 0.001) last = i;
      const energy = (c) => buffer.getChannelData(c).reduce((a, s) => a + s * s, 0);
      const { mags, binHz } = spectrum(data, buffer.sampleRate);
      let total = 0, weighted = 0, high = 0;
      for (let k = 1; k < mags.length; k++) {
        total += mags[k];
        weighted += mags[k] * k * binHz;
        if (k * binHz > 4000) high += mags[k];
      }
      return {
        peak, tail: peak ? last / buffer.sampleRate : 0, left: energy(0), right: energy(1),
        centroid: total ? weighted / total : 0, high,
      };
    },
    /** Strongest spectral peaks (Hz), at least `apart` Hz from each other. */
    peaks(buffer, count = 3, apart = 60) {
      const { mags, binHz } = spectrum(mono(buffer), buffer.sampleRate, 16384);
      const found = [];
      const order = [...mags.keys()].filter((k) => k > 0 && mags[k] >= mags[k - 1] && mags[k] >= (mags[k + 1] ?? 0)).sort((a, b) => mags[b] - mags[a]);
      for (const k of order) {
        const hz = k * binHz;
        if (found.every((f) => Math.abs(f - hz) > apart)) found.push(hz);
        if (found.length === count) break;
      }
      return found.sort((a, b) => a - b);
    },
    /** Zero-crossing rate (Hz) of a slice: a pure tone's frequency. */
    pitch(buffer, from, to) {
      const data = buffer.getChannelData(0);
      const a = Math.floor(from * buffer.sampleRate), b = Math.floor(to * buffer.sampleRate);
      let crossings = 0;
      for (let i = a + 1; i < b; i++) if ((data[i - 1] < 0) !== (data[i] < 0)) crossings++;
      return crossings / 2 / (to - from);
    },
    /** 16-bit stereo WAV bytes, Base64. */
    wav(buffer) {
      const n = buffer.length, ch = buffer.numberOfChannels;
      const bytes = new DataView(new ArrayBuffer(44 + n * ch * 2));
      const text = (at, s) => [...s].forEach((c, i) => bytes.setUint8(at + i, c.charCodeAt(0)));
      text(0, 'RIFF'); bytes.setUint32(4, 36 + n * ch * 2, true); text(8, 'WAVEfmt ');
      bytes.setUint32(16, 16, true); bytes.setUint16(20, 1, true); bytes.setUint16(22, ch, true);
      bytes.setUint32(24, buffer.sampleRate, true); bytes.setUint32(28, buffer.sampleRate * ch * 2, true);
      bytes.setUint16(32, ch * 2, true); bytes.setUint16(34, 16, true); text(36, 'data'); bytes.setUint32(40, n * ch * 2, true);
      const channels = [...Array(ch).keys()].map((c) => buffer.getChannelData(c));
      for (let i = 0; i < n; i++) {
        for (let c = 0; c < ch; c++) bytes.setInt16(44 + (i * ch + c) * 2, Math.max(-1, Math.min(1, channels[c][i])) * 32767, true);
      }
      let s = '';
      const u8 = new Uint8Array(bytes.buffer);
      for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode(...u8.subarray(i, i + 0x8000));
      return btoa(s);
    },
  };
}
