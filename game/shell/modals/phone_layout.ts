// Phone layout: the rotate card's full-screen button, and on short landscape screens the title
// menu scaled down from its top-left corner so that it fits the height.
const SHORT_SCREEN = 620;
const MIN_SCALE = 0.55;

function isPhone(): boolean {
  return document.documentElement.classList.contains('phone-build');
}

/** Full screen, then landscape; either may be refused, and the card stays until turned. */
async function goFullScreenLandscape(): Promise<void> {
  try {
    await document.documentElement.requestFullscreen?.();
  } catch {
    return;
  }
  try {
    const orientation = screen.orientation as ScreenOrientation & { lock?: (o: string) => Promise<void> };
    await orientation.lock?.('landscape');
  } catch {
    // Locking is only allowed on some devices.
  }
}

/** Scale factor of the title menu: available height over needed height, never below 0.55. */
export function titleScale(available: number, needed: number): number {
  if (needed <= 0 || available >= needed) return 1;
  return Math.max(MIN_SCALE, available / needed);
}

function fitTitleMenu(): void {
  const content = document.getElementById('home-content');
  if (!content) return;
  const landscape = window.innerWidth > window.innerHeight;
  if (!isPhone() || !landscape || window.innerHeight > SHORT_SCREEN) {
    content.style.transform = '';
    return;
  }
  const top = content.getBoundingClientRect().top;
  const factor = titleScale(window.innerHeight - Math.max(0, top), content.scrollHeight);
  content.style.transformOrigin = 'top left';
  content.style.transform = factor < 1 ? `scale(${factor})` : '';
}

export function bindPhoneLayout(): void {
  document.getElementById('rotate-fullscreen')?.addEventListener('click', () => void goFullScreenLandscape());
  setInterval(fitTitleMenu, 1200);
  window.addEventListener('resize', () => setTimeout(fitTitleMenu, 60));
  window.addEventListener('orientationchange', () => setTimeout(fitTitleMenu, 250));
}
