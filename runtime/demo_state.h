#pragma once
// The one global object of the run, the clock every scene reads, and the
// operations that move the show along. Everything that draws lives in the core
// library and runs in any current OpenGL context; the window, the idle loop and
// the quit path live in the program's GLUT shell (runtime/display_loop.cpp).
#include <atomic>
#include <cstdint>

struct SoundSong;    // a module song of the sound library (never loaded: the music is a stream)
struct SoundStream;  // a stream of the sound library

struct DemoState {
  DemoState();

  bool run_requested;               // the viewer confirmed the setup dialog
  const unsigned char* music_data;  // the music asset's bytes, in place in the program image
  uint32_t music_size;
  SoundSong* music_song;
  SoundStream* music_stream;
  int32_t screen_width;
  int32_t screen_height;
  bool fullscreen;
  uint32_t start_time_ms;           // millisecond timer at the clock start
  std::atomic<uint8_t> sync_byte;   // stored by the sound library's sync callback thread
  uint32_t elapsed_ms;              // milliseconds since the clock start (wraps modulo 2^32)
  double time_angle;                // elapsed_ms * pi / 2000: one turn every 4 s
  int32_t current_scene;            // scene now shown, -1 before the first frame
  bool scene_changed;               // raised by switch_scene, consumed by the scene's draw

  // Opens the display, prepares the scenes, starts the music and runs the main
  // loop. Returns only when the music failed to start. Defined by the program.
  void demo_run();
  void switch_scene(int32_t scene);
};

extern DemoState demo;

// --- clock -----------------------------------------------------------------
// The platform's millisecond timer: a monotonic clock that wraps as uint32.
uint32_t clock_now_ms();
// Sets elapsed_ms from a timer reading and recomputes time_angle from it.
void update_clock(uint32_t timer_ms);
// Sets elapsed_ms directly (offscreen rendering, capture) and recomputes time_angle.
void set_elapsed_ms(uint32_t elapsed_ms);

// --- frame -----------------------------------------------------------------
// One frame without the buffer swap: clear, look the clock up in the timeline,
// switch scene when the row names another one, draw it with its fade, flush.
void render_frame();
// Viewport and projection for a window of this size (height 0 counts as 1).
void reshape_view(int32_t width, int32_t height);
// Esc, 'Q' and 'q' end the show; every other key is ignored.
bool is_quit_key(unsigned char key);
