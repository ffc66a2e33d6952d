/*
 * Asks the window manager for full screen: it polls until the window is viewable or the wait runs
 * out, then sends the _NET_WM_STATE add request to the root window.
 */
#include "platform/glut/full_screen_state.h"

#include <ctime>

namespace {

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

void sleep_ms(long ms) {
  const timespec pause{0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

void request_full_screen_state(Display* display, Window window, int wait_ms) {
  // Polled rather than waited for as an event: the toolkit reads this window's
  // events itself and must see its map notification too.
  constexpr int step_ms = 10;
  // The poll runs every 10 ms, so the default 2000 ms allows about 200 checks; a wait_ms of 0 or
  // less sends at once.
  for (int waited = 0; waited < wait_ms && !viewable(display, window); waited += step_ms) {
    sleep_ms(step_ms);
  }
  constexpr long state_add = 1;
  constexpr long source_application = 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  // The fields are the action (add), the first state atom, a second atom (0, none) and the source
  // indication (1, a normal application).
  event.xclient.data.l[0] = state_add;
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = source_application;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // The request is flushed so that it leaves now, since no reply is waited for.
  XFlush(display);
}
