#include "app/message_box.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

void show_message_box(const char* text, const char* caption) {
  fl_open_display();
  fl_close = "OK";  // the one button's label
  // FLTK places the box under the pointer: over the button that caused it.
  fl_message_title(caption);
  fl_message("%s", text);
}
