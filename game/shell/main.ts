// The page's shell: defines boot, fills the game-logo images, then runs the splash.
import logo from '../../page/logo.svg';
import { boot } from './boot';
import { runSplash } from './splash';

for (const img of Array.from(document.querySelectorAll<HTMLImageElement>('img.game-logo'))) {
  img.src = logo;
}
window.__ZORV_BOOT__ = boot;
runSplash();
