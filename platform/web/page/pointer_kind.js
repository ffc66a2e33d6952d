// The page's layout for the viewer's pointer: where the primary pointer is
// coarse (a finger on a phone or a tablet), the page's windows take their touch
// layout, with targets a finger hits (page.css, under the class "touch" on the
// root element); with a mouse or a touchpad, the desktop layout. A change (a
// keyboard cover with a touchpad attached to a tablet, or taken off) switches
// the layout and calls `onChange`.
function followPointerKind(root, onChange) {
  const coarse = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
  const apply = () => {
    root.classList.toggle("touch", Boolean(coarse && coarse.matches));
    onChange();
  };
  if (coarse && coarse.addEventListener) coarse.addEventListener("change", apply);
  else if (coarse && coarse.addListener) coarse.addListener(apply);  // older Safari
  apply();
}
