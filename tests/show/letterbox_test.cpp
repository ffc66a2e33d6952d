#include "show/letterbox.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/framebuffer_calls.h"
#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "show/frame.h"

namespace {

void* osmesa_lookup(const char* name) {
  return reinterpret_cast<void*>(OSMesaGetProcAddress(name));
}
void* no_lookup(const char*) { return nullptr; }

// The offscreen context's framebuffer entry points (its context current).
const FramebufferCalls& osmesa_calls() {
  static FramebufferCalls calls{};
  static const bool found = load_framebuffer_calls(osmesa_lookup, calls);
  EXPECT_TRUE(found) << "the offscreen context has no framebuffer objects";
  return calls;
}

struct RectCase {
  int32_t frame_w, frame_h, screen_w, screen_h;
  LetterboxRect expected;
};

// Wide desktops get bars at the sides, narrow ones above and below; a screen of
// the frame's own shape is filled; odd leftovers put the extra pixel after the picture.
const RectCase rect_cases[] = {
    {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
    {1024, 768, 3840, 2160, {480, 0, 2880, 2160}},
    {800, 600, 2560, 1440, {320, 0, 1920, 1440}},
    {1024, 768, 1366, 768, {171, 0, 1024, 768}},
    {640, 480, 1280, 1024, {0, 32, 1280, 960}},
    {800, 600, 1600, 1200, {0, 0, 1600, 1200}},
    {640, 480, 640, 480, {0, 0, 640, 480}},
    {640, 480, 641, 480, {0, 0, 640, 480}},
    {640, 480, 1921, 1080, {240, 0, 1440, 1080}},
    {640, 480, 1, 1, {0, 0, 1, 1}},
    {640, 480, 0, -5, {0, 0, 1, 1}},
};

TEST(LetterboxRect, KeepsTheFramesShapeCentredOnTheScreen) {
  for (const RectCase& c : rect_cases) {
    const LetterboxRect r = letterbox_rect(c.frame_w, c.frame_h, c.screen_w, c.screen_h);
    SCOPED_TRACE(testing::Message()
                 << c.frame_w << "x" << c.frame_h << " on " << c.screen_w << "x" << c.screen_h);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

constexpr int frame_w = 320;
constexpr int frame_h = 240;

// Moments whose pictures depend on the clock alone (no per-frame state, no
// random draws at activation): holds, a fade-out and a fade-in of five scenes.
const uint32_t clock_only_moments[] = {6000, 13900, 20000, 30000, 49750, 55000, 112000};

// Renders the moments in order after activating the first one afresh, and
// returns each frame's pixels as the window (or OSMesa's buffer) holds them.
std::vector<std::vector<uint8_t>> render_moments(bool through_letterbox) {
  std::vector<std::vector<uint8_t>> frames;
  demo.current_scene = -1;
  restart_steps_at(clock_only_moments[0]);  // the switch (and scene 5's own clock) at the first
  offscreen_render_at(clock_only_moments[0]);
  for (uint32_t ms : clock_only_moments) {
    if (through_letterbox) letterbox_begin_frame();
    offscreen_render_at(ms);
    if (through_letterbox) letterbox_end_frame();
    glFinish();
    const uint8_t* p = offscreen_pixels();
    frames.emplace_back(p, p + static_cast<size_t>(offscreen_width()) * offscreen_height() * 4);
  }
  return frames;
}

class LetterboxFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen_open(frame_w, frame_h)) << "no offscreen OpenGL context";
  }
  void TearDown() override {
    letterbox_close();
    offscreen_resize(frame_w, frame_h);
  }
};

TEST_F(LetterboxFrame, TheOffscreenContextOffersFramebuffersAndTheBlit) {
  FramebufferCalls calls{};
  EXPECT_TRUE(load_framebuffer_calls(osmesa_lookup, calls));
  EXPECT_NE(calls.blit_framebuffer, nullptr);
  EXPECT_FALSE(load_framebuffer_calls(no_lookup, calls));
  EXPECT_FALSE(load_framebuffer_calls(nullptr, calls));
}

TEST_F(LetterboxFrame, WithoutTheEntryPointsNothingIsMadeAndTheWindowKeepsItsSize) {
  ASSERT_TRUE(offscreen_resize(frame_w * 2, frame_h));
  // A full screen that kept another size, on a context without them.
  letterbox_fit(nullptr, true, frame_w, frame_h, frame_w * 2, frame_h, reshape_view);
  EXPECT_FALSE(letterbox_active());
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], frame_w * 2);
  EXPECT_EQ(viewport[3], frame_h);
  // Begin and end do nothing then: the frame lands in the window as before.
  letterbox_begin_frame();
  offscreen_render_at(30000);
  letterbox_end_frame();
  glFinish();
  // Scene 7's tunnel and wall reach both halves of a window twice as wide.
  int lit_left = 0, lit_right = 0;
  for (int y = 0; y < frame_h; ++y) {
    for (int x = 0; x < frame_w * 2; ++x) {
      const uint8_t* p = offscreen_pixel(x, y);
      (x < frame_w ? lit_left : lit_right) += p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
  }
  EXPECT_GT(lit_left, frame_w * frame_h / 10);
  EXPECT_GT(lit_right, frame_w * frame_h / 10);
}

// Through the framebuffer at the window's own size the blit is a plain copy,
// and the picture is the one the window gets when drawn directly. Not to the
// last bit: Mesa draws window buffers upside down internally and interpolates
// colours and texture coordinates from the other edge, so a few pixels come
// out one or two levels apart. Everything else (place, orientation, depth,
// fade, clear colour) must match: nearly every byte equal, none far off.
TEST_F(LetterboxFrame, AtTheWindowsSizeEveryFrameIsTheDirectFrame) {
  const auto direct = render_moments(false);
  ASSERT_TRUE(letterbox_open(osmesa_calls(), frame_w, frame_h));
  letterbox_set_screen(frame_w, frame_h);
  const auto boxed = render_moments(true);
  ASSERT_EQ(direct.size(), boxed.size());
  for (size_t i = 0; i < direct.size(); ++i) {
    SCOPED_TRACE(testing::Message() << clock_only_moments[i] << " ms");
    size_t lit = 0, differing = 0, far_off = 0;
    for (size_t b = 0; b < direct[i].size(); ++b) {
      if (b % 4 == 3) continue;  // alpha is not part of the picture on the screen
      lit += direct[i][b] > 8;
      const int difference = std::abs(direct[i][b] - boxed[i][b]);
      differing += difference > 0;
      far_off += difference > 3;
    }
    EXPECT_GT(lit, direct[i].size() / 20) << "the moment shows a picture";
    EXPECT_EQ(far_off, 0u);
    EXPECT_LT(differing, direct[i].size() / 100);
  }
}

struct ScreenCase {
  int screen_w, screen_h;
  LetterboxRect rect;  // the picture's place at a scale of exactly 2
};

const ScreenCase scaled_screens[] = {
    {frame_w * 2 + 200, frame_h * 2, {100, 0, frame_w * 2, frame_h * 2}},  // bars at the sides
    {frame_w * 2, frame_h * 2 + 90, {0, 45, frame_w * 2, frame_h * 2}},    // bars above and below
};

// Scaled by 2: every screen pixel of the picture lies within the colours of the
// frame pixels around its source point; everything outside it is black, even
// where the window held white before.
TEST_F(LetterboxFrame, ScaledTheFrameFillsItsRectangleAndTheBarsAreBlack) {
  const auto direct = render_moments(false);
  for (const ScreenCase& s : scaled_screens) {
    SCOPED_TRACE(testing::Message() << s.screen_w << "x" << s.screen_h);
    ASSERT_TRUE(offscreen_resize(s.screen_w, s.screen_h));
    ASSERT_TRUE(letterbox_open(osmesa_calls(), frame_w, frame_h));
    letterbox_set_screen(s.screen_w, s.screen_h);
    const LetterboxRect r = letterbox_screen_rect();
    ASSERT_EQ(r.x, s.rect.x);
    ASSERT_EQ(r.y, s.rect.y);
    ASSERT_EQ(r.width, s.rect.width);
    ASSERT_EQ(r.height, s.rect.height);

    GLfloat clear_before[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_before);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear_before[0], clear_before[1], clear_before[2], clear_before[3]);
    const auto boxed = render_moments(true);

    for (size_t i = 0; i < boxed.size(); ++i) {
      SCOPED_TRACE(testing::Message() << clock_only_moments[i] << " ms");
      const std::vector<uint8_t>& src = direct[i];
      const std::vector<uint8_t>& dst = boxed[i];
      int bar_pixels = 0, dark_bar_pixels = 0, outside_range = 0;
      for (int y = 0; y < s.screen_h; ++y) {
        for (int x = 0; x < s.screen_w; ++x) {
          const uint8_t* p = &dst[(static_cast<size_t>(y) * s.screen_w + x) * 4];
          const int fx = x - r.x, fy = y - r.y;
          if (fx < 0 || fy < 0 || fx >= r.width || fy >= r.height) {
            ++bar_pixels;
            dark_bar_pixels += p[0] == 0 && p[1] == 0 && p[2] == 0;
            continue;
          }
          const int sx = fx / 2, sy = fy / 2;
          for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (int ny = std::max(0, sy - 1); ny <= std::min(frame_h - 1, sy + 1); ++ny) {
              for (int nx = std::max(0, sx - 1); nx <= std::min(frame_w - 1, sx + 1); ++nx) {
                const int v = src[(static_cast<size_t>(ny) * frame_w + nx) * 4 + c];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
              }
            }
            outside_range += p[c] + 1 < lo || p[c] > hi + 1;
          }
        }
      }
      EXPECT_GT(bar_pixels, 0);
      EXPECT_EQ(dark_bar_pixels, bar_pixels);
      EXPECT_EQ(outside_range, 0);
    }
    letterbox_close();
  }
}

TEST_F(LetterboxFrame, LeavesTheScenesStateAndTheWindowBoundAfterEachFrame) {
  ASSERT_TRUE(offscreen_resize(800, 500));
  ASSERT_TRUE(letterbox_open(osmesa_calls(), frame_w, frame_h));
  letterbox_set_screen(800, 500);
  letterbox_begin_frame();
  offscreen_render_at(20000);  // fractal morph: clear colour (0.5, 0.5, 0.7, 0.5)
  letterbox_end_frame();
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.5f);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  EXPECT_FLOAT_EQ(clear[2], 0.7f);
  EXPECT_FLOAT_EQ(clear[3], 0.5f);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], frame_w) << "the scenes keep the frame's viewport";
  EXPECT_EQ(viewport[3], frame_h);
  GLint draw_binding = -1;
  glGetIntegerv(0x8CA6, &draw_binding);  // the draw framebuffer binding
  EXPECT_EQ(draw_binding, 0) << "the swap shows the window's buffer";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Closed, drawing goes to the whole window again at its own size.
  letterbox_close();
  EXPECT_FALSE(letterbox_active());
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 500);
}

}  // namespace
