// The publisher card's timeline; starts boot as soon as the page's script has run.
const $ = (id: string) => document.getElementById(id);

export function runSplash(): void {
  queueMicrotask(() => {
    try {
      window.__ZORV_BOOT__?.()?.catch((e: unknown) => console.error(e));
    } catch (e) {
      console.error(e);
    }
    setTimeout(() => $('publisher-splash')?.classList.add('exit'), 520);
    setTimeout(() => {
      const card = $('publisher-splash');
      const loader = $('fight-loader');
      if (card) card.hidden = true;
      if (loader) loader.hidden = false;
    }, 710);
    setTimeout(() => {
      window.__ZORV_SPLASH_READY__ = true;
      if (window.__ZORV_BOOT_WAITING__) window.__ZORV_BOOT_FINISH__?.();
    }, 1850);
  });
}
