// Black-box tests of the native launcher: its HTTP routes, its single-copy probe and the
// browser it starts. The port is fixed, so every test starts from a free port and kills what
// it spawned. Run with `node --test tests/launcher/`.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const LAUNCHER = process.env.ZORV_LAUNCHER ?? path.join(repo, 'dist', 'zorvane');
const PAGE_HTML = process.env.ZORV_PAGE_HTML ?? path.join(repo, 'dist', 'game-v0.29.html');
const HOST = '127.0.0.1';
const PORT = 18519;
const ADDRESS = `http://${HOST}:${PORT}/`;

const spawned = new Set();
const tempDirs = [];

after(() => {
  for (const dir of tempDirs) fs.rmSync(dir, { recursive: true, force: true });
});

// Polls until `check` gives a truthy value; bounded so a broken launcher fails the test
// instead of hanging it.
async function waitFor(what, check) {
  for (let attempt = 0; attempt < 400; attempt++) {
    const value = await check();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`gave up waiting for ${what}`);
}

function pingStatus() {
  return new Promise((resolve) => {
    const request = http.get({ host: HOST, port: PORT, path: '/zorv-ping', agent: false }, (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    request.on('error', () => resolve(null));
  });
}

function portFree() {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, HOST);
    socket.once('connect', () => socket.destroy() || resolve(false));
    socket.once('error', () => resolve(true));
  });
}

// A stand-in browser (or xdg-open): appends its name and arguments to $FAKE_LOG, then ends as
// $FAKE_PLAN says for its name ({ status, ms }), or, when $FAKE_HOLD names a file, keeps
// running until that file appears.
function writeFakeProgram(bin, name) {
  const file = path.join(bin, name);
  fs.writeFileSync(
    file,
    `#!${process.execPath}
const fs = require('node:fs');
const path = require('node:path');
fs.appendFileSync(process.env.FAKE_LOG,
  JSON.stringify({ name: path.basename(process.argv[1]), args: process.argv.slice(2) }) + '\\n');
const plan = JSON.parse(process.env.FAKE_PLAN ?? '{}')[path.basename(process.argv[1])];
const hold = process.env.FAKE_HOLD;
if (plan) {
  setTimeout(() => process.exit(plan.status), plan.ms);
} else if (hold) {
  const giveUp = Date.now() + 30000;
  const timer = setInterval(() => {
    if (fs.existsSync(hold) || Date.now() > giveUp) clearInterval(timer);
  }, 20);
}
`,
    { mode: 0o755 },
  );
}

// A folder with its own bin/ (the launcher's whole PATH), data folder and log of started
// programs.
function makeSandbox({ programs = [], broken = [] } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zorv-launcher-'));
  tempDirs.push(root);
  const sandbox = {
    root,
    bin: path.join(root, 'bin'),
    data: path.join(root, 'data'),
    log: path.join(root, 'started.jsonl'),
    hold: path.join(root, 'release'),
    profile: path.join(root, 'data', 'Zorvane', 'window'),
    // The records written so far; a line still being written is left for the next look.
    started() {
      if (!fs.existsSync(this.log)) return [];
      return fs.readFileSync(this.log, 'utf8').split('\n').slice(0, -1).map((line) => JSON.parse(line));
    },
  };
  fs.mkdirSync(sandbox.bin);
  for (const name of programs) writeFakeProgram(sandbox.bin, name);
  // Present and executable, but no program can be started from it.
  for (const name of broken) fs.writeFileSync(path.join(sandbox.bin, name), '#!/nonexistent/interpreter\n', { mode: 0o755 });
  return sandbox;
}

// A display to open windows on is named unless `display` is false (nothing connects to it).
function launcherEnv(sandbox, { hold = false, plan, display = true } = {}) {
  return {
    PATH: sandbox.bin,
    ...(display ? { DISPLAY: ':0' } : {}),
    HOME: sandbox.root,
    XDG_DATA_HOME: sandbox.data,
    FAKE_LOG: sandbox.log,
    ...(hold ? { FAKE_HOLD: sandbox.hold } : {}),
    ...(plan ? { FAKE_PLAN: JSON.stringify(plan) } : {}),
  };
}

// `uid` runs the launcher under another account (the sandbox is handed to it); `output`
// collects what it writes (it is not a terminal).
function startLauncher(sandbox, { hold = false, plan, uid, display } = {}) {
  const options = { env: launcherEnv(sandbox, { hold, plan, display }), stdio: ['ignore', 'pipe', 'pipe'] };
  if (uid !== undefined) {
    for (const entry of fs.readdirSync(sandbox.root, { recursive: true })) {
      fs.chownSync(path.join(sandbox.root, entry), uid, uid);
    }
    fs.chownSync(sandbox.root, uid, uid);
    Object.assign(options, { uid, gid: uid });
  }
  const child = spawn(LAUNCHER, [], options);
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  spawned.add(child);
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  exited.then(() => spawned.delete(child));
  return { child, exited, output: () => output };
}

async function killAll() {
  await Promise.all(
    [...spawned].map((child) => new Promise((resolve) => {
      // One that has ended already sends no further exit event.
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', resolve);
      child.kill('SIGKILL');
    })),
  );
}

async function startServing(sandbox) {
  await waitFor('a free port', portFree);
  const launcher = startLauncher(sandbox);
  await waitFor('the launcher to serve', async () => (await pingStatus()) === 200);
  return launcher;
}

// Sends raw request text and collects everything until the server closes the connection.
function exchange(requestText) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = net.connect(PORT, HOST, () => socket.end(requestText));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => resolve(Buffer.concat(chunks)));
    socket.on('error', reject);
  });
}

// Splits raw replies; `heads` marks the replies to HEAD requests (they have no body).
function parseReplies(buffer, heads = []) {
  const replies = [];
  while (buffer.length > 0) {
    const end = buffer.indexOf('\r\n\r\n');
    assert.ok(end > 0, 'reply head is complete');
    const [statusLine, ...lines] = buffer.subarray(0, end).toString('latin1').split('\r\n');
    const headers = Object.fromEntries(lines.map((line) => {
      const colon = line.indexOf(':');
      return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
    }));
    assert.equal(lines.length, Object.keys(headers).length, 'no header repeats');
    const length = heads.includes(replies.length) ? 0 : Number(headers['content-length']);
    replies.push({
      status: Number(statusLine.split(' ')[1]),
      headers,
      body: buffer.subarray(end + 4, end + 4 + length),
    });
    buffer = buffer.subarray(end + 4 + length);
  }
  return replies;
}

const get = (target) => `GET ${target} HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nConnection: close\r\n\r\n`;

function headerNames(reply) {
  return Object.keys(reply.headers).sort();
}

// Chromium runs as root only without its sandbox, so the launcher adds that argument then.
const RUNS_AS_ROOT = process.getuid() === 0;
const BROWSER_ARGUMENTS = (profile, root = RUNS_AS_ROOT) => [
  `--app=${ADDRESS}`,
  `--user-data-dir=${profile}`,
  '--start-maximized',
  '--autoplay-policy=no-user-gesture-required',
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-features=Translate',
  '--window-name=Zorvane',
  ...(root ? ['--no-sandbox'] : []),
];

describe('a copy serving without a browser', () => {
  const page = fs.readFileSync(PAGE_HTML);
  const sandbox = makeSandbox({ programs: ['xdg-open'] });
  let served;

  before(async () => {
    served = await startServing(sandbox);
  });
  after(killAll);

  test('hands the address to the default browser and keeps serving', async () => {
    const [handOff] = await waitFor('the hand-off', () => sandbox.started().length > 0 && sandbox.started());
    assert.deepEqual(handOff, { name: 'xdg-open', args: [ADDRESS] });
    assert.equal(served.child.exitCode, null);
    assert.equal(await pingStatus(), 200);
    assert.equal(served.output(), '', 'no terminal, no word');
  });

  test('the liveness route answers "zorv 0.29" as plain text', async () => {
    for (const target of ['/zorv-ping', '/zorv-ping?since=1']) {
      const [reply] = parseReplies(await exchange(get(target)));
      assert.equal(reply.status, 200);
      assert.equal(reply.body.toString('latin1'), 'zorv 0.29');
      assert.equal(reply.headers['content-type'], 'text/plain; charset=utf-8');
      assert.deepEqual(headerNames(reply), ['connection', 'content-length', 'content-type', 'date']);
    }
  });

  test('"/" and "/index.html", with any query, serve the stored gzip member', async () => {
    const bodies = [];
    const targets = ['/', '/index.html', '/?v=0.29&x=%20y', '/index.html?', '/index%2Ehtml', 'http://127.0.0.1:18519/?a'];
    for (const target of targets) {
      const [reply] = parseReplies(await exchange(get(target)));
      assert.equal(reply.status, 200, target);
      assert.deepEqual(headerNames(reply),
        ['cache-control', 'connection', 'content-encoding', 'content-length', 'content-type', 'date']);
      assert.equal(reply.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(reply.headers['content-encoding'], 'gzip');
      assert.equal(reply.headers['cache-control'], 'no-store');
      assert.equal(Number(reply.headers['content-length']), reply.body.length);
      bodies.push(reply.body);
    }
    for (const body of bodies) assert.ok(body.equals(bodies[0]), 'every page route sends the same bytes');
    assert.ok(zlib.gunzipSync(bodies[0]).equals(page), 'the body decompresses to the page');
  });

  test('an ordinary HTTP client gets the page', async () => {
    const response = await fetch(ADDRESS);
    assert.equal(response.status, 200);
    assert.ok(Buffer.from(await response.arrayBuffer()).equals(page));
  });

  test('every other path is 404 "404 page not found"', async () => {
    for (const target of ['/zorv-ping/', '/index.htm', '/nope', '/index.html/x', '//', '/Zorv-ping']) {
      const [reply] = parseReplies(await exchange(get(target)));
      assert.equal(reply.status, 404, target);
      assert.equal(reply.body.toString('latin1'), '404 page not found\n');
      assert.equal(reply.headers['content-type'], 'text/plain; charset=utf-8');
    }
  });

  test('any method is routed by path, and request bodies are consumed on a kept-alive connection', async () => {
    const requests = [
      'POST /zorv-ping HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello',
      'PUT /index.html HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n',
      'HEAD / HTTP/1.1\r\nHost: x\r\n\r\n',
      'DELETE /nope HTTP/1.1\r\nHost: x\r\n\r\n',
      'OPTIONS /zorv-ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
    ];
    const replies = parseReplies(await exchange(requests.join('')), [2]);
    assert.deepEqual(replies.map((reply) => reply.status), [200, 200, 200, 404, 200]);
    assert.equal(replies[0].body.toString(), 'zorv 0.29');
    assert.ok(zlib.gunzipSync(replies[1].body).equals(page));
    assert.equal(replies[2].headers['content-length'], String(replies[1].body.length));
    assert.equal(replies[2].headers['content-encoding'], 'gzip');
    assert.equal(replies[3].body.toString(), '404 page not found\n');
    assert.equal(replies[4].body.toString(), 'zorv 0.29');
  });

  test('connections that send nothing do not keep the liveness route from answering', async () => {
    const idle = await Promise.all(Array.from({ length: 500 }, () => new Promise((resolve, reject) => {
      const socket = net.connect(PORT, HOST, () => resolve(socket));
      socket.on('error', reject);
    })));
    try {
      // Well before the idle connections could time out.
      const response = await fetch(`${ADDRESS}zorv-ping`, { signal: AbortSignal.timeout(5000) });
      assert.equal(response.status, 200);
      assert.equal(await response.text(), 'zorv 0.29');
    } finally {
      idle.forEach((socket) => socket.destroy());
    }
  });

  test('a burst of page requests all get the whole page', async () => {
    const stored = fs.readFileSync(`${PAGE_HTML}.gz`);
    const bodies = await Promise.all(Array.from({ length: 16 }, () => new Promise((resolve, reject) => {
      http.get({ host: HOST, port: PORT, path: '/', agent: false }, (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => resolve(Buffer.concat(chunks)));
        res.on('error', reject);
      }).on('error', reject);
    })));
    for (const body of bodies) assert.ok(body.equals(stored), 'the stored gzip member, whole');
  });

  test('a second start opens its window on the running copy, or hands off, and ends with status 0', async () => {
    for (const programs of [['chromium', 'xdg-open'], ['xdg-open']]) {
      const second = makeSandbox({ programs });
      const { exited } = startLauncher(second);
      assert.deepEqual(await exited, { code: 0, signal: null }, programs.join());
      // The hand-off is not waited for, so its record may land after the exit.
      const started = await waitFor('the started program', () => second.started().length > 0 && second.started());
      assert.deepEqual(started, programs.includes('chromium')
        ? [{ name: 'chromium', args: BROWSER_ARGUMENTS(second.profile) }]
        : [{ name: 'xdg-open', args: [ADDRESS] }]);
      assert.equal(served.child.exitCode, null, 'the first copy keeps serving');
      assert.equal(await pingStatus(), 200);
    }
  });
});

describe('a copy with a browser', () => {
  const sandbox = makeSandbox({
    programs: ['google-chrome', 'chromium', 'xdg-open'],
    broken: ['microsoft-edge-stable'],
  });
  after(async () => {
    fs.writeFileSync(sandbox.hold, '');  // lets a still-running stand-in browser end
    await killAll();
  });

  test('starts the first browser that starts, with eight arguments, serves while it runs and ends after it', async () => {
    await waitFor('a free port', portFree);
    const { child, exited } = startLauncher(sandbox, { hold: true });

    const [browser] = await waitFor('the browser', () => sandbox.started().length > 0 && sandbox.started());
    assert.deepEqual(browser, { name: 'google-chrome', args: BROWSER_ARGUMENTS(sandbox.profile) });
    assert.ok(fs.statSync(sandbox.profile).isDirectory(), 'the profile folder is created');
    assert.equal(await pingStatus(), 200, 'serves while the window is open');
    assert.equal(child.exitCode, null);

    fs.writeFileSync(sandbox.hold, '');
    assert.deepEqual(await exited, { code: 0, signal: null });
    assert.deepEqual(sandbox.started().map((entry) => entry.name), ['google-chrome']);
    assert.equal(await pingStatus(), null, 'the server ended with the process');
  });
});

describe('a browser that ends on its own', () => {
  after(killAll);

  test('a browser that fails at once is no window: the next one is tried, then the default browser, and serving goes on', async () => {
    await waitFor('a free port', portFree);
    const sandbox = makeSandbox({ programs: ['google-chrome', 'chromium', 'xdg-open'] });
    const failAtOnce = { status: 1, ms: 0 };
    const { child } = startLauncher(sandbox, { plan: { 'google-chrome': failAtOnce, chromium: failAtOnce } });
    await waitFor('the hand-off', () => sandbox.started().some((entry) => entry.name === 'xdg-open'));
    assert.deepEqual(sandbox.started().map((entry) => entry.name), ['google-chrome', 'chromium', 'xdg-open']);
    assert.equal(await pingStatus(), 200);
    assert.equal(child.exitCode, null);
    await killAll();
  });

  test('without a display no browser is started: the default browser gets the address and serving goes on', async () => {
    await waitFor('a free port', portFree);
    const sandbox = makeSandbox({ programs: ['chromium', 'xdg-open'] });
    const { child } = startLauncher(sandbox, { display: false });
    await waitFor('the hand-off', () => sandbox.started().length > 0);
    assert.deepEqual(sandbox.started(), [{ name: 'xdg-open', args: [ADDRESS] }]);
    assert.equal(await pingStatus(), 200);
    assert.equal(child.exitCode, null);
    await killAll();
  });

  // Past the grace time a browser that ends was a window the player closed, whatever its status.
  for (const status of [0, 1]) {
    test(`a browser that runs 3 s and ends with status ${status} was a window: the launcher ends`, async () => {
      await waitFor('a free port', portFree);
      const sandbox = makeSandbox({ programs: ['chromium', 'xdg-open'] });
      const { exited } = startLauncher(sandbox, { plan: { chromium: { status, ms: 3000 } } });
      assert.deepEqual(await exited, { code: 0, signal: null });
      assert.deepEqual(sandbox.started().map((entry) => entry.name), ['chromium']);
    });
  }
});

describe('the account the launcher runs under', () => {
  after(killAll);

  // As root the browser gets a ninth argument; anyone else gets exactly eight.
  const accounts = [{ root: true, uid: 0 }, { root: false, uid: 65534 }];
  for (const { root, uid } of accounts) {
    const runnable = RUNS_AS_ROOT || !root;
    test(`${root ? 'as root' : 'as an ordinary user'} the browser gets ${root ? 'nine' : 'eight'} arguments`,
      { skip: !runnable && 'needs root' }, async () => {
        await waitFor('a free port', portFree);
        const sandbox = makeSandbox({ programs: ['chromium', 'xdg-open'] });
        const options = { plan: { chromium: { status: 0, ms: 0 } } };
        if (RUNS_AS_ROOT && !root) options.uid = uid;
        const { exited } = startLauncher(sandbox, options);
        assert.deepEqual(await exited, { code: 0, signal: null });
        assert.deepEqual(sandbox.started(), [{ name: 'chromium', args: BROWSER_ARGUMENTS(sandbox.profile, root) }]);
      });
  }
});

describe('a launcher started from a terminal', () => {
  test('says where it serves, and where to go when no window opens', async () => {
    await waitFor('a free port', portFree);
    const sandbox = makeSandbox({ programs: ['xdg-open'] });
    // `script` gives the launcher a terminal of its own and copies what it writes; it ends
    // when the launcher does.
    const terminal = spawn('/usr/bin/script', ['-qefc', `exec ${LAUNCHER}`, '/dev/null'], {
      env: { ...launcherEnv(sandbox), SHELL: '/bin/sh' },
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    let output = '';
    terminal.stdout.on('data', (chunk) => { output += chunk; });
    const ended = new Promise((resolve) => terminal.once('exit', resolve));
    try {
      const lines = await waitFor('two lines', () => {
        const said = output.split(/\r?\n/).filter(Boolean);
        return said.length >= 2 && said;
      });
      assert.equal(lines.length, 2);
      assert.match(lines[0], /serving the game at http:\/\/127\.0\.0\.1:18519\/$/);
      assert.match(lines[1], /No browser window could be opened: open http:\/\/127\.0\.0\.1:18519\/ in a web browser/);
      assert.equal(await pingStatus(), 200);
    } finally {
      const children = fs.readFileSync(`/proc/${terminal.pid}/task/${terminal.pid}/children`, 'utf8');
      for (const pid of children.trim().split(/\s+/).filter(Boolean)) process.kill(Number(pid), 'SIGKILL');
      await ended;
      await waitFor('the launcher to end', portFree);
    }
  });
});

describe('a port held by another program', () => {
  let holder;
  const sockets = new Set();
  afterEach(async () => {
    await killAll();
    sockets.forEach((socket) => socket.destroy());
    sockets.clear();
    if (holder) await new Promise((resolve) => holder.close(resolve));
    holder = undefined;
  });

  const holders = {
    'accepts and never answers': () => net.createServer(() => {}),
    'answers 404': () => http.createServer((req, res) => res.writeHead(404).end('no')),
  };
  for (const [kind, create] of Object.entries(holders)) {
    test(`ends with status 1 and starts nothing when the holder ${kind}`, async () => {
      await waitFor('a free port', portFree);
      holder = create();
      holder.on('connection', (socket) => sockets.add(socket));
      await new Promise((resolve) => holder.listen(PORT, HOST, resolve));
      const sandbox = makeSandbox({ programs: ['chromium', 'xdg-open'] });
      const { exited } = startLauncher(sandbox);
      assert.deepEqual(await exited, { code: 1, signal: null });
      assert.deepEqual(sandbox.started(), []);
    });
  }
});
