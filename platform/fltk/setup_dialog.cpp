#include "platform/fltk/setup_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "assets/asset_lookup.h"
#include "platform/fltk/combo_selection.h"
#include "platform/fltk/desktop_scale.h"
#include "platform/platform.h"

namespace {

// The dialog is not driven through a dialog manager's keyboard interface:
// Tab, Enter, Esc and the arrow keys do nothing at the dialog level. Keys a
// control uses itself (space on a button, typing in the edit field) still work.
class DialogWindow final : public Fl_Window {
 public:
  DialogWindow(int w, int h) : Fl_Window(w, h) {}

  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && is_dialog_key(Fl::event_key())) {
      return 1;
    }
    return Fl_Window::handle(event);
  }

 private:
  static bool is_dialog_key(int key) {
    switch (key) {
      case FL_Tab:
      case FL_Enter:
      case FL_KP_Enter:
      case FL_Escape:
      case FL_Left:
      case FL_Right:
      case FL_Up:
      case FL_Down:
        return true;
      default:
        return false;
    }
  }
};

// The default push button wears a dark outline around its raised face, one
// pixel wide at scale 1.
class DefaultPushButton final : public Fl_Button {
 public:
  DefaultPushButton(int x, int y, int w, int h, double scale)
      : Fl_Button(x, y, w, h), outline_(std::max(1, scale_pixels(1, scale))) {}

 protected:
  void draw() override {
    Fl_Button::draw();
    fl_color(FL_FOREGROUND_COLOR);
    for (int i = 0; i < outline_; ++i) fl_rect(x() + i, y() + i, w() - 2 * i, h() - 2 * i);
  }

 private:
  int outline_;
};

// A radio button drawn the way the dialog's classic look draws it: a 12-pixel
// white disc in a two-tone sunken ring, with a black dot when checked.
// (FLTK's own round box is drawn too small and too faint at this font size.)
class ClassicRadioButton final : public Fl_Round_Button {
 public:
  // At a desktop scale every pixel of the disc is a block of that size.
  ClassicRadioButton(int x, int y, int w, int h, double scale)
      : Fl_Round_Button(x, y, w, h), scale_(scale) {}

 protected:
  void draw() override {
    // o: outer ring, i: inner ring, w: the white disc.
    static constexpr const char* disc[12] = {
        "....oooo....", "..ooiiiioo..", ".oiiwwwwiio.", ".oiwwwwwwio.",
        "oiwwwwwwwwio", "oiwwwwwwwwio", "oiwwwwwwwwio", "oiwwwwwwwwio",
        ".oiwwwwwwio.", ".oiiwwwwiio.", "..ooiiiioo..", "....oooo....",
    };
    constexpr int size = 12;
    const int drawn = scale_pixels(size, scale_);
    const int left = x() + scale_pixels(1, scale_);
    const int top = y() + (h() - drawn) / 2;
    // Pixel i of the disc covers [edge(i), edge(i + 1)).
    const auto edge = [this](int i) { return scale_pixels(i, scale_); };
    for (int row = 0; row < size; ++row) {
      for (int col = 0; col < size; ++col) {
        const char c = disc[row][col];
        if (c == '.') continue;
        // The light falls from the upper left: the ring is dark above the
        // diagonal and light below it.
        const bool upper = row + col < size - 1;
        Fl_Color color = FL_WHITE;
        if (c == 'o') color = upper ? fl_rgb_color(128, 128, 128) : FL_WHITE;
        if (c == 'i') color = upper ? FL_BLACK : fl_rgb_color(192, 192, 192);
        const bool dot = value() && row >= 4 && row <= 7 && col >= 4 && col <= 7 &&
                         !((row == 4 || row == 7) && (col == 4 || col == 7));
        if (dot) color = FL_BLACK;
        fl_color(color);
        fl_rectf(left + edge(col), top + edge(row), edge(col + 1) - edge(col),
                 edge(row + 1) - edge(row));
      }
    }
    const int label_left = drawn + scale_pixels(5, scale_);
    draw_label(x() + label_left, y(), w() - label_left, h());
    if (Fl::focus() == this) draw_focus();
  }

 private:
  double scale_;
};

// FLTK's drop-down list keeps a 20-pixel button beside its field; at a
// desktop scale the button grows with everything else.
void scale_drop_down_button(Fl_Input_Choice* list, double scale) {
  const int button = scale_pixels(20, scale);
  const int dx = Fl::box_dx(list->box());
  const int dy = Fl::box_dy(list->box());
  const int inner_h = list->h() - Fl::box_dh(list->box());
  list->input()->resize(list->x() + dx, list->y() + dy,
                        list->w() - Fl::box_dw(list->box()) - button, inner_h);
  list->menubutton()->resize(list->x() + list->w() - button - dx, list->y() + dy, button, inner_h);
}

// FLTK reads '&' in a label as a shortcut mark and '@' as a symbol: a device
// name is shown as it is.
std::string literal_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
}

Fl_Align label_align(TextAlign align, bool centered_vertically) {
  Fl_Align a = FL_ALIGN_INSIDE;
  if (align == TextAlign::left) a |= FL_ALIGN_LEFT;
  if (align == TextAlign::right) a |= FL_ALIGN_RIGHT;
  if (!centered_vertically) a |= FL_ALIGN_TOP;
  return a;
}

}  // namespace

SetupDialog::SetupDialog(const DialogTemplate& dialog, const IconRgba& icon,
                         SetupDialogHandler handler, void* user, MessageBoxFn message_box,
                         double scale)
    : handler_(handler),
      user_(user),
      message_box_(message_box),
      scale_(std::clamp(scale, min_desktop_scale, max_desktop_scale)),
      icon_pixels_(icon) {
  font_ = load_dialog_font(dialog.typeface.empty() ? "Arial" : dialog.typeface,
                           dialog.point_size != 0 ? dialog.point_size : 8);
  units_ = measure_dialog_units(font_);
  plan_ = scale_plan(plan_dialog(dialog, units_, icon_pixels_.width, icon_pixels_.height), scale_);
  text_size_ = scale_pixels(font_.pixel_size, scale_);
  icon_image_ = std::make_unique<Fl_RGB_Image>(icon_pixels_.rgba.data(), icon_pixels_.width,
                                               icon_pixels_.height, 4);
  // Each icon pixel a block: the picture stays as sharp as at its own size.
  shown_icon_.reset(icon_image_->copy(scale_pixels(icon_pixels_.width, scale_),
                                      scale_pixels(icon_pixels_.height, scale_)));
  build(plan_);
  send(DialogMessage::init_dialog, 0);
}

SetupDialog::~SetupDialog() = default;

void SetupDialog::build(const DialogPlan& plan) {
  window_ = std::make_unique<DialogWindow>(plan.width, plan.height);
  window_->copy_label(plan.caption.c_str());
  window_->xclass("morvane");
  window_->callback(on_close, this);
  commands_.reserve(plan.widgets.size());
  widgets_.reserve(plan.widgets.size());

  for (const WidgetPlan& p : plan.widgets) {
    commands_.push_back({this, p.id});
    void* command = &commands_.back();
    const PixelRect& r = p.rect;
    Fl_Widget* widget = nullptr;
    switch (p.kind) {
      case WidgetKind::push_button:
        widget = new Fl_Button(r.x, r.y, r.w, r.h);
        break;
      case WidgetKind::default_push_button:
        widget = new DefaultPushButton(r.x, r.y, r.w, r.h, scale_);
        break;
      case WidgetKind::radio_button: {
        auto* radio = new ClassicRadioButton(r.x, r.y, r.w, r.h, scale_);
        radio->type(FL_RADIO_BUTTON);  // unchecks its sibling radio buttons
        widget = radio;
        break;
      }
      case WidgetKind::check_box:
        widget = new Fl_Check_Button(r.x, r.y, r.w, r.h);
        break;
      case WidgetKind::combo_box: {
        devices_ = new Fl_Input_Choice(r.x, r.y, r.w, r.h);
        devices_->textfont(font_.face);
        devices_->textsize(text_size_);
        devices_->menubutton()->textfont(font_.face);
        devices_->menubutton()->textsize(text_size_);
        scale_drop_down_button(devices_, scale_);
        // Picking an entry shows its name as it is in the edit field.
        devices_->menubutton()->callback(on_device_picked, this);
        widget = devices_;
        break;
      }
      case WidgetKind::text_label: {
        auto* label = new Fl_Box(r.x, r.y, r.w, r.h);
        label->box(p.sunken ? FL_THIN_DOWN_BOX : FL_NO_BOX);
        label->align(label_align(p.align, p.centered_vertically));
        widget = label;
        break;
      }
      case WidgetKind::icon: {
        auto* box = new Fl_Box(r.x, r.y, r.w, r.h);
        box->image(shown_icon_.get());
        widget = box;
        break;
      }
      case WidgetKind::unsupported:
        break;
    }
    if (widget != nullptr) {
      if (p.kind != WidgetKind::icon && p.kind != WidgetKind::combo_box) {
        widget->copy_label(p.text.c_str());
      }
      widget->labelfont(font_.face);
      widget->labelsize(text_size_);
      if (p.kind != WidgetKind::text_label && p.kind != WidgetKind::icon) {
        widget->callback(on_control, command);
      }
    }
    widgets_.push_back(widget);
  }
  window_->end();
  window_->resizable(nullptr);  // a dialog frame keeps its size
}

Fl_Widget* SetupDialog::control_by_id(int32_t id) const {
  for (size_t i = 0; i < plan_.widgets.size(); ++i) {
    if (plan_.widgets[i].id == id && widgets_[i] != nullptr) return widgets_[i];
  }
  return nullptr;
}

void SetupDialog::show() {
  const ScreenPoint at = centre_on_desktop(Fl::w(), Fl::h(), window_->w(), window_->h());
  window_->position(at.x, at.y);
  window_->icon(icon_image_.get());
  window_->show();
}

int SetupDialog::run_message_loop() {
  while (!quit_posted_) {
    if (!window_->shown()) {
      // Hidden behind the handler's back: count it as closed.
      send(DialogMessage::close, 0);
      break;
    }
    Fl::wait();
  }
  Fl::flush();  // the hidden dialog leaves the screen before the show opens
  return quit_code_;
}

bool SetupDialog::send(DialogMessage message, int32_t control_id) {
  return handler_(*this, message, control_id, user_);
}

void SetupDialog::on_control(Fl_Widget*, void* data) {
  const Command* command = static_cast<const Command*>(data);
  SetupDialog* dialog = command->dialog;
  if (dialog->taking_waiting_input_) {
    // The handler is still busy with a command: no second one starts inside it.
    if (command->id == control_cancel) dialog->cancel_waited_ = true;
    return;
  }
  dialog->send(DialogMessage::command, command->id);
}

void SetupDialog::on_close(Fl_Widget*, void* data) {
  // Esc is no dialog key; only the close box and the window menu close it.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  auto* dialog = static_cast<SetupDialog*>(data);
  if (dialog->taking_waiting_input_) {
    dialog->cancel_waited_ = true;
    return;
  }
  dialog->send(DialogMessage::close, 0);
}

void SetupDialog::on_device_picked(Fl_Widget*, void* data) {
  auto* dialog = static_cast<SetupDialog*>(data);
  const int index = dialog->devices_->menubutton()->value();
  if (index < 0 || index >= static_cast<int>(dialog->device_names_.size())) return;
  dialog->select_device(index);
  dialog->send(DialogMessage::command, control_sound_device);
}

void SetupDialog::focus_dialog() { Fl::focus(window_.get()); }

void SetupDialog::add_device(const char* name) {
  if (devices_ == nullptr) return;
  device_names_.emplace_back(name);
  // add() reads '/' and '\' in its text; replace() takes the label as it is.
  Fl_Menu_Button* menu = devices_->menubutton();
  const int index = menu->add("device");
  menu->replace(index, literal_label(device_names_.back()).c_str());
}

void SetupDialog::select_device(int index) {
  if (devices_ == nullptr) return;
  if (index < 0 || index >= static_cast<int>(device_names_.size())) {
    picked_device_ = -1;
    devices_->value("");
    return;
  }
  picked_device_ = index;
  devices_->menubutton()->value(index);
  devices_->value(device_names_[static_cast<size_t>(index)].c_str());
  devices_->input()->position(0);  // show the name from its start
}

int SetupDialog::selected_device() const {
  if (devices_ == nullptr) return -1;
  const char* text = devices_->value();
  return combo_selection(device_names_, text != nullptr ? text : "", picked_device_);
}

void SetupDialog::set_checked(int32_t id, bool checked) {
  if (auto* button = dynamic_cast<Fl_Button*>(control_by_id(id))) button->value(checked ? 1 : 0);
}

bool SetupDialog::is_checked(int32_t id) const {
  const auto* button = dynamic_cast<const Fl_Button*>(control_by_id(id));
  return button != nullptr && button->value() != 0;
}

void SetupDialog::show_message(const char* text, const char* caption) {
  if (message_box_ != nullptr) {
    message_box_(text, caption);
  } else {
    platform_message_box(text, caption, this);
  }
}

void SetupDialog::end_dialog() {
  window_->hide();
  Fl::flush();
}

bool SetupDialog::cancel_pressed_meanwhile() {
  // The clicks of that time wait in the display's queue: FLTK hands them to
  // the controls, whose callbacks only note a Cancel. A click is a press and
  // a release, which may need more than one pass.
  taking_waiting_input_ = true;
  cancel_waited_ = false;
  for (int pass = 0; pass < 4 && Fl::ready(); ++pass) Fl::check();
  taking_waiting_input_ = false;
  return cancel_waited_;
}

void SetupDialog::post_quit(int code) {
  quit_posted_ = true;
  quit_code_ = code;
}

std::optional<IconRgba> load_icon_group(int group_id) {
  const AssetBytes group = find_asset(group_id, AssetKind::icon_group);
  const auto entries = read_icon_group(group.data, group.size);
  if (!entries || entries->empty()) return std::nullopt;
  const AssetBytes image = find_asset(entries->front().image_id, AssetKind::icon_image);
  return decode_icon_image(image.data, image.size);
}

std::unique_ptr<SetupDialog> create_setup_dialog(const SetupDialogDesc& desc) {
  const AssetBytes bytes = find_asset(desc.template_asset, AssetKind::dialog);
  const auto dialog = read_dialog_template(bytes.data, bytes.size);
  const auto icon = load_icon_group(desc.icon_asset);
  if (!dialog || !icon) return nullptr;
  return std::make_unique<SetupDialog>(*dialog, *icon, desc.handler, desc.user, nullptr,
                                       desktop_scale());
}

std::unique_ptr<SetupDialog> show_setup_dialog(const SetupDialogDesc& desc) {
  auto dialog = create_setup_dialog(desc);
  if (dialog) dialog->show();
  return dialog;
}

namespace {

// The toolkit's fatal errors (no X display above all) end the program with one
// line that says what is wrong and a failure code.
void toolkit_fatal(const char* format, ...) {
  char line[512];
  if (std::strncmp(format, "Can't open display", 18) == 0) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      platform_fatal("cannot open the display: DISPLAY is not set");
    }
    std::snprintf(line, sizeof line, "cannot open the display \"%s\"", display);
  } else {
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
  }
  platform_fatal(line);
}

}  // namespace

int platform_run_setup_dialog(const SetupDialogDesc& desc) {
  Fl::fatal = toolkit_fatal;
  // While the viewer reads the dialog, the GL driver loads for the show.
  platform_preload_display();
  auto dialog = show_setup_dialog(desc);
  if (!dialog) platform_fatal("the setup dialog's resources do not read back");
  return dialog->run_message_loop();
}
