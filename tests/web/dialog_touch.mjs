// The page's setup dialog for a finger, in Chromium's emulation of touch
// screens (a phone upright and sideways, a tablet upright and sideways):
// every control and the close box at least 44 x 44 px, none covered by or
// overlapping another, all on the screen; the text at least 16 px and
// within its control; the choices and the close box answer a tap; the notice
// after it has a button of the same size.
import path from "node:path";

import {launch, waitForState} from "./browser.mjs";
import {check} from "./checks.mjs";
import {serve} from "./static_server.mjs";

const TOUCH_SCREENS = [
  {name: "phone", width: 390, height: 844, deviceScaleFactor: 3, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile"},
  {name: "phone held sideways", width: 844, height: 390, deviceScaleFactor: 3,
   userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile"},
  {name: "tablet", width: 820, height: 1180, deviceScaleFactor: 2, userAgent: "Mozilla/5.0 (Linux; Android 14)"},
  {name: "tablet held sideways", width: 1180, height: 820, deviceScaleFactor: 2,
   userAgent: "Mozilla/5.0 (Linux; Android 14)"},
];
// The least tap target touch guidelines ask for, in CSS px.
const TARGET = 44;
// The least text size a phone shows without zooming in.
const READABLE = 16;

// Every control a finger uses: its name, its box, what a tap at its middle
// hits, its text's size and whether the text stays inside it.
function targets(page) {
  return page.evaluate(() => {
    const dialog = document.querySelector(".setup-dialog");
    const elements = [...dialog.querySelectorAll("button, select, label.control")];
    return elements.map((e) => {
      const r = e.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const text = e.querySelector("span") || e;
      const t = text.getBoundingClientRect();
      return {
        name: e.classList.contains("close-box") ? "close box" : `control ${e.dataset.controlId}`,
        box: [r.left, r.top, r.right, r.bottom],
        hits: Boolean(hit && (hit === e || e.contains(hit))),
        fontPx: parseFloat(getComputedStyle(text).fontSize),
        textInside: e.tagName === "SELECT" ? true
          : e === text ? e.scrollWidth <= e.clientWidth
          : t.left >= r.left - 0.5 && t.right <= r.right + 0.5,
      };
    });
  });
}

const overlap = (a, b) => Math.max(0, Math.min(a[2], b[2]) - Math.max(a[0], b[0])) *
                          Math.max(0, Math.min(a[3], b[3]) - Math.max(a[1], b[1]));

export async function dialogTouch(puppeteer, webBuild, scratch) {
  const server = await serve(webBuild);
  const browser = await launch(puppeteer);
  try {
    for (const screen of TOUCH_SCREENS) {
      const page = await browser.newPage();
      await page.emulate({
        viewport: {width: screen.width, height: screen.height, deviceScaleFactor: screen.deviceScaleFactor,
                   isMobile: true, hasTouch: true},
        userAgent: screen.userAgent,
      });
      await page.goto(`${server.url}morvane.html`, {waitUntil: "load"});
      await waitForState(page, "dialog");
      const file = `touch_${screen.name.replace(/ /g, "_")}.png`;
      await page.screenshot({path: path.join(scratch, file)});
      const found = await targets(page);
      const on = `on a ${screen.name} (${screen.width} x ${screen.height})`;
      check(found.length === 8, `${on}: eight targets, the close box and seven controls (${found.length})`);
      const small = found.filter((t) => t.box[2] - t.box[0] < TARGET || t.box[3] - t.box[1] < TARGET)
        .map((t) => `${t.name} ${Math.round(t.box[2] - t.box[0])} x ${Math.round(t.box[3] - t.box[1])}`);
      check(small.length === 0, `${on}: every target at least ${TARGET} x ${TARGET} px${small.length ? ` (${small})` : ""}`);
      const off = found.filter((t) => t.box[0] < 0 || t.box[1] < 0 || t.box[2] > screen.width || t.box[3] > screen.height);
      check(off.length === 0, `${on}: every target on the screen${off.length ? ` (not ${off.map((t) => t.name)})` : ""}`);
      const covered = found.filter((t) => !t.hits).map((t) => t.name);
      check(covered.length === 0, `${on}: a tap at each target's middle reaches it${covered.length ? ` (not ${covered})` : ""}`);
      const touching = [];
      found.forEach((a, i) => found.slice(i + 1).forEach((b) => {
        if (overlap(a.box, b.box) > 0) touching.push(`${a.name} and ${b.name}`);
      }));
      check(touching.length === 0, `${on}: no two targets overlap${touching.length ? ` (${touching})` : ""}`);
      const unreadable = found.filter((t) => t.fontPx < READABLE || !t.textInside).map((t) => `${t.name} ${t.fontPx} px`);
      check(unreadable.length === 0,
            `${on}: every text at least ${READABLE} px, inside its control${unreadable.length ? ` (not ${unreadable})` : ""}`);

      // The taps reach the choices.
      await page.tap('[data-control-id="1005"]');
      await page.tap('[data-control-id="1002"]');
      const chosen = await page.evaluate(() => [1003, 1004, 1005, 1002].map((id) =>
        document.querySelector(`[data-control-id="${id}"] input`).checked));
      check(JSON.stringify(chosen) === "[false,false,true,false]",
            `${on}: a tap chooses 1024 x 768, another unchecks Fullscreen`);
      await page.tap(".setup-dialog .close-box");
      await waitForState(page, "ended");
      const notice = await page.evaluate(() => {
        const r = document.querySelector("#desk button").getBoundingClientRect();
        return [r.width, r.height, document.querySelector("#desk").innerText];
      });
      check(/You may close this tab/.test(notice[2]) && notice[0] >= TARGET && notice[1] >= TARGET,
            `${on}: a tap on the close box ends the program; the notice's button is ` +
            `${Math.round(notice[0])} x ${Math.round(notice[1])} px`);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
}
