#include "platform/fltk/dialog_font.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>

namespace {

// The font slot the dialog's face is registered in.
constexpr Fl_Font dialog_face_slot = FL_FREE_FONT;

std::string system_family(const std::string& typeface) {
  if (typeface == "Arial") return "Liberation Sans";
  return typeface;
}

}  // namespace

DialogFont load_dialog_font(const std::string& typeface, int point_size) {
  fl_open_display();
  // FLTK's Xft names start with a style letter; a blank means regular. The
  // string must outlive the font slot.
  static std::string registered;
  const std::string wanted = " " + system_family(typeface);
  if (registered != wanted) {
    registered = wanted;
    Fl::set_font(dialog_face_slot, registered.c_str());
  }
  return {dialog_face_slot, font_pixel_size(point_size)};
}

DialogUnits measure_dialog_units(const DialogFont& font) {
  fl_open_display();
  fl_font(font.face, font.pixel_size);
  const int alphabet = static_cast<int>(std::lround(fl_width(dialog_unit_alphabet)));
  return {average_char_width(alphabet), fl_height()};
}
