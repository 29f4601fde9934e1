// What kind of device the page runs on.

/** A phone build, or a primary pointer that is a finger: commands then wait a little longer. */
export function touchFirstDevice(): boolean {
  if (document.documentElement.classList.contains('phone-build')) return true;
  try {
    return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  } catch {
    return false;
  }
}
