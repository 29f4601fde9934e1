// Assembles the single-file page: markup + style sheets + engine module + shell bundle.
//   node page/build.mjs --engine build/wasm/game/engine.js --content build/native/content \
//     --out dist/game-v0.29.html
// The content folder holds the generated assets (assets.json, extra.json, logo.webp,
// publisher.webp); the shell imports them as 'zorv-content/…'.
import { readFileSync, writeFileSync, readdirSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');

function arg(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return resolve(process.argv[i + 1]);
}

// A script's text must not close its own element early.
const scriptSafe = (text) => text.replace(/<\/script/gi, '<\\/script');

/** The licence texts of the online libraries as one comment. */
function licenceBanner() {
  const packages = ['peerjs', 'peerjs-js-binarypack', 'eventemitter3', 'webrtc-adapter', 'sdp'];
  const parts = [];
  for (const name of packages) {
    for (const file of ['LICENSE', 'LICENSE.md', 'LICENSE.txt']) {
      const path = join(root, 'node_modules', name, file);
      if (!existsSync(path)) continue;
      parts.push(`${name}:\n${readFileSync(path, 'utf8').replaceAll('*/', '* /').trim()}`);
      break;
    }
  }
  return parts.length ? `/*! Bundled libraries and their licences.\n\n${parts.join('\n\n')}\n*/` : '';
}

async function bundleShell(contentDir) {
  const result = await build({
    alias: { 'zorv-content': contentDir },
    entryPoints: [join(root, 'game/shell/main.ts')],
    bundle: true,
    format: 'iife',
    target: ['chrome100', 'firefox100', 'safari15'],
    minify: !process.env.ZORV_NO_MINIFY,
    // Licence notices of the bundled libraries stay in the page: the PeerJS family ships none
    // as comments, so theirs are prepended from the packages' own files.
    legalComments: 'inline',
    banner: { js: licenceBanner() },
    write: false,
    loader: { '.svg': 'dataurl', '.webp': 'dataurl', '.woff2': 'dataurl' },
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

function styles() {
  const dir = join(root, 'page/styles');
  return readdirSync(dir)
    .filter((f) => f.endsWith('.css'))
    .sort()
    .map((f) => readFileSync(join(dir, f), 'utf8'))
    .join('\n');
}

// Markup of each screen or overlay lives in its own file under page/markup, inserted in name order.
function markup() {
  const dir = join(root, 'page/markup');
  if (!existsSync(dir)) return '';
  return readdirSync(dir)
    .filter((f) => f.endsWith('.html'))
    .sort()
    .map((f) => readFileSync(join(dir, f), 'utf8'))
    .join('\n');
}

async function main() {
  const enginePath = arg('--engine');
  const contentDir = arg('--content');
  const out = arg('--out');
  const engine = readFileSync(enginePath, 'utf8');
  const shell = await bundleShell(contentDir);
  const template = readFileSync(join(root, 'page/index.html'), 'utf8');
  const parts = {
    '/*@STYLES@*/': styles(),
    '<!--@MARKUP@-->': markup(),
    '/*@ENGINE@*/': scriptSafe(engine),
    '/*@SHELL@*/': scriptSafe(shell),
  };
  let page = template;
  for (const [marker, text] of Object.entries(parts)) {
    if (!page.includes(marker)) throw new Error(`page template lacks ${marker}`);
    page = page.replace(marker, () => text);
  }
  mkdirSync(dirname(out), { recursive: true });
  // Leave the file untouched when nothing changed so that the compression step can be skipped.
  if (existsSync(out) && readFileSync(out, 'utf8') === page) return;
  writeFileSync(out, page);
  console.log(`page: ${out} (${(Buffer.byteLength(page) / 1024).toFixed(0)} KiB)`);
}

main().catch((err) => {
  console.error(`page build failed: ${err.message}`);
  process.exit(1);
});
