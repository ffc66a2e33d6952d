// The viewer's choices in the page's setup dialog, as clicks.
import {waitForState} from "./browser.mjs";

const RADIO = {"640x480": 1003, "800x600": 1004, "1024x768": 1005};

// Waits for the dialog, picks the size, the full-screen flag and (when
// named) the sound device by the name the list shows.
export async function choose(page, {size = "640x480", fullscreen = false, device = null} = {}) {
  await waitForState(page, "dialog");
  await page.click(`[data-control-id="${RADIO[size]}"]`);
  const checked = await page.evaluate(() => document.querySelector('[data-control-id="1002"] input').checked);
  if (checked !== fullscreen) await page.click('[data-control-id="1002"]');
  if (device !== null) {
    const found = await page.evaluate((name) => {
      const select = document.querySelector(".setup-dialog select");
      const index = [...select.options].findIndex((o) => o.textContent === name);
      if (index < 0) return false;
      select.selectedIndex = index;
      select.dispatchEvent(new Event("change", {bubbles: true}));
      return true;
    }, device);
    if (!found) throw new Error(`the dialog lists no sound device "${device}"`);
  }
}

// The device list as shown: every entry's text, and the selected one's index.
export function deviceList(page) {
  return page.evaluate(() => {
    const select = document.querySelector(".setup-dialog select");
    return {names: [...select.options].map((o) => o.textContent), selected: select.selectedIndex};
  });
}

// The message box in front, if any: its caption and text.
export function messageBox(page) {
  return page.evaluate(() => {
    const box = document.querySelector(".message-box");
    return box ? {caption: box.querySelector(".caption").textContent, text: box.querySelector("p").textContent} : null;
  });
}
