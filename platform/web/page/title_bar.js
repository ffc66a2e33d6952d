// The title bar every window of the page has: its caption and a close box.
// The window decides what the close box does.
function makeTitleBar(caption) {
  const title = document.createElement("div");
  title.className = "titlebar";
  const text = document.createElement("span");
  text.className = "caption";
  text.textContent = caption;
  const close = document.createElement("button");
  close.type = "button";
  close.className = "close-box";
  close.setAttribute("aria-label", "Close");
  close.textContent = "\u00d7";
  title.append(text, close);
  return {title, close};
}
