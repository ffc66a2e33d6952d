// The setup dialog's template (asset 102) read from its bytes, for the test
// that finds each control where the template puts it: the caption, the size,
// the font and the controls in template order, in dialog units. An extended
// dialog template, little-endian: see assets/dialog_template.h.
export function readDialogTemplate(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 0;
  const u16 = () => { const v = view.getUint16(at, true); at += 2; return v; };
  const i16 = () => { const v = view.getInt16(at, true); at += 2; return v; };
  const u32 = () => { const v = view.getUint32(at, true); at += 4; return v; };
  const text = () => {
    let s = "";
    for (let c = u16(); c !== 0; c = u16()) s += String.fromCharCode(c);
    return s;
  };
  const nameOrOrdinal = () => {
    const first = view.getUint16(at, true);
    if (first === 0) { at += 2; return null; }
    if (first === 0xffff) { at += 2; return {ordinal: u16()}; }
    return {name: text()};
  };
  if (u16() !== 1 || u16() !== 0xffff) throw new Error("not an extended dialog template");
  u32();  // help id
  u32();  // extended style
  const style = u32();
  const count = u16();
  const dialog = {x: i16(), y: i16(), cx: i16(), cy: i16(), controls: []};
  nameOrOrdinal();  // menu
  nameOrOrdinal();  // class
  dialog.caption = text();
  if (style & 0x40) {
    dialog.pointSize = u16();
    u16();  // weight
    at += 2;  // italic, character set
    dialog.typeface = text();
  }
  for (let i = 0; i < count; i++) {
    at = (at + 3) & ~3;
    u32();  // help id
    u32();  // extended style
    const controlStyle = u32();
    const control = {style: controlStyle, x: i16(), y: i16(), cx: i16(), cy: i16(), id: view.getInt32(at, true)};
    at += 4;
    control.windowClass = nameOrOrdinal();
    control.text = nameOrOrdinal();
    const creationData = u16();
    at += creationData;
    dialog.controls.push(control);
  }
  return dialog;
}
