#pragma once
// The dialog template's font on this system, and the dialog units it gives.
// FLTK draws with Xft, so sizes are in pixels.
#include <string>

#include <FL/Enumerations.H>

#include "assets/dialog_layout.h"

struct DialogFont {
  Fl_Font face = FL_HELVETICA;
  int pixel_size = 0;
};

// Registers the template's typeface with FLTK and gives it with its pixel
// size. "Arial" is drawn with Liberation Sans, which has Arial's metrics.
// Opens the display.
DialogFont load_dialog_font(const std::string& typeface, int point_size);

// Measures the font's average character width and character height.
DialogUnits measure_dialog_units(const DialogFont& font);
