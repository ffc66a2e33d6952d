// The program's message boxes: FLTK's, with a caption, a text and one OK
// button, modal over every window of the program.
#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "assets/dialog_layout.h"
#include "platform/fltk/desktop_scale.h"
#include "platform/platform.h"

void platform_message_box(const char* text, const char* caption, SetupDialogWindow* owner) {
  // FLTK's boxes are modal over all of the program's windows, so an owned box
  // already stays in front of the dialog; FLTK places it under the pointer,
  // over the button that caused it.
  fl_open_display();
  // Its text as large as the desktop draws text.
  fl_message_font(FL_HELVETICA, scale_pixels(FL_NORMAL_SIZE, desktop_scale()));
  fl_close = "OK";  // the one button's label
  fl_message_title(caption);
  fl_message("%s", text);
}
