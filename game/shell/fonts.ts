// The three embedded font faces (WOFF2 from the @fontsource packages, latin subset), registered
// under the game's family names; the older names Georgia and Arial are aliases of the same data.
import barlow400 from '@fontsource/barlow-semi-condensed/files/barlow-semi-condensed-latin-400-normal.woff2';
import barlow600 from '@fontsource/barlow-semi-condensed/files/barlow-semi-condensed-latin-600-normal.woff2';
import barlow700 from '@fontsource/barlow-semi-condensed/files/barlow-semi-condensed-latin-700-normal.woff2';
import cinzel400 from '@fontsource/cinzel/files/cinzel-latin-400-normal.woff2';
import cinzel700 from '@fontsource/cinzel/files/cinzel-latin-700-normal.woff2';
import cormorant400 from '@fontsource/cormorant-garamond/files/cormorant-garamond-latin-400-italic.woff2';
import cormorant600 from '@fontsource/cormorant-garamond/files/cormorant-garamond-latin-600-italic.woff2';

interface Face {
  data: string;
  weight: string;
  style: 'normal' | 'italic';
  families: string[];
}

const FACES: Face[] = [
  { data: cinzel400, weight: '400', style: 'normal', families: ['ZORV Display', 'Georgia'] },
  { data: cinzel700, weight: '700', style: 'normal', families: ['ZORV Display', 'Georgia'] },
  { data: barlow400, weight: '400', style: 'normal', families: ['ZORV UI', 'Arial'] },
  { data: barlow600, weight: '600', style: 'normal', families: ['ZORV UI', 'Arial'] },
  { data: barlow700, weight: '700', style: 'normal', families: ['ZORV UI', 'Arial'] },
  { data: cormorant400, weight: '400', style: 'italic', families: ['ZORV Quote'] },
  { data: cormorant600, weight: '600', style: 'italic', families: ['ZORV Quote'] },
];

/** Adds every face to the document; resolves once all have loaded (failures only warn). */
export function registerFonts(): Promise<void> {
  const loads: Promise<unknown>[] = [];
  for (const face of FACES) {
    for (const family of face.families) {
      const font = new FontFace(family, `url(${face.data})`, { weight: face.weight, style: face.style, display: 'block' });
      document.fonts.add(font);
      loads.push(font.load().catch((e: unknown) => console.warn(`Font ${family} ${face.weight}`, e)));
    }
  }
  return Promise.all(loads).then(() => undefined);
}
