// Message boxes in the page: a small window with a caption, a text and one
// button "OK" over everything else (the page behind takes no clicks, no focus
// and no keys while it is up). Resolves once the viewer closed it, by OK or
// Enter, by its close box or Esc.
function showMessageBox(text, caption) {
  return new Promise((resolve) => {
    const layer = document.createElement("div");
    layer.className = "modal-layer";
    const box = document.createElement("div");
    box.className = "window message-box";
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-label", caption);
    const {title, close} = makeTitleBar(caption);
    const body = document.createElement("div");
    body.className = "message-body";
    const message = document.createElement("p");
    message.textContent = text;
    const ok = document.createElement("button");
    ok.type = "button";
    ok.className = "ok";
    ok.textContent = "OK";
    body.append(message, ok);
    box.append(title, body);
    layer.appendChild(box);
    const focused = document.activeElement;
    const behind = [...document.body.children].filter((element) => !element.inert);
    for (const element of behind) element.inert = true;
    document.body.appendChild(layer);
    layer.addEventListener("keydown", (event) => {
      windowKeyDown(event, {stops: [ok, close], defaultButton: ok, cancelButton: close});
    });
    const done = () => {
      layer.remove();
      for (const element of behind) element.inert = false;
      // The focus back where it was, as a window's owner gets it back.
      if (focused && focused.isConnected && focused.focus) focused.focus({preventScroll: true});
      resolve();
    };
    ok.addEventListener("click", done);
    close.addEventListener("click", done);
    ok.focus({preventScroll: true});
  });
}
