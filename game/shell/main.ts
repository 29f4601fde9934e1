// The page's shell: registers the fonts, defines boot, fills the game-logo and publisher images,
// then runs the splash.
import logo from 'zorv-content/logo.webp';
import publisher from 'zorv-content/publisher.webp';
import { installPadLayer } from '../controls/gamepad_layer';
import { boot } from './boot';
import { registerFonts } from './fonts';
import { publishGlobalAccessors } from './live_objects';
import { runSplash } from './splash';

performance.mark('zorv-boot:script');
// First of all: every later controller query (a driver's test double included) is translated.
installPadLayer();
void registerFonts();
for (const img of Array.from(document.querySelectorAll<HTMLImageElement>('img.game-logo'))) {
  img.src = logo;
}
for (const img of Array.from(document.querySelectorAll<HTMLImageElement>('img.publisher-logo'))) {
  img.src = publisher;
}
publishGlobalAccessors();
window.__ZORV_BOOT__ = boot;
runSplash();
