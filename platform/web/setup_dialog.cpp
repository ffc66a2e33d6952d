// The setup dialog in the page: HTML controls placed by the same template and
// the same dialog-unit arithmetic as the FLTK dialog (assets/dialog_layout.h),
// with the units measured from the browser's own rendering of the template's
// font. The page's side is page/dialog.js, reached as Module.page.dialog.
#include <emscripten.h>

#include <optional>
#include <string>

#include "assets/asset_lookup.h"
#include "assets/dialog_layout.h"
#include "assets/dialog_template.h"
#include "assets/icon_image.h"
#include "platform/platform.h"

namespace {

// What the page's message loop hands back for the close box: no control has id 0.
constexpr int close_request = 0;

// Asks the page for the pixel width of the dialog-unit alphabet drawn in the template's typeface
// at this pixel size; average_char_width turns that width into the horizontal dialog unit.
EM_JS(int, page_dialog_measure_alphabet, (const char* typeface, int pixel_size, const char* alphabet), {
  return Module.page.dialog.measureWidth(UTF8ToString(typeface), pixel_size, UTF8ToString(alphabet));
});
// The page's line height for the same typeface and size, used as the vertical dialog unit next to
// the averaged width.
EM_JS(int, page_dialog_measure_height, (const char* typeface, int pixel_size), {
  return Module.page.dialog.measureHeight(UTF8ToString(typeface), pixel_size);
});
EM_JS(void, page_dialog_open, (const char* caption, int width, int height, const char* typeface,
                               int pixel_size), {
  Module.page.dialog.open(UTF8ToString(caption), width, height, UTF8ToString(typeface), pixel_size);
});
// `index` is the widget's position in the plan's template order, and page_dialog_set_icon later
// names a control by that same index; `list_height` carries the height of a widget's drop-down
// list.
EM_JS(void, page_dialog_add_control,
      (int index, const char* kind, int id, const char* text, int x, int y, int w, int h,
       int list_height, const char* align, int centered_vertically, int sunken), {
  Module.page.dialog.addControl({
    index: index, kind: UTF8ToString(kind), id: id, text: UTF8ToString(text),
    x: x, y: y, w: w, h: h, listHeight: list_height, align: UTF8ToString(align),
    centeredVertically: centered_vertically != 0, sunken: sunken != 0
  });
});
// slice copies the width * height * 4 RGBA bytes out of the WebAssembly heap, so the page keeps
// its own pixels after the C++ icon is gone.
EM_JS(void, page_dialog_set_icon, (int index, const uint8_t* rgba, int width, int height), {
  Module.page.dialog.setIcon(index, Module.HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_dialog_show, (), { Module.page.dialog.show(); });
// Suspends this loop until the page has an event. It yields close_request for the close box and a
// control's id otherwise.
EM_ASYNC_JS(int, page_dialog_next_event, (), { return await Module.page.dialog.nextEvent(); });
EM_JS(void, page_dialog_focus, (), { Module.page.dialog.focus(); });
EM_JS(void, page_dialog_add_device, (const char* name), {
  Module.page.dialog.addDevice(UTF8ToString(name));
});
EM_JS(void, page_dialog_select_device, (int index), { Module.page.dialog.selectDevice(index); });
EM_JS(int, page_dialog_selected_device, (), { return Module.page.dialog.selectedDevice(); });
EM_JS(void, page_dialog_set_checked, (int id, int checked), {
  Module.page.dialog.setChecked(id, checked != 0);
});
EM_JS(int, page_dialog_is_checked, (int id), { return Module.page.dialog.isChecked(id) ? 1 : 0; });
EM_JS(void, page_dialog_end, (), { Module.page.dialog.end(); });

// Turns the template's alignment into the word the page takes, with "left" for any value outside
// the three enumerators.
const char* align_name(TextAlign align) {
  switch (align) {
    case TextAlign::left:
      return "left";
    case TextAlign::center:
      return "center";
    case TextAlign::right:
      return "right";
  }
  return "left";
}

// Hands page events to the setup handler and forwards the handler's calls to the page. The flag
// set by post_quit is what ends the message loop in platform_run_setup_dialog.
class PageDialog final : public SetupDialogWindow {
 public:
  PageDialog(SetupDialogHandler handler, void* user) : handler_(handler), user_(user) {}

  // Passes the window itself, so the handler can call back on it. Its result is ignored by the
  // loop.
  bool send(DialogMessage message, int32_t control_id) {
    return handler_(*this, message, control_id, user_);
  }
  bool quit_posted() const { return quit_posted_; }
  int quit_code() const { return quit_code_; }

  void focus_dialog() override { page_dialog_focus(); }
  void add_device(const char* name) override { page_dialog_add_device(name); }
  void select_device(int index) override { page_dialog_select_device(index); }
  int selected_device() const override { return page_dialog_selected_device(); }
  void set_checked(int32_t id, bool checked) override { page_dialog_set_checked(id, checked); }
  bool is_checked(int32_t id) const override { return page_dialog_is_checked(id) != 0; }
  // Passes this window as owner, so the page puts the box over the dialog.
  void show_message(const char* text, const char* caption) override {
    platform_message_box(text, caption, this);
  }
  void end_dialog() override { page_dialog_end(); }
  // The page runs the handler to its end before it takes the next event:
  // a click during a command comes to the handler after it, as a command.
  bool cancel_pressed_meanwhile() override { return false; }
  // Only records the code. The loop reads the flag after the handler returns, so the handler
  // always runs to its end first.
  void post_quit(int code) override {
    quit_posted_ = true;
    quit_code_ = code;
  }

 private:
  SetupDialogHandler handler_;
  void* user_;
  bool quit_posted_ = false;
  int quit_code_ = 0;
};

// Takes the first entry of the icon group. An unreadable or empty group gives no icon, and the
// caller then ends the program.
std::optional<IconRgba> load_icon(int group_id) {
  const AssetBytes group = find_asset(group_id, AssetKind::icon_group);
  const auto entries = read_icon_group(group.data, group.size);
  if (!entries || entries->empty()) return std::nullopt;
  const AssetBytes image = find_asset(entries->front().image_id, AssetKind::icon_image);
  return decode_icon_image(image.data, image.size);
}

// Builds the page's controls from the plan, in template order.
void build(const DialogPlan& plan, const std::string& typeface, int pixel_size,
           const IconRgba& icon) {
  page_dialog_open(plan.caption.c_str(), plan.width, plan.height, typeface.c_str(), pixel_size);
  for (size_t i = 0; i < plan.widgets.size(); ++i) {
    const WidgetPlan& w = plan.widgets[i];
    page_dialog_add_control(static_cast<int>(i), widget_kind_name(w.kind), w.id, w.text.c_str(),
                            w.rect.x, w.rect.y, w.rect.w, w.rect.h, w.list_rect.h,
                            align_name(w.align), w.centered_vertically, w.sunken);
    // Only icon widgets get pixels, and each of them gets the same decoded icon.
    if (w.kind == WidgetKind::icon)
      page_dialog_set_icon(static_cast<int>(i), icon.rgba.data(), icon.width, icon.height);
  }
}

}  // namespace

int platform_run_setup_dialog(const SetupDialogDesc& desc) {
  const AssetBytes bytes = find_asset(desc.template_asset, AssetKind::dialog);
  const auto dialog = read_dialog_template(bytes.data, bytes.size);
  const auto icon = load_icon(desc.icon_asset);
  // platform_fatal never returns, so the dereferences below happen only when both the template and
  // the icon read back.
  if (!dialog || !icon) platform_fatal("the setup dialog's resources do not read back");

  // Fallbacks for a template without a font: an empty typeface becomes Arial, and point size 0
  // becomes 8.
  const std::string typeface = dialog->typeface.empty() ? "Arial" : dialog->typeface;
  const int pixel_size = font_pixel_size(dialog->point_size != 0 ? dialog->point_size : 8);
  const int alphabet =
      page_dialog_measure_alphabet(typeface.c_str(), pixel_size, dialog_unit_alphabet);
  const DialogUnits units{average_char_width(alphabet),
                          page_dialog_measure_height(typeface.c_str(), pixel_size)};
  build(plan_dialog(*dialog, units, icon->width, icon->height), typeface, pixel_size, *icon);

  // The window is made after build, so the handler's init_dialog can fill the device list and
  // check states of controls that already exist in the page.
  PageDialog window(desc.handler, desc.user);
  // init_dialog comes before show, so the dialog first appears with the handler's settings already
  // in place.
  window.send(DialogMessage::init_dialog, 0);
  page_dialog_show();
  // The message loop: one page event at a time, until the handler posts the end.
  while (!window.quit_posted()) {
    const int event = page_dialog_next_event();
    // No control has id 0, so 0 means only the close box and any other value is a command.
    if (event == close_request) {
      window.send(DialogMessage::close, 0);
    } else {
      window.send(DialogMessage::command, event);
    }
  }
  // The code the handler passed to post_quit, or 0 if it passed none.
  return window.quit_code();
}
