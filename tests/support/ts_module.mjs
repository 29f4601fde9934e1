// Loads one of the shell's TypeScript modules into node for unit tests: esbuild bundles it (with
// what it imports) into an ES module held in memory, imported from a data URL.
import { build } from 'esbuild';
import { join } from 'node:path';
import { ROOT } from './harness.mjs';

export async function importTs(path) {
  const out = await build({
    entryPoints: [join(ROOT, path)], bundle: true, format: 'esm', platform: 'neutral', write: false,
    logLevel: 'silent', target: 'es2022',
  });
  const code = out.outputFiles[0].text;
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}
