// The setup dialog in the page (platform/web/setup_dialog.cpp drives it): a
// window with a title bar and a client area of the template's size, each
// control an HTML control at the pixel rectangle the program's layout gives.
// The page's events wait in a queue that the program's message loop takes one
// at a time (nextEvent): a button's id, or 0 for the close box.
//
// With a mouse the dialog has the template's layout; for a finger (the touch
// layout of page.css) the same controls are set in rows at least 44 px tall.
// The keyboard moves through the choices, then the buttons and the close box
// (window_keys.js): the device list, the sizes, the check box, the default
// button, the other buttons, the close box.
const FOCUS_ORDER = ["combo_box", "radio_button", "check_box", "default_push_button", "push_button"];
// The id a dialog's cancel button has: Esc presses it.
const CANCEL_ID = 2;

class PageDialog {
  constructor(desk) {
    this.desk = desk;
    this.frame = null;
    this.events = [];
    this.waiting = null;
    this.controls = new Map();  // control id -> its element (the input for a radio button or check box)
    this.devices = null;        // the <select> of the sound devices
    this.stops = [];            // {rank, element}: the keyboard's stops, in template order
    this.defaultButton = null;
    this.cancelButton = null;
    this.closeBox = null;
    this.onResize = () => this.fit();
    this.onKey = (event) => {
      // The dialog's keys, unless a window in front of it (a message box) has the focus.
      const target = event.target;
      const ours = this.frame && (this.frame.contains(target) || target === document.body ||
                                  target === document.documentElement);
      if (!ours) return;
      windowKeyDown(event, {stops: this.focusStops(), defaultButton: this.defaultButton,
                            cancelButton: this.cancelButton || this.closeBox});
    };
  }

  // The template's face, then faces with its metrics, as the page's font stack.
  static fontFamily(typeface) {
    return `"${typeface}", "Liberation Sans", Arimo, Helvetica, Arial, sans-serif`;
  }

  static measuringContext(typeface, pixelSize) {
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${pixelSize}px ${PageDialog.fontFamily(typeface)}`;
    return context;
  }

  // The width of `text` in whole pixels, as the dialog's controls draw it.
  measureWidth(typeface, pixelSize, text) {
    return Math.round(PageDialog.measuringContext(typeface, pixelSize).measureText(text).width);
  }

  // The character height: the face's ascent and descent, each rounded up to a
  // whole pixel as the window systems' font rasterisers round them. Browsers
  // report both already rounded to whole pixels, so they are read at a
  // hundred times the size, where that rounding is lost in the division.
  measureHeight(typeface, pixelSize) {
    const magnified = 100;
    const metrics = PageDialog.measuringContext(typeface, pixelSize * magnified).measureText("Ag");
    if (metrics.fontBoundingBoxAscent !== undefined) {
      const ascent = metrics.fontBoundingBoxAscent / magnified;
      const descent = metrics.fontBoundingBoxDescent / magnified;
      return Math.ceil(ascent - 0.01) + Math.ceil(descent - 0.01);
    }
    // Older browsers: the height of a line of the face with no leading.
    const probe = document.createElement("span");
    probe.textContent = "Ag";
    probe.style.cssText = `position:absolute;visibility:hidden;line-height:normal;font:${pixelSize}px ${PageDialog.fontFamily(typeface)}`;
    document.body.appendChild(probe);
    const height = probe.offsetHeight;
    probe.remove();
    return height;
  }

  open(caption, width, height, typeface, pixelSize) {
    this.end();
    this.events = [];
    this.controls.clear();
    this.devices = null;
    this.stops = [];
    this.defaultButton = null;
    this.cancelButton = null;
    const frame = document.createElement("div");
    frame.className = "window setup-dialog";
    frame.setAttribute("role", "dialog");
    frame.setAttribute("aria-label", caption);
    frame.tabIndex = -1;
    const {title, close} = makeTitleBar(caption);
    close.addEventListener("click", () => this.post(0));
    this.closeBox = close;
    const client = document.createElement("div");
    client.className = "client";
    client.style.setProperty("--w", `${width}px`);
    client.style.setProperty("--h", `${height}px`);
    client.style.setProperty("--font-size", `${pixelSize}px`);
    client.style.fontFamily = PageDialog.fontFamily(typeface);
    frame.append(title, client);
    this.frame = frame;
    this.client = client;
  }

  addControl(c) {
    let element;
    let input = null;
    switch (c.kind) {
      case "push_button":
      case "default_push_button":
        element = document.createElement("button");
        element.type = "button";
        element.textContent = c.text;
        if (c.kind === "default_push_button") element.classList.add("default");
        element.addEventListener("click", () => this.post(c.id));
        break;
      case "radio_button":
      case "check_box": {
        element = document.createElement("label");
        input = document.createElement("input");
        input.type = c.kind === "radio_button" ? "radio" : "checkbox";
        // The radio buttons uncheck one another, as automatic radio buttons do.
        if (c.kind === "radio_button") input.name = "morvane-resolution";
        const label = document.createElement("span");
        label.textContent = c.text;
        element.append(input, label);
        input.addEventListener("change", () => this.post(c.id));
        break;
      }
      case "combo_box":
        element = document.createElement("select");
        element.setAttribute("aria-label", "Sound Device");
        element.addEventListener("change", () => this.post(c.id));
        this.devices = element;
        break;
      case "text_label":
        element = document.createElement("div");
        element.textContent = c.text;
        element.classList.add(`align-${c.align}`);
        if (c.centeredVertically) element.classList.add("middle");
        if (c.sunken) element.classList.add("sunken");
        break;
      case "icon":
        element = document.createElement("canvas");
        element.setAttribute("role", "img");
        element.setAttribute("aria-label", "Morvane");
        break;
      default:
        return;  // a control kind the dialog does not use
    }
    element.classList.add("control", c.kind.replace(/_/g, "-"));
    element.dataset.controlId = String(c.id);
    element.dataset.index = String(c.index);
    element.style.setProperty("--x", `${c.x}px`);
    element.style.setProperty("--y", `${c.y}px`);
    element.style.setProperty("--w", `${c.w}px`);
    element.style.setProperty("--h", `${c.h}px`);
    this.client.appendChild(element);
    if (c.id > 0) this.controls.set(c.id, input || element);
    const rank = FOCUS_ORDER.indexOf(c.kind);
    if (rank >= 0) this.stops.push({rank, element: input || element});
    if (c.kind === "default_push_button") this.defaultButton = element;
    if (c.id === CANCEL_ID && element instanceof HTMLButtonElement) this.cancelButton = element;
  }

  // The keyboard's stops in their order (FOCUS_ORDER, then template order),
  // the close box last; of the radio buttons only the checked one (the first
  // when none is), as the arrow keys move within them.
  focusStops() {
    const ordered = [...this.stops].sort((a, b) => a.rank - b.rank).map((stop) => stop.element);
    const radios = ordered.filter((e) => e.type === "radio");
    const checked = radios.find((e) => e.checked) || radios[0];
    return [...ordered.filter((e) => e.type !== "radio" || e === checked), this.closeBox];
  }

  setIcon(index, rgba, width, height) {
    const canvas = this.client.querySelector(`[data-index="${index}"]`);
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
  }

  // Shows the dialog centred in the page; its keys are the page's while it is up.
  show() {
    this.desk.replaceChildren(this.frame);
    this.desk.hidden = false;
    window.addEventListener("resize", this.onResize);
    document.addEventListener("keydown", this.onKey);
    this.fit();
    this.focus();
  }

  // The desktop layout scaled down to fit a window smaller than the dialog.
  // The touch layout fits a screen's width by itself, and scrolls where the
  // screen is too short for it: its targets are never made smaller.
  fit() {
    if (!this.frame) return;
    this.frame.style.transform = "";
    if (document.documentElement.classList.contains("touch")) return;
    const margin = 16;
    const room = Math.min((window.innerWidth - margin) / this.frame.offsetWidth,
                          (window.innerHeight - margin) / this.frame.offsetHeight);
    if (room > 0 && room < 1) this.frame.style.transform = `scale(${room})`;
  }

  focus() {
    if (this.frame) this.frame.focus({preventScroll: true});
  }

  post(event) {
    if (this.waiting) {
      const resolve = this.waiting;
      this.waiting = null;
      resolve(event);
    } else {
      this.events.push(event);
    }
  }

  nextEvent() {
    if (this.events.length > 0) return Promise.resolve(this.events.shift());
    return new Promise((resolve) => { this.waiting = resolve; });
  }

  addDevice(name) {
    if (!this.devices) return;
    const option = document.createElement("option");
    option.textContent = name;
    this.devices.appendChild(option);
  }

  selectDevice(index) {
    if (this.devices) this.devices.selectedIndex = index < this.devices.options.length ? index : -1;
  }

  selectedDevice() {
    return this.devices ? this.devices.selectedIndex : -1;
  }

  setChecked(id, checked) {
    const input = this.controls.get(id);
    if (input && "checked" in input) input.checked = checked;
  }

  isChecked(id) {
    const input = this.controls.get(id);
    return Boolean(input && input.checked);
  }

  // Hides the dialog for good.
  end() {
    window.removeEventListener("resize", this.onResize);
    document.removeEventListener("keydown", this.onKey);
    if (this.frame) this.frame.remove();
    this.frame = null;
    this.waiting = null;
  }
}
