// Embedded binary assets are bundled as data addresses.
declare module '*.svg' {
  const url: string;
  export default url;
}
declare module '*.woff2' {
  const url: string;
  export default url;
}
declare module '*.webp' {
  const url: string;
  export default url;
}

/** One entry of the embedded asset table: a gzip member of a mesh binary and a JPEG, base64. */
interface ZorvAssetEntry {
  mesh: string;
  image: string;
}
// The generated content (build tree), bundled by the page build.
declare module 'zorv-content/assets.json' {
  const table: Record<string, ZorvAssetEntry>;
  export default table;
}
declare module 'zorv-content/extra.json' {
  const extra: { platoAthensImage: string };
  export default extra;
}
declare module 'zorv-content/announcer.json' {
  const announcer: { hash: string; clips: Record<string, string> };
  export default announcer;
}
