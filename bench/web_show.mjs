// The page's show for the page's benchmarks and tools: opened at 1024 x 768 in
// a window with the show's own clock held, so that only the page's test hook
// draws, and a scene's frames drawn through that hook.
import path from "node:path";
import {pathToFileURL} from "node:url";

import {openPage, waitForState} from "../tests/web/browser.mjs";

// The browser window's size that holds the show's 1024 x 768 and the page around it.
export const windowSize = {width: 1124, height: 968};

// Opens `pageFile` in `browser`, picks 1024 x 768 in a window in the dialog and
// starts the show with its clock held; gives the page. `log` gets the page's
// console messages and errors.
export async function openShow(browser, pageFile, log = () => {}) {
  const page = await openPage(browser, pathToFileURL(path.resolve(pageFile)).href, log);
  await waitForState(page, "dialog");
  await page.click('[data-control-id="1005"]');
  await page.click('[data-control-id="1002"]');
  await page.evaluate(() => window.morvanePage.display.setPaused(true));
  await page.click('[data-control-id="1"]');
  await waitForState(page, "show");
  return page;
}

// Draws frames `first` to `first + count - 1` of a run that starts at show
// time `start` ms, 1/60 s apart. WebGL's finish() need not wait for the GPU
// process: reading a pixel back does, so every frame is drawn whole before
// the next, as natively. With `pixelsCut` a 1 x 1 scissor (which the layer
// never sets) keeps every draw, vertex and triangle but leaves almost no
// pixel to fill: what the GPU process still spends then is the vertex stage,
// triangle set-up and the command path; the rest of its time is the pixels'.
export function drawFrames(page, start, first, count, pixelsCut = false) {
  return page.evaluate((s, f, n, cut) => {
    const module = window.morvanePage.module;
    const gl = window.morvanePage.display.canvas.getContext("webgl");
    const pixel = new Uint8Array(4);
    if (cut) {
      gl.scissor(0, 0, 1, 1);
      gl.enable(gl.SCISSOR_TEST);
    }
    try {
      for (let k = f; k < f + n; k++) {
        module._web_test_render_at(s + Math.floor(k * 1000 / 60));
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      }
    } finally {
      gl.disable(gl.SCISSOR_TEST);
    }
  }, start, first, count, pixelsCut);
}

// The next run of a scene starts from its activation at show time `start` ms.
export function restartScene(page, start) {
  return page.evaluate((ms) => window.morvanePage.module._web_test_restart_scene(ms), start);
}
