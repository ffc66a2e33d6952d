#pragma once
// The program's message boxes: FLTK's, with a caption, a text and one OK
// button, modal over every window of the program. Returns once closed.
void show_message_box(const char* text, const char* caption);
