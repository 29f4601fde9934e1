// Shared helpers of the node test suites: the built launcher, headless Chromium, paths.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const LAUNCHER = process.env.ZORV_LAUNCHER || join(ROOT, 'dist/zorvane');
export const PAGE_URL = 'http://127.0.0.1:18519/';
export const OUTPUT = join(ROOT, 'tests/output');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Resolves once the launcher answers its liveness route, or rejects after `ms`. */
export async function waitForServer(ms = 10000) {
  const until = Date.now() + ms;
  for (;;) {
    try {
      const res = await fetch(`${PAGE_URL}zorv-ping`);
      if (res.status === 200) return;
    } catch { /* not up yet */ }
    if (Date.now() > until) throw new Error('launcher did not start serving');
    await sleep(50);
  }
}

/**
 * Starts the real launcher with a PATH that holds no browser, so it keeps serving.
 * Returns { proc, stop() }.
 */
export async function startServingLauncher() {
  const home = mkdtempSync(join(tmpdir(), 'zorv-launch-'));
  const proc = spawn(LAUNCHER, [], {
    env: { PATH: join(home, 'no-browsers'), HOME: home, XDG_DATA_HOME: join(home, 'data') },
    stdio: 'ignore',
  });
  const exited = new Promise((r) => proc.once('exit', r));
  await waitForServer();
  return {
    proc,
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGKILL');
      await exited;
      rmSync(home, { recursive: true, force: true });
    },
  };
}

/**
 * Where browser tests load the page: normally the real launcher; with ZORV_PAGE_FILE set (work
 * in progress beside other developers, whose tests hold port 18519) the uncompressed page file.
 * Returns { url, stop() }.
 */
export async function servePage() {
  if (process.env.ZORV_PAGE_FILE) {
    return { url: `file://${resolve(process.env.ZORV_PAGE_FILE)}`, async stop() {} };
  }
  const launcher = await startServingLauncher();
  return { url: PAGE_URL, stop: () => launcher.stop() };
}

/** Headless Chromium with software WebGL2 (playwright gives it a fresh profile folder). */
export async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-quic',
      ...extraArgs,
    ],
  });
}

export function outputPath(name) {
  mkdirSync(OUTPUT, { recursive: true });
  return join(OUTPUT, name);
}

/**
 * Story mode keeps four fighters locked until they are beaten; suites that drive the whole
 * roster start from a player who has unlocked everyone (unless the page already stored unlocks).
 */
export async function unlockRoster(page) {
  await page.addInitScript(() => {
    try {
      if (localStorage.getItem('zorv.unlocks.v1') === null) localStorage.setItem('zorv.unlocks.v1', '[8,9,10,11]');
    } catch { /* storage refused: the roster stays as the page decides */ }
  });
}

/**
 * Opens the page in `browser` and waits until boot is ready (or failed). Returns the page and
 * the list its uncaught errors are collected into; a boot error fails the caller's assertion.
 */
export async function openReadyPage(browser, url, viewport = { width: 960, height: 540 }) {
  const page = await browser.newPage({ viewport });
  await unlockRoster(page);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(url);
  await page.waitForFunction(() => window.ZORV_ERROR || (window.ZORV && window.ZORV.diagnostics().ready),
    null, { timeout: 120000 });
  return { page, errors, bootError: await page.evaluate(() => window.ZORV_ERROR ?? null) };
}
