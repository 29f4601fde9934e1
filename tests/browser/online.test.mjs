// Online versus between two pages of one headless Chromium (two contexts: separate storage),
// introduced by a local `peer` signalling server and connected over loopback with no STUN or
// TURN. Both frame loops are frozen; the test steps each page and lets the messages travel.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PeerServer } from 'peer';
import { launchBrowser, outputPath, servePage, sleep } from '../support/harness.mjs';

let server;
let browser;
let signal;
let signalPort;
const pages = {};

async function openPage(name) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 620 } });
  const page = await context.newPage();
  // A loaded machine draws slowly: generous waits, never timings.
  page.setDefaultTimeout(120000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  const sep = server.url.includes('?') ? '&' : '?';
  await page.goto(`${server.url}${sep}signal=${encodeURIComponent(`http://127.0.0.1:${signalPort}/zorv`)}&ice=none`, { timeout: 300000 });
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && window.ZORV.diagnostics().ready), null, { timeout: 900000 });
  assert.equal(await page.evaluate(() => window.ZORV_ERROR ?? null), null);
  await page.waitForFunction(() => !document.getElementById('home').hidden, null, { timeout: 120000 });
  await page.evaluate(() => { window.ZORV.testing = true; });
  pages[name] = { page, errors, context };
  return pages[name];
}

before(async () => {
  server = await servePage();
  await new Promise((resolve) => {
    signal = PeerServer({ port: 0, host: '127.0.0.1', path: '/zorv' }, (http) => {
      signalPort = http.address().port;
      resolve();
    });
  });
  browser = await launchBrowser(['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns']);
  // Both boot at once: software WebGL boots slowly.
  await Promise.all([openPage('host'), openPage('guest')]);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await new Promise((r) => (signal?._server ? signal._server.close(r) : r()));
  // The signalling server keeps its own sockets: end the process's handles.
  setTimeout(() => process.exit(process.exitCode ?? 0), 200).unref();
});

const shot = (who, name) => pages[who].page.screenshot({ path: outputPath(`online-${name}.png`), timeout: 180000 });
const online = (who) => pages[who].page.evaluate(() => {
  const s = window.ZORV_ONLINE.state;
  return { page: s.page, connected: s.connected, match: s.match, F: s.F, role: s.role, resyncs: s.resyncs, code: s.code,
    status: s.status, me: s.me, them: s.them, stage: s.stage, wins: s.wins, awaitSnap: s.awaitSnap };
});
const text = (who, id) => pages[who].page.evaluate((i) => document.getElementById(i)?.textContent ?? '', id);
const waitFor = (who, fn, arg, timeout = 120000) => pages[who].page.waitForFunction(fn, arg, { timeout });

/** The scripted input for a frame of one side: walking in, guarding, an occasional jab. */
function script(side) {
  return `(f) => ({ x: ((f >> 4) % 3) - 1, y: 0, z: ${side} && f % 97 < 8 ? 1 : 0, actions: f % ${side ? 23 : 29} === 0 ? ['lp'] : [], guard: f % 41 < 6, jump: false, blockAll: false })`;
}

/**
 * Steps both pages until both have run `frames` more frames; messages travel in between. A page
 * whose match has finished is left alone while the other, a few frames behind, runs to its own end.
 */
async function run(frames) {
  const start = {
    host: await pages.host.page.evaluate(() => window.ZORV_ONLINE.frame()),
    guest: await pages.guest.page.evaluate(() => window.ZORV_ONLINE.frame()),
  };
  const last = {};
  const done = {};
  const finished = (who) => done[who] || last[who] >= start[who] + frames;
  for (let idle = 0; idle < 400;) {
    let moved = false;
    for (const who of ['host', 'guest']) {
      if (done[who]) continue;
      const f = await pages[who].page.evaluate(([code, target]) => {
        const input = (0, eval)(code);
        for (let i = 0; i < 6 && window.ZORV_ONLINE.frame() < target; i++) {
          window.ZORV.step(1, [input(window.ZORV_ONLINE.frame())]);
        }
        // A finished match ends the stepping: the lobby comes next.
        return document.body.classList.contains('online-match') ? window.ZORV_ONLINE.frame() : -1;
      }, [script(who === 'host' ? 0 : 1), start[who] + frames]);
      if (f < 0) done[who] = true;
      if (f < 0 || f !== last[who]) moved = true;
      last[who] = f;
    }
    if (finished('host') && finished('guest')) return;
    idle = moved ? 0 : idle + 1;
    await sleep(moved ? 0 : 5);
  }
  throw new Error('the match stopped advancing');
}

async function hashes(who) {
  return pages[who].page.evaluate(() => window.ZORV_ONLINE.state.hashes);
}

async function connectByCode() {
  await pages.host.page.evaluate(() => window.ZORV_ONLINE.act('host'));
  await waitFor('host', () => window.ZORV_ONLINE.state.status === 'Room open · waiting for your opponent…');
  const { code } = await online('host');
  assert.match(code, /^[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{5}$/);
  await shot('host', 'host-page');
  // The guest types it in lower case with a space, and presses Enter.
  await pages.guest.page.evaluate(() => window.ZORV_ONLINE.open());
  await pages.guest.page.click('#on-join-button');
  const typed = `${code.slice(0, 2).toLowerCase()} ${code.slice(2).toLowerCase()}`;
  await pages.guest.page.fill('#on-join-code', typed);
  await pages.guest.page.press('#on-join-code', 'Enter');
  for (const who of ['host', 'guest']) await waitFor(who, () => window.ZORV_ONLINE.state.page === 'on-lobby' && window.ZORV_ONLINE.state.connected);
  return code;
}

async function startBothReady() {
  // Both pick the same fighter; the host lets fate choose the arena.
  await pages.host.page.click('#on-roster button[data-char="2"]');
  await pages.guest.page.click('#on-roster button[data-char="2"]');
  await pages.host.page.click('#on-stages button[data-stage="fate"]');
  await waitFor('guest', () => window.ZORV_ONLINE.state.stage === 'fate' && window.ZORV_ONLINE.state.them.char === 2);
  await waitFor('host', () => window.ZORV_ONLINE.state.them.char === 2);
  await shot('host', 'lobby-host');
  await shot('guest', 'lobby-guest');
  await pages.guest.page.click('#on-ready');
  await waitFor('host', () => window.ZORV_ONLINE.state.them.ready);
  await pages.host.page.click('#on-ready');
  for (const who of ['host', 'guest']) await waitFor(who, () => window.ZORV_ONLINE.state.match);
}

describe('online versus between two pages', () => {
  test('host and join by room code, same fighter, fate, a lockstep match whose checksums agree', async () => {
    await pages.host.page.evaluate(() => window.ZORV_ONLINE.open());
    await shot('host', 'home');
    await connectByCode();
    assert.match(await text('host', 'on-lobby-kicker'), /ONLINE VERSUS · YOU ARE HOSTING/);
    assert.match(await text('guest', 'on-lobby-kicker'), /ONLINE VERSUS · CONNECTED/);
    await startBothReady();
    const view = (who) => pages[who].page.evaluate(() => ({
      mode: window.ZORV.game.mode, stage: window.ZORV.game.stage, chars: window.ZORV.game.fighters.map((f) => [f.char, f.palette]),
      label: document.getElementById('mode-label').textContent, online: document.body.classList.contains('online-match'),
    }));
    const [h, g] = [await view('host'), await view('guest')];
    assert.deepEqual(h, g);
    assert.equal(h.mode, 'online');
    assert.equal(h.label, 'ONLINE VERSUS');
    assert.equal(h.chars[0][0], 2);
    assert.equal(h.chars[1][0], 2);
    assert.notEqual(h.chars[0][1], h.chars[1][1], 'Player II wears the next palette');
    assert.notEqual(h.stage, 'fate');

    await run(420);
    const [hh, gh] = [await hashes('host'), await hashes('guest')];
    const common = Object.keys(hh).filter((f) => f in gh);
    assert.ok(common.length >= 12, `compared ${common.length} checksums`);
    for (const f of common) assert.equal(hh[f], gh[f], `checksum at frame ${f}`);
    assert.equal((await online('guest')).resyncs, 0);
    // Drawn by hand: a running frame loop would outpace the guest, which only the test steps.
    await pages.host.page.evaluate(() => window.ZORV.render(1 / 60));
    await sleep(300);
    await shot('host', 'fight-badge');
    assert.match(await text('host', 'net-badge'), /^ONLINE · (\d+ MS|—) · DELAY \d+/);
  });

  test('hostile and garbage messages are dropped without effect', async () => {
    const before = await pages.guest.page.evaluate(() => ({ c: window.ZORV.game.checksum(), F: window.ZORV_ONLINE.frame() }));
    await pages.host.page.evaluate(() => {
      for (const t of ['garbage', '[1,2]', 'null', '{"t":"i","f":-5,"d":{}}', '{"t":"i","f":99999999,"d":{}}',
        '{"t":"i","f":1e400,"d":{}}', '{"t":"i","f":900,"d":{"x":5}}', '{"t":"i","f":900,"d":{"actions":["<b>x</b>"]}}',
        '{"t":"pick","char":99,"ready":true}', '{"t":"stage","id":"moon"}', '{"t":"start","seed":-1,"delay":2,"stage":"x","chars":[0]}',
        '{"t":"pong","at":1e300}', '{"t":"h","f":30,"h":-7}', '{"t":"snap","f":0,"rng":1,"state":{"mode":"cpu"}}',
        '{"t":"hello","build":"<img src=x onerror=alert(1)>|1|x"}']) window.ZORV_ONLINE.sendRaw(t);
    });
    await waitFor('guest', () => window.ZORV_ONLINE.state.traffic.dropped >= 14);
    const after = await pages.guest.page.evaluate(() => ({ c: window.ZORV.game.checksum(), F: window.ZORV_ONLINE.frame() }));
    assert.deepEqual(after, before);
    assert.equal((await online('guest')).match, true);
    // The other side's build text never becomes markup.
    assert.equal(await pages.guest.page.evaluate(() => document.querySelectorAll('#online img:not([alt])').length), 0);
    await run(30);
  });

  test('a divergence written on the guest heals and the badge counts it', async () => {
    await pages.guest.page.evaluate(() => { window.ZORV.game.fighters[0].hp -= 50; });
    await run(90);
    const g = await online('guest');
    assert.equal(g.resyncs, 1);
    await pages.guest.page.evaluate(() => new Promise((r) => setTimeout(r, 450)));
    assert.match(await text('guest', 'net-badge'), / · SYNC 1$/);
    await run(60);
    const [hh, gh] = [await hashes('host'), await hashes('guest')];
    const late = Object.keys(hh).filter((f) => f in gh).map(Number).sort((a, b) => a - b).slice(-2);
    for (const f of late) assert.equal(hh[f], gh[f], `checksum at frame ${f} after the heal`);
  });

  test('a finished match returns both pages to the lobby with the series line', async () => {
    // End it quickly: the host's opponent is nearly beaten; the resync carries it to the guest.
    await pages.host.page.evaluate(() => {
      window.ZORV.game.fighters[1].hp = 0;
      window.ZORV.game.fighters[0].rounds = 1;
    });
    for (let i = 0; i < 40; i++) {
      await run(60);
      if (!(await online('host')).match && !(await online('guest')).match) break;
    }
    for (const who of ['host', 'guest']) {
      await waitFor(who, () => window.ZORV_ONLINE.state.page === 'on-lobby' && !window.ZORV_ONLINE.state.match
        && !document.getElementById('online').hidden, null, 60000);
    }
    assert.match(await text('host', 'on-lobby-kicker'), /MATCH/);
    assert.match(await text('host', 'on-series'), /^SERIES · YOU \d – \d OPPONENT$/);
    assert.match(await text('guest', 'on-series'), /^SERIES · YOU \d – \d OPPONENT$/);
    await shot('guest', 'lobby-after-match');
  });

  test('leaving mid-match tells the other side, and direct codes connect again', async () => {
    await startBothReady();
    await run(30);
    await pages.host.page.keyboard.press('Escape');
    await waitFor('host', () => !document.getElementById('net-menu').hidden);
    await shot('host', 'net-menu');
    assert.equal(await pages.host.page.evaluate(() => window.ZORV.game.paused), false);
    await pages.host.page.click('#net-leave');
    await waitFor('guest', () => !document.getElementById('on-error').hidden);
    assert.equal(await text('guest', 'on-error'), 'Your opponent left.');
    await shot('guest', 'lost-message');

    // Direct connect: invite, reply, connect.
    await pages.host.page.evaluate(() => window.ZORV_ONLINE.open());
    await pages.host.page.click('#on-direct-button');
    await pages.host.page.click('#on-direct-invite');
    await waitFor('host', () => document.getElementById('on-direct-out').value.startsWith('ZORV-INVITE:'));
    const invite = await pages.host.page.evaluate(() => document.getElementById('on-direct-out').value);
    await pages.guest.page.click('#on-direct-button');
    await pages.guest.page.fill('#on-direct-in', invite);
    await pages.guest.page.click('#on-direct-reply');
    await waitFor('guest', () => document.getElementById('on-direct-out').value.startsWith('ZORV-REPLY:'));
    await shot('guest', 'direct-codes');
    const reply = await pages.guest.page.evaluate(() => document.getElementById('on-direct-out').value);
    await pages.host.page.fill('#on-direct-in', reply);
    await pages.host.page.click('#on-direct-connect');
    for (const who of ['host', 'guest']) await waitFor(who, () => window.ZORV_ONLINE.state.page === 'on-lobby' && window.ZORV_ONLINE.state.connected);
  });

  test('a link closed without a goodbye is a disconnection', async () => {
    await pages.host.page.evaluate(() => window.ZORV_ONLINE.act('home'));
    // act('home') closes without `bye`: the guest sees the link go.
    await waitFor('guest', () => !document.getElementById('on-error').hidden, null, 40000);
    assert.equal(await text('guest', 'on-error'), 'Your opponent disconnected.');
  });

  /** Reconnects by room code (the host hosts again, the guest joins it). */
  async function reconnect() {
    await pages.host.page.evaluate(() => window.ZORV_ONLINE.hostRoom());
    await waitFor('host', () => window.ZORV_ONLINE.state.status === 'Room open · waiting for your opponent…');
    const { code } = await online('host');
    await pages.guest.page.evaluate((c) => window.ZORV_ONLINE.joinRoom(c), code);
    for (const who of ['host', 'guest']) await waitFor(who, () => window.ZORV_ONLINE.state.page === 'on-lobby' && window.ZORV_ONLINE.state.connected);
  }

  test('a frozen host stalls the guest: the badge waits, then the connection is lost', async () => {
    await reconnect();
    await startBothReady();
    await run(30);
    // Only the guest steps from here on.
    const attempt = () => pages.guest.page.evaluate(() => { for (let i = 0; i < 30; i++) window.ZORV.step(1); });
    await attempt();
    await sleep(700);
    await attempt();
    await waitFor('guest', () => document.getElementById('net-badge').textContent.endsWith(' · WAITING FOR OPPONENT…'));
    assert.equal(await pages.guest.page.evaluate(() => document.getElementById('net-badge').classList.contains('bad')), true);
    await pages.guest.page.evaluate(() => window.ZORV.render(1 / 60));
    await shot('guest', 'stalled-badge');
    await waitFor('guest', () => !document.getElementById('on-error').hidden, null, 40000);
    assert.equal(await text('guest', 'on-error'), 'The connection was lost.');
    await waitFor('host', () => !document.getElementById('on-error').hidden, null, 40000);
  });

  test('a peer gone silent times the connection out', async () => {
    await reconnect();
    // The guest's page hangs for longer than the silence limit: nothing arrives from it.
    await pages.guest.page.evaluate(() => { const end = Date.now() + 13500; while (Date.now() < end) { /* hung */ } });
    await waitFor('host', () => !document.getElementById('on-error').hidden, null, 20000);
    assert.equal(await text('host', 'on-error'), 'The connection timed out.');
  });

  test('no page error on either side', () => {
    for (const who of ['host', 'guest']) assert.deepEqual(pages[who].errors.map(String), []);
  });
});
