// The keys of the page's windows, as a dialog manager gives them: Tab and
// Shift-Tab move the focus through the window's stops in their order, round
// from the last to the first, never out of the window; Enter presses the
// default button, unless the focus is on another button, which Enter presses
// itself; Esc presses the cancel button. Every other key (arrows, Space, the
// list's own keys) stays the focused control's.
//
// `stops`: the focusable elements in their order (of a group of radio
// buttons, the one that is checked); defaultButton and cancelButton may be
// null. Returns whether the key was the window's.
function windowKeyDown(event, {stops: all, defaultButton, cancelButton}) {
  if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return false;
  if (event.key === "Tab") {
    const stops = all.filter((stop) => stop && !stop.disabled);
    if (stops.length === 0) return false;
    event.preventDefault();
    const at = stops.findIndex((stop) => sameStop(stop, document.activeElement));
    const step = event.shiftKey ? -1 : 1;
    const next = at < 0 ? (event.shiftKey ? stops.length - 1 : 0) : (at + step + stops.length) % stops.length;
    stops[next].focus({focusVisible: true});
    return true;
  }
  if (event.key === "Enter" && defaultButton && !(event.target instanceof HTMLButtonElement)) {
    event.preventDefault();
    defaultButton.click();
    return true;
  }
  if ((event.key === "Escape" || event.key === "Esc") && cancelButton) {
    event.preventDefault();
    cancelButton.click();
    return true;
  }
  return false;
}

// Whether the focus on `element` is at `stop`: the element itself, or another
// radio button of the stop's group.
function sameStop(stop, element) {
  if (stop === element) return true;
  return stop instanceof HTMLInputElement && stop.type === "radio" && element instanceof HTMLInputElement &&
    element.type === "radio" && stop.name !== "" && stop.name === element.name;
}
