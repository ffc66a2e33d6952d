#pragma once
// The platform: everything of the program that touches a window system, a GL
// context, a dialog toolkit or a message box, behind one narrow set of calls.
// The layers below (assets, sound, runtime, scenes, show) never see a window;
// app/ reaches the screen, the keyboard and the clock only through this file.
//
// A platform is one folder beside this header that defines every function
// declared here, and nothing else is asked of it:
//   platform/glut/ + platform/fltk/   X11: GLUT display, FLTK dialog and boxes
//   platform/win32/                   Windows: the dialog manager, WGL
//   platform/web/                     the page: HTML dialog and boxes, a WebGL
//                                     canvas under fixed_gl/, music on Web Audio
//                                     (a page's own music layer); the quit path
//                                     ends this run of the program and the page
//                                     starts the next, so the dialog is back
// The offscreen host (platform/offscreen/) draws the show with no window for
// the tests, the benchmarks and the capture; it has its own small header.
//
// Threads: every function here is called on the main thread only, and every
// callback it is handed is called back on that same thread.
//
// The program uses it in this order:
//
//   if (version is wrong) { platform_message_box(text, "wrong fmod dll!", nullptr); return; }
//   SetupDialogDesc dialog{asset_setup_dialog, asset_icon_group, handler, &run};
//   platform_run_setup_dialog(dialog);             // until OK, Cancel or close
//   if (run.choice.run_requested) platform_run_display(display);   // returns only on a failed start
#include <cstdint>

#include "show/show_host.h"  // DisplayDesc: what the show does inside the display

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

// A monotonic millisecond clock that wraps modulo 2^32, as the 32-bit
// multimedia timer does (differences of two readings are right across the
// wrap). Its origin is arbitrary; only differences mean anything. Never goes
// backwards when the wall clock is set.
uint32_t platform_clock_ms();

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

// Keeps memory the process frees for its own reuse instead of handing it back
// to the system at once. A software GL driver (Mesa's llvmpipe) frees and
// allocates megabytes of working memory every frame (its binned scenes and
// vertex buffers); handed back, it returns as fresh zeroed pages on the next
// frame, and a scene of many cubes then spends a third of its main thread in
// page faults. Changes no pixel; the largest frame's working memory stays
// resident. Called before the GL context is made (the display and the
// offscreen host do); a second call does nothing more. A platform whose
// allocator keeps freed memory anyway does nothing.
void platform_keep_freed_memory();

// ---------------------------------------------------------------------------
// Fatal errors
// ---------------------------------------------------------------------------

// For what the program cannot go on without (no display, no GL visual): says
// "morvane: <what>" in one line where a user sees it (stderr; a message box
// where a program has no console) and ends the process with exit code 1.
[[noreturn]] void platform_fatal(const char* what);

// ---------------------------------------------------------------------------
// The setup dialog
// ---------------------------------------------------------------------------

// Control ids of the setup dialog's template (asset 102).
enum SetupControl : int32_t {
  control_ok = 1,  // the button "MORVANE"
  control_cancel = 2,
  control_fullscreen = 1002,
  control_res_640x480 = 1003,
  control_res_800x600 = 1004,
  control_res_1024x768 = 1005,
  control_sound_device = 1007,
};

enum class DialogMessage {
  init_dialog,  // the dialog was created and is not shown yet
  command,      // a control was used; its id comes with the message
  close,        // the title bar's close box or the window menu's Close
};

// The running dialog as the handler sees it. The platform implements it over
// its own controls; the handler's logic (app/) only ever talks to this.
class SetupDialogWindow {
 public:
  virtual ~SetupDialogWindow() = default;
  // Gives the keyboard focus to the dialog itself.
  virtual void focus_dialog() = 0;
  // The sound device list (combo box 1007): entry i is what the i-th call of
  // add_device appended. select_device(-1) selects nothing.
  virtual void add_device(const char* name) = 0;
  virtual void select_device(int index) = 0;
  virtual int selected_device() const = 0;  // -1 when nothing is selected
  // Radio buttons (1003..1005, which uncheck one another) and the check box
  // (1002), by control id.
  virtual void set_checked(int32_t id, bool checked) = 0;
  virtual bool is_checked(int32_t id) const = 0;
  // A message box owned by the dialog (platform_message_box with this window
  // as owner); returns once closed.
  virtual void show_message(const char* text, const char* caption) = 0;
  // Hides the dialog for good; it is never shown again.
  virtual void end_dialog() = 0;
  // Takes the input that waited while the handler was busy with a command
  // (a sound start that waits on a slow sound server): true when the viewer
  // pressed Cancel or the close box meanwhile; that press is not sent to the
  // handler again. Other button presses of that time are dropped. A window
  // system that delivers no input during a command returns false.
  virtual bool cancel_pressed_meanwhile() = 0;
  // Ends the message loop that runs the dialog: platform_run_setup_dialog
  // returns `code` once the handler has returned.
  virtual void post_quit(int code) = 0;
};

// The dialog's logic: called for the initialisation message during creation
// (before the dialog is shown), for every command of a button, and for the
// close request. Returns true when it handled the message. `user` is the
// desc's `user`, handed back unchanged.
using SetupDialogHandler = bool (*)(SetupDialogWindow& dialog, DialogMessage message,
                                    int32_t control_id, void* user);

struct SetupDialogDesc {
  // The asset ids (assets/asset_lookup.h) of the dialog template, in the
  // extended dialog template format (which a Windows dialog manager takes as
  // it is), and of the icon group shown in the dialog, its title bar and the
  // task switcher.
  int template_asset;
  int icon_asset;
  SetupDialogHandler handler;
  void* user;
};

// Builds the dialog from the template (every control at its place, the
// template's font, the icon), sends it init_dialog, centres it on the desktop
// ((desktop - dialog) / 2, truncated), shows it and runs the message loop until
// the handler calls post_quit. Keys have no dialog meaning (Tab, Enter and Esc
// do nothing at the dialog level); each control keeps its own keys. The close
// box sends DialogMessage::close. Returns the code handed to post_quit. Ends
// the process through platform_fatal when no display can be opened.
int platform_run_setup_dialog(const SetupDialogDesc& desc);

// Starts preparing the display (loading the GL driver, and on a software GL
// compiling the show's shaders ahead in a helper process) in the background
// and returns at once, so that the show opens quickly after the dialog; the
// setup dialog calls it as it opens. Opening the display ends what is left of
// the preparation. A second call does nothing; a platform with
// nothing to prepare does nothing.
void platform_preload_display();

// The program started as its own shader warm-up helper: a platform whose
// preload starts one (a software GL that compiles a shader per drawing state)
// starts this program again with an argument that only it passes. The entry
// point asks first and, when so, runs the helper and ends with its result:
//
//   if (platform_is_warm_up_run(argc, argv)) return platform_run_warm_up();
//
// The helper draws samples of the whole show into a context that is never
// shown, so that the GL's on-disk shader cache holds what the show will draw
// with; it plays no sound and shows no window. A platform without a helper
// answers false.
bool platform_is_warm_up_run(int argc, char** argv);
int platform_run_warm_up();

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

// A message box with a caption, a text and one button "OK"; modal; returns
// once the viewer closed it. `owner` nullptr: a box with no owner window (it
// may be shown before any window exists, e.g. the version check); otherwise
// the box belongs to that running dialog and stays in front of it.
void platform_message_box(const char* text, const char* caption, SetupDialogWindow* owner);

// ---------------------------------------------------------------------------
// The display
// ---------------------------------------------------------------------------

// Opens the display as DisplayDesc says, makes its GL context current and
// hands the show to the host (show/show_host.h), which sequences it: the
// platform starts it, then feeds it its events (size, keys, close box,
// termination requests) and a frame at every clock reading of its loop.
//
// Full screen: game mode at "WxH:32@60" where the display allows it, else a
// full-screen window of that size; the cursor is hidden. Where the display
// mode cannot really change (an X server inside a Wayland compositor), never a
// mode change: a window at the desktop's size in the window manager's
// full-screen state, the chosen size letterboxed into it. Window: W x H, the
// position left to the window system. Frames are tied to the display's
// refresh (swap interval 1) where the GL offers it.
//
// The quit path (a quit key, the window's close box, and a termination
// request to the process: SIGINT, SIGTERM, SIGHUP, or a console's close):
// stop; leave game mode and show the cursor again; release; end the process,
// with exit code 0 for a key or the close box and 128 + the signal's number
// for a termination request. A sound device that hangs in its close cannot
// keep the process alive: the display is restored and the process ends at
// most a short grace period later. Termination requests are taken before the
// display opens, so one that comes before the main loop runs also leaves by
// the quit path. The order, the grace period and the letterbox rule are the
// same on every platform (show/ways_out.h, show/letterbox.h).
//
// The display closing under the show (its server gone) ends the process
// after the music stopped, with "morvane: the display closed under the show"
// on stderr and exit code 1.
//
// Returns only when `start` failed, with the display restored.
void platform_run_display(const DisplayDesc& desc);
