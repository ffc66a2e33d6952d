// The page's setup dialog by keyboard alone, from the page's load to the show
// and back: Tab and Shift-Tab go round the controls in their order (the
// device list, the sizes, Fullscreen, MORVANE, Cancel, the close box), each
// with a focus ring that shows where it is (the dialog's pixels with the focus
// there against the dialog with the focus on no control: they differ on that
// control, and nowhere else); the arrow keys choose among the sizes, Space
// flips Fullscreen; Enter presses MORVANE, except on another button, which it
// presses itself; Esc presses Cancel. A message box in front takes the keys.
import fs from "node:fs";
import path from "node:path";
import {pathToFileURL} from "node:url";

import {launch, openPage, openPageWith, waitForState} from "./browser.mjs";
import {check} from "./checks.mjs";
import {readPng} from "./png.mjs";

// The keyboard's order: control ids, "close" for the close box.
const TAB_ORDER = ["1007", "1004", "1002", "1", "2", "close"];
// A focus ring is at least this many pixels (a dotted frame round a control).
const RING_PIXELS = 20;
// A pixel counts as changed by more than this in a colour (of 255): the title
// bar's gradient is dithered anew at times.
const CHANGE = 8;
// The focus ring may stand this far outside its control's box.
const RING_MARGIN = 2;

// Where the focus is: the control's id ("close" for the close box, the
// element's tag elsewhere), whether the browser shows it (:focus-visible),
// and the control's box in the page.
function focusNow(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    const control = active && active.closest(".control, .close-box");
    const name = !control ? (active ? active.tagName.toLowerCase() : "none")
      : control.classList.contains("close-box") ? "close" : control.dataset.controlId;
    const r = control ? control.getBoundingClientRect() : null;
    return {name, visible: Boolean(active && active.matches(":focus-visible")),
            box: r ? [r.left, r.top, r.right, r.bottom] : null};
  });
}

async function dialogPicture(page) {
  const r = await page.evaluate(() => {
    const box = document.querySelector(".setup-dialog").getBoundingClientRect();
    return [box.left, box.top, box.width, box.height];
  });
  const clip = {x: Math.floor(r[0]), y: Math.floor(r[1]), width: Math.ceil(r[2]), height: Math.ceil(r[3])};
  return {clip, png: await page.screenshot({clip, type: "png"})};
}

// The pixels that differ between two pictures of the dialog, inside the box
// (page coordinates, widened by RING_MARGIN) and outside it, and the
// rectangle round those outside.
function changedPixels(before, after, clip, box) {
  const a = readPng(before);
  const b = readPng(after);
  let inside = 0;
  let outside = 0;
  const spread = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = 4 * (y * a.width + x);
      const change = Math.max(Math.abs(a.rgba[i] - b.rgba[i]), Math.abs(a.rgba[i + 1] - b.rgba[i + 1]),
                              Math.abs(a.rgba[i + 2] - b.rgba[i + 2]));
      if (change <= CHANGE) continue;
      const [px, py] = [clip.x + x + 0.5, clip.y + y + 0.5];
      const within = px >= box[0] - RING_MARGIN && px <= box[2] + RING_MARGIN &&
                     py >= box[1] - RING_MARGIN && py <= box[3] + RING_MARGIN;
      if (within) inside++;
      else {
        outside++;
        spread.splice(0, 4, Math.min(spread[0], px), Math.min(spread[1], py), Math.max(spread[2], px),
                      Math.max(spread[3], py));
      }
    }
  }
  return {inside, outside, where: outside ? spread.map(Math.floor).join(",") : ""};
}

async function press(page, key, shift = false) {
  if (shift) await page.keyboard.down("Shift");
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up("Shift");
}

export async function dialogKeyboard(puppeteer, webBuild, scratch) {
  const browser = await launch(puppeteer);
  try {
    const page = await openPage(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href);
    await waitForState(page, "dialog");
    const start = await focusNow(page);
    check(start.name === "div", `at the start the dialog has the focus, no control has it (${start.name})`);
    const plain = await dialogPicture(page);

    // Round the dialog with Tab, each control's focus ring seen.
    for (const [n, want] of TAB_ORDER.entries()) {
      await press(page, "Tab");
      const at = await focusNow(page);
      check(at.name === want && at.visible, `Tab ${n + 1} puts a visible focus on ${want} (${at.name})`);
      const ringed = await dialogPicture(page);
      fs.writeFileSync(path.join(scratch, `dialog_focus_${want}.png`), ringed.png);
      const changed = changedPixels(plain.png, ringed.png, plain.clip, at.box);
      check(changed.inside >= RING_PIXELS && changed.outside === 0,
            `the focus ring on ${want} shows: ${changed.inside} pixels changed on it, ${changed.outside} elsewhere` +
            `${changed.where ? ` (within ${changed.where}; the control at ${at.box.map(Math.floor)})` : ""}`);
    }
    await press(page, "Tab");
    check((await focusNow(page)).name === TAB_ORDER[0], "Tab from the close box goes round to the device list");
    const backwards = [];
    for (let n = 0; n < TAB_ORDER.length; n++) {
      await press(page, "Tab", true);
      backwards.push((await focusNow(page)).name);
    }
    const wantBack = [...TAB_ORDER.slice(1).reverse(), TAB_ORDER[0]];
    check(JSON.stringify(backwards) === JSON.stringify(wantBack), `Shift-Tab goes the other way: ${backwards.join(", ")}`);

    // The sizes with the arrows (one stop for the three), Fullscreen with Space.
    await press(page, "Tab");
    await press(page, "ArrowUp");
    const size = await page.evaluate(() => [1003, 1004, 1005].map((id) =>
      document.querySelector(`[data-control-id="${id}"] input`).checked));
    const onSize = await focusNow(page);
    check(onSize.name === "1003" && onSize.visible && JSON.stringify(size) === "[true,false,false]",
          "the up arrow moves the focus and the choice to 640 x 480");
    await press(page, "Tab");
    check((await focusNow(page)).name === "1002", "Tab leaves the sizes for Fullscreen: they are one stop");
    await press(page, "Space");
    const fullscreen = await page.evaluate(() => document.querySelector('[data-control-id="1002"] input').checked);
    check(!fullscreen, "Space unchecks Fullscreen");

    // Enter on the check box presses the default button: the show as chosen.
    await press(page, "Enter");
    await waitForState(page, "show");
    await page.waitForFunction(() => window.morvanePage.music.positionMs() > 0, {timeout: 30000, polling: 20});
    const shown = await page.evaluate(() => [window.morvanePage.display.canvas.width,
                                             window.morvanePage.display.canvas.height, document.fullscreenElement]);
    check(shown[0] === 640 && shown[1] === 480 && shown[2] === null,
          `Enter presses MORVANE: the show at the chosen 640 x 480, in the page (${shown[0]} x ${shown[1]})`);
    await press(page, "q");
    await waitForState(page, "dialog");
    const back = await focusNow(page);
    check(back.name === "div", "q ends the show and the dialog has the focus again");
    await press(page, "Tab");
    const again = await focusNow(page);
    check(again.name === TAB_ORDER[0] && again.visible, "and Tab reaches its controls again");

    // Enter on another button presses that button.
    await press(page, "Tab", true);
    await press(page, "Tab", true);
    check((await focusNow(page)).name === "2", "Shift-Tab from the device list goes back to Cancel");
    await press(page, "Enter");
    await waitForState(page, "ended");
    const ended = await page.evaluate(() => document.querySelector("#desk").innerText.replace(/\s+/g, " ").trim());
    check(/You may close this tab/.test(ended), `Enter on Cancel presses Cancel: "${ended}"`);
    const offered = await focusNow(page);
    check(offered.name === "button" && offered.visible,
          `the notice's button has the focus (${offered.name}${offered.visible ? ", visible" : ""})`);
    await press(page, "Enter");
    await waitForState(page, "dialog");

    // Esc presses Cancel.
    await press(page, "Escape");
    await waitForState(page, "ended");
    check(/You may close this tab/.test(await page.evaluate(() => document.querySelector("#desk").innerText)),
          "Esc presses Cancel");
  } finally {
    await browser.close();
  }

  // A message box in front of the dialog takes the keys: Tab stays in it,
  // Esc closes it and gives the focus back to the dialog. (A browser without
  // Web Audio: MORVANE gives the box "snd err".)
  const quiet = await launch(puppeteer);
  try {
    const withoutAudio = () => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    };
    const page = await openPageWith(quiet, pathToFileURL(path.join(webBuild, "morvane.html")).href, withoutAudio);
    await waitForState(page, "dialog");
    await press(page, "Tab");
    await press(page, "Enter");
    await page.waitForSelector(".message-box", {timeout: 30000});
    const inBox = [];
    for (let n = 0; n < 3; n++) {
      inBox.push(await page.evaluate(() => {
        const active = document.activeElement;
        return active.closest(".message-box") ? (active.classList.contains("ok") ? "ok" : "close") : "outside";
      }));
      await press(page, "Tab");
    }
    check(JSON.stringify(inBox) === '["ok","close","ok"]', `in the message box Tab goes between OK and its close box (${inBox})`);
    await press(page, "Escape");
    await page.waitForFunction(() => !document.querySelector(".message-box"), {timeout: 5000});
    const after = await focusNow(page);
    const state = await page.evaluate(() => document.body.dataset.state);
    check(state === "dialog" && after.name === TAB_ORDER[0],
          `Esc closes the box, not the dialog, whose device list has the focus again (${state}, ${after.name})`);
  } finally {
    await quiet.close();
  }
}
