// Message boxes in the page: a small window with a caption, a text and one
// button "OK" over everything else (the page behind takes no clicks while it
// is up). Resolves once the viewer closed it, by OK or by its close box.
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
    document.body.appendChild(layer);
    const done = () => {
      layer.remove();
      resolve();
    };
    ok.addEventListener("click", done);
    close.addEventListener("click", done);
    ok.focus({preventScroll: true});
  });
}
