// One small picture per stage (120 × 52, stretched to its box): a sky gradient and the stage's
// silhouette, for the arena cards and the loading card.

function picture(top: string, bottom: string, shapes: string): string {
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 52" preserveAspectRatio="none">` +
    `<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${top}"/>` +
    `<stop offset="1" stop-color="${bottom}"/></linearGradient></defs>` +
    `<rect width="120" height="52" fill="url(#s)"/>${shapes}</svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export const STAGE_ART: Record<string, string> = {
  aegean: picture('#7fb6d6', '#d9ecee',
    '<rect y="30" width="120" height="8" fill="#3f7fa0"/>' +
    '<path d="M0 52V38q30-4 60 0t60 0v14z" fill="#6f8a4a"/>' +
    '<circle cx="94" cy="12" r="5" fill="#fff6d8"/>'),
  giza: picture('#e9b873', '#f3e2bd',
    '<path d="M18 40l20-24 20 24zM52 40l14-16 14 16z" fill="#c99a5b"/>' +
    '<path d="M0 52V40q40-5 80 0t40-2v14z" fill="#d2b684"/>'),
  ephesus: picture('#a9c1cf', '#ece4d3',
    '<rect x="30" y="14" width="60" height="4" fill="#e7e0d1"/><path d="M28 14h64l-32-8z" fill="#d9d0bd"/>' +
    '<path d="M34 18h3v22h-3zM46 18h3v22h-3zM58 18h3v22h-3zM70 18h3v22h-3zM82 18h3v22h-3z" fill="#e7e0d1"/>' +
    '<rect y="40" width="120" height="12" fill="#c9c0ad"/>'),
  cave: picture('#120d09', '#3a2c20',
    '<path d="M0 0h120v10q-20 6-40 2t-40 4-40-2z" fill="#0b0806"/>' +
    '<ellipse cx="60" cy="40" rx="8" ry="5" fill="#f0a040" opacity="0.8"/>' +
    '<path d="M40 30q4-12 8 0zM70 30q5-14 10 0z" fill="#1a120c"/><rect y="44" width="120" height="8" fill="#4b3e31"/>'),
  alexandria: picture('#f0b676', '#f6dcb5',
    '<rect x="84" y="6" width="6" height="30" fill="#e6d2b0"/><rect x="82" y="4" width="10" height="3" fill="#f8e7a8"/>' +
    '<rect y="34" width="120" height="6" fill="#5c8aa0"/><rect y="40" width="120" height="12" fill="#c7ad88"/>'),
  colosseum: picture('#b6c9d6', '#ece3d0',
    '<path d="M8 42V16q52-10 104 0v26z" fill="#cbb48f"/>' +
    '<path d="M16 22h8v8h-8zM32 20h8v8h-8zM48 19h8v8h-8zM64 19h8v8h-8zM80 20h8v8h-8zM96 22h8v8h-8z" fill="#8a7458"/>' +
    '<rect y="42" width="120" height="10" fill="#d6c29a"/>'),
};
