// Button actions and how simultaneous presses combine into chords.

/** What one button press can become, in the order that decides which action a key serves. */
export const CONTROL_ACTIONS = [
  'lp', 'rp', 'lk', 'rk', 'bothP', 'bothK', 'throw', 'throwR', 'rise', 'super',
] as const;
export type Action = (typeof CONTROL_ACTIONS)[number];

export type Direction = 'left' | 'right' | 'up' | 'down';
/** Everything a player can hold: the actions, the held guard and the four directions. */
export type Control = Action | 'guard' | Direction;

/** The actions that stand for two or more buttons at once. */
export const CHORD_ACTIONS: ReadonlySet<string> = new Set(['bothP', 'bothK', 'throw', 'throwR', 'super']);

/** Two single presses that together make a chord. */
export const CHORD_PAIRS: readonly (readonly [Action, Action, Action])[] = [
  ['lp', 'rp', 'bothP'],
  ['lk', 'rk', 'bothK'],
  ['lp', 'lk', 'throw'],
  ['rp', 'rk', 'throwR'],
  ['bothP', 'bothK', 'super'],
];

/** The chord two single actions form (in either order), or null. */
export function pairChord(a: string, b: string): Action | null {
  for (const [x, y, chord] of CHORD_PAIRS) {
    if ((a === x && b === y) || (a === y && b === x)) return chord;
  }
  return null;
}

/**
 * The actions one press event yields. `pressed` are the actions whose buttons went down now,
 * `held` everything held at that moment (the pressed ones included). Chords win over single
 * buttons, larger chords over smaller ones; guard is a held control and never an action.
 */
export function resolveButtons(pressed: readonly string[], held: readonly string[] = pressed): Action[] {
  const p = pressed.filter((a) => a !== 'guard') as Action[];
  if (p.length === 0) return [];
  const isPressed = new Set<string>(p);
  const isHeld = new Set(held.filter((a) => a !== 'guard'));
  const heldPair = (a: Action, b: Action) =>
    isHeld.has(a) && isHeld.has(b) && (isPressed.has(a) || isPressed.has(b));

  if (isPressed.has('super') || heldPair('bothP', 'bothK') ||
      (['lp', 'rp', 'lk', 'rk'] as const).every((a) => isHeld.has(a))) return ['super'];
  if (isPressed.has('throw') || heldPair('lp', 'lk')) return ['throw'];
  if (isPressed.has('throwR') || heldPair('rp', 'rk')) return ['throwR'];
  if (isPressed.has('bothP') || heldPair('lp', 'rp')) return ['bothP'];
  if (isPressed.has('bothK') || heldPair('lk', 'rk')) return ['bothK'];
  return p;
}
