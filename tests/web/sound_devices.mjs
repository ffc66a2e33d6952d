// The sound device in the page's dialog: the browser's default output, then
// the output devices the browser lists (enumerateDevices, kind
// "audiooutput"), chosen with the audio context's setSinkId. Headless
// Chromium has no real devices, so the test gives the page two outputs and
// wraps setSinkId and the track's start to record what the page asks of
// them; a device the test marks refused rejects setSinkId as a browser does
// for a device that is gone, and while the test keeps the output silent
// no audio context starts. A browser whose audio context cannot choose a
// device offers only its default output.
import path from "node:path";
import {pathToFileURL} from "node:url";

import {launch, openPageWith, waitForState} from "./browser.mjs";
import {check} from "./checks.mjs";
import {choose, deviceList, messageBox} from "./dialog_actions.mjs";

const OUTPUTS = [
  {deviceId: "usb-headset-7f3a", label: "USB Headset"},
  {deviceId: "hdmi-monitor-91c2", label: "HDMI Monitor"},
];

// Runs in the page before its own scripts (evaluateOnNewDocument).
// `choosable` false: a browser that lists output devices but gives an audio
// context no setSinkId to choose one.
function installTestOutputs(outputs, choosable) {
  const log = [];           // {call: "setSinkId", id, context} and {call: "start", context}, in order
  const refused = new Set();
  let silent = false;       // the output does not start
  const contexts = [];
  const number = (context) => {
    if (!contexts.includes(context)) contexts.push(context);
    return contexts.indexOf(context);
  };
  const devices = [
    // Chromium lists the default and communications outputs under those ids as well.
    {deviceId: "default", kind: "audiooutput", label: "Default - Built-in Audio", groupId: "g0"},
    {deviceId: "communications", kind: "audiooutput", label: "Communications - Built-in Audio", groupId: "g0"},
    {deviceId: "mic-1", kind: "audioinput", label: "Built-in Microphone", groupId: "g0"},
    ...outputs.map((o, i) => ({deviceId: o.deviceId, kind: "audiooutput", label: o.label, groupId: `g${i + 1}`})),
  ];
  const enumerateDevices = async () => devices.map((d) => ({...d}));
  if (navigator.mediaDevices) {
    navigator.mediaDevices.enumerateDevices = enumerateDevices;
  } else {
    Object.defineProperty(navigator, "mediaDevices", {value: {enumerateDevices}});
  }
  if (choosable) {
    // Nothing to switch to in a headless browser: a listed device is taken as chosen.
    AudioContext.prototype.setSinkId = function (id) {
      log.push({call: "setSinkId", id, context: number(this)});
      if (refused.has(id)) return Promise.reject(new DOMException("Requested device not found", "NotFoundError"));
      return Promise.resolve();
    };
  } else {
    delete AudioContext.prototype.setSinkId;
  }
  // While the test keeps the output silent, no audio context runs or resumes.
  const state = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, "state").get;
  Object.defineProperty(BaseAudioContext.prototype, "state", {
    get() {
      return silent ? "suspended" : state.call(this);
    },
  });
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    if (silent) return Promise.reject(new DOMException("The output did not start", "InvalidStateError"));
    return resume.call(this);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    log.push({call: "start", context: number(this.context)});
    return start.apply(this, args);
  };
  window.testOutputs = {
    log: () => log.slice(),
    refuse: (id) => refused.add(id),
    allow: (id) => refused.delete(id),
    setSilent: (on) => {
      silent = on;
    },
  };
}

// MORVANE with the dialog's choice; gives the message box it brought, or null
// once the show runs with its music heard.
async function pressMorvane(page) {
  await page.click('[data-control-id="1"]');
  const boxOrMusic = () => document.querySelector(".message-box") !== null ||
    (document.body.dataset.state === "show" && window.morvanePage.music.positionMs() > 0);
  await page.waitForFunction(boxOrMusic, {timeout: 30000, polling: 20});
  return messageBox(page);
}

async function closeBoxAndStay(page) {
  await page.click(".message-box .ok");
  await page.waitForFunction(() => !document.querySelector(".message-box"), {timeout: 5000});
  return page.evaluate(() => document.body.dataset.state === "dialog" &&
                             Boolean(document.querySelector(".setup-dialog")));
}

async function endShow(page) {
  await page.keyboard.press("q");
  await waitForState(page, "dialog");
}

const since = (all, count) => all.slice(count);
// The recorded calls in a line: setSinkId("id")@context, start@context.
const describe = (entries) => entries.map((e) => (e.call === "start" ? `start@${e.context}`
  : `setSinkId(${JSON.stringify(e.id)})@${e.context}`)).join(", ") || "nothing";

export async function soundDevices(puppeteer, webBuild, scratch) {
  const browser = await launch(puppeteer);
  try {
    const page = await openPageWith(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href,
                                    installTestOutputs, [OUTPUTS, true]);
    await waitForState(page, "dialog");
    const list = await deviceList(page);
    const names = ["Default output", ...OUTPUTS.map((o) => o.label), "No sound"];
    check(JSON.stringify(list.names) === JSON.stringify(names) && list.selected === 0,
          `the device list is the default output, the browser's two outputs and "No sound", the default selected ` +
          `(${list.names.join(" | ")})`);
    await page.screenshot({path: path.join(scratch, "devices.png")});
    const [usb, hdmi] = OUTPUTS;

    // A device the browser refuses: "snd err" as for a device that cannot be opened elsewhere; the dialog stays.
    await page.evaluate((id) => window.testOutputs.refuse(id), hdmi.deviceId);
    await choose(page, {device: hdmi.label});
    let box = await pressMorvane(page);
    let log = await page.evaluate(() => window.testOutputs.log());
    const want = `could not open the sound device "${hdmi.label}":\nthe device is missing or in use`;
    check(box !== null && box.caption === "snd err" && box.text === want,
          `a device whose setSinkId is refused gives "snd err" / "${want.replace("\n", " | ")}" ` +
          `(${box ? `"${box.caption}" / "${box.text.replace("\n", " | ")}"` : "the show started"})`);
    check(log.length === 1 && log[0].call === "setSinkId" && log[0].id === hdmi.deviceId,
          `the page asked for ${hdmi.label} by its id and played nothing (${describe(log)})`);
    await page.screenshot({path: path.join(scratch, "devices_refused.png")});
    check(await closeBoxAndStay(page), "OK closes the box and the dialog stays");

    // The second device, now there: chosen before the music starts, on the context that plays it.
    await page.evaluate((id) => window.testOutputs.allow(id), hdmi.deviceId);
    let before = log.length;
    box = await pressMorvane(page);
    log = since(await page.evaluate(() => window.testOutputs.log()), before);
    check(box === null, `with ${hdmi.label} selected again MORVANE starts the show and its music is heard`);
    check(log.length === 2 && log[0].call === "setSinkId" && log[0].id === hdmi.deviceId && log[1].call === "start" &&
          log[1].context === log[0].context,
          `${hdmi.label}: setSinkId with its id before the music starts, on the context that plays it ` +
          `(${describe(log)})`);
    await endShow(page);

    // An output that never starts after its device was chosen: "snd err"; the
    // default output then plays on a context never switched to that device.
    await page.evaluate(() => window.testOutputs.setSilent(true));
    await choose(page, {device: usb.label});
    before = (await page.evaluate(() => window.testOutputs.log())).length;
    box = await pressMorvane(page);
    const silentWant = `could not open the sound device "${usb.label}":\nthe browser did not start its sound output`;
    check(box !== null && box.caption === "snd err" && box.text === silentWant,
          `an output that does not start gives "snd err" / "${silentWant.replace("\n", " | ")}"`);
    check(await closeBoxAndStay(page), "OK closes the box and the dialog stays");
    await page.evaluate(() => window.testOutputs.setSilent(false));
    await choose(page, {device: "Default output"});
    box = await pressMorvane(page);
    log = since(await page.evaluate(() => window.testOutputs.log()), before);
    const started = log.filter((e) => e.call === "start");
    const switched = new Map(log.filter((e) => e.call === "setSinkId").map((e) => [e.context, e.id]));
    check(box === null && started.length === 1, "the default output then starts the show and its music");
    check(!switched.has(started[0].context) || switched.get(started[0].context) === "",
          `the default output plays on a context set to no device (${describe(log)})`);
    await endShow(page);

    // A browser that cannot choose the device: its listed outputs are not offered.
    const fixed = await openPageWith(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href,
                                     installTestOutputs, [OUTPUTS, false]);
    await waitForState(fixed, "dialog");
    const only = await deviceList(fixed);
    check(JSON.stringify(only.names) === JSON.stringify(["Default output", "No sound"]),
          `where an audio context has no setSinkId the list is the default output and "No sound" ` +
          `(${only.names.join(" | ")})`);
    await choose(fixed, {device: "Default output"});
    check(await pressMorvane(fixed) === null, "and the default output plays the show's music");
    await endShow(fixed);
  } finally {
    await browser.close();
  }
}
