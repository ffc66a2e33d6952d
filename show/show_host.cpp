/*
 * Carries one show through a display: show_host_start stores the DisplayDesc and the platform's
 * calls in file-level state that every later entry point reads, so it must run first. A frame
 * ticks, draws through the letterbox and presents; a failed start is unwound here, while a quit
 * goes through leave_show with the same three steps.
 */
#include "show/show_host.h"

#include "show/ways_out.h"

namespace {

const DisplayDesc* shown = nullptr;  // the running show's, from show_host_start on
HostSystemCalls system_calls{};
bool unwinding_start = false;  // a failed start is being unwound

void call(void (*step)()) {
  if (step != nullptr) step();
}

void stop_sound() { shown->stop(); }
void restore_display() { call(system_calls.restore_display); }
void release() {
  shown->release();
  call(system_calls.close_display);
}

}  // namespace

bool show_host_start(const DisplayDesc& desc, const HostSystemCalls& system) {
  shown = &desc;
  system_calls = system;
  desc.prepare();
  if (desc.start()) return true;
  // Set so that a close request raised while the display is restored finds show_host_leaving true.
  unwinding_start = true;
  restore_display();
  letterbox_close();
  release();
  unwinding_start = false;
  shown = nullptr;
  return false;
}

void show_host_resize(int32_t width, int32_t height) {
  letterbox_fit(system_calls.framebuffer_calls, shown->fullscreen, shown->width, shown->height,
                width, height, shown->reshape);
}

void show_host_frame(uint32_t now_ms) {
  shown->tick(now_ms);
  letterbox_draw_frame(shown->draw);
  call(system_calls.present);
}

void show_host_key(unsigned char key) {
  if (!show_host_leaving() && shown->is_quit_key(key)) show_host_quit(0);
}

void show_host_quit(int exit_code) {
  static const QuitSteps steps{stop_sound, restore_display, release};
  leave_show(steps, exit_code, system_calls.quit_grace_ms);
}

bool show_host_leaving() { return unwinding_start || leaving_show(); }
