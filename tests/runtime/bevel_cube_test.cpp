#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "tests/runtime/render_test_support.h"

namespace {

constexpr int size = 200;
constexpr double half_view = 1.25;  // orthographic window: -1.25..1.25

struct View {
  const char* name;
  float angle;
  float axis[3];
};

// Axis views look straight at a face; the others at an edge, a corner or in between.
const View views[] = {
    {"front", 0, {0, 1, 0}},
    {"back", 180, {0, 1, 0}},
    {"right", 90, {0, 1, 0}},
    {"left", -90, {0, 1, 0}},
    {"top", 90, {1, 0, 0}},
    {"bottom", -90, {1, 0, 0}},
    {"edge", 45, {0, 1, 0}},
    {"corner", 54.7356f, {1, -1, 0}},
    {"far corner", 125.264f, {1, -1, 0}},
    {"odd", 33, {0.3f, 0.8f, -0.5f}},
};

// Saves the GL state and sets up a cleared orthographic view along -z; the
// projection is restored by reshape_view afterwards.
void begin_orthographic_view() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-half_view, half_view, -half_view, half_view, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the cube list alone, white, orthographically, seen along -z after `view`.
void draw_cube(const View& view, GLenum cull, bool lit) {
  begin_orthographic_view();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  if (cull == GL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(cull);
  }
  if (lit) {
    // One white light from the eye and nothing else: a face is lit only when its
    // normal points out of the cube, towards the viewer.
    const GLfloat black[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, eye[] = {0, 0, 1, 0};
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightfv(GL_LIGHT0, GL_POSITION, eye);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  } else {
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
  }
  glRotatef(view.angle, view.axis[0], view.axis[1], view.axis[2]);
  glCallList(bevel_cube_list);
  glFinish();
  glPopAttrib();
  reshape_view(size, size);
}

int to_pixel(double world) {
  return static_cast<int>((world + half_view) / (2 * half_view) * size);
}

class BevelCube : public ::testing::Test {
 protected:
  void SetUp() override { open_offscreen(size, size); }
};

TEST_F(BevelCube, SpansMinusOneToOneWithItsCornersCutOff) {
  draw_cube(views[0], GL_BACK, false);
  int min_x = size, max_x = -1, min_y = size, max_y = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (offscreen_pixel(x, y)[0] == 0) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  EXPECT_NEAR(min_x, to_pixel(-1.0), 1);
  EXPECT_NEAR(max_x, to_pixel(1.0) - 1, 1);
  EXPECT_NEAR(min_y, to_pixel(-1.0), 1);
  EXPECT_NEAR(max_y, to_pixel(1.0) - 1, 1);
  // The corner triangle through (1, .8, .8), (.8, 1, .8), (.8, .8, 1) cuts (1, 1, 1) off.
  EXPECT_EQ(offscreen_pixel(to_pixel(0.97), to_pixel(0.97))[0], 0);
  EXPECT_EQ(offscreen_pixel(to_pixel(-0.97), to_pixel(-0.97))[0], 0);
  EXPECT_EQ(offscreen_pixel(to_pixel(0.84), to_pixel(0.84))[0], 255);
  EXPECT_EQ(offscreen_pixel(to_pixel(0.95), to_pixel(0.0))[0], 255);
  // Silhouette area: the 2 x 2 square less four corner triangles of 0.02 each.
  const double area = count_lit_pixels() * (2 * half_view / size) * (2 * half_view / size);
  EXPECT_NEAR(area, 3.92, 0.04);
}

TEST_F(BevelCube, FrontFacesAloneCoverTheSilhouetteFromEveryDirection) {
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    draw_cube(v, GL_NONE, false);
    const int silhouette = count_lit_pixels();
    draw_cube(v, GL_BACK, false);
    const int front = count_lit_pixels();
    draw_cube(v, GL_FRONT, false);
    const int back = count_lit_pixels();
    // A polygon wound the wrong way would be culled on the near side and leave a hole.
    EXPECT_GT(silhouette, size * size / 4);
    EXPECT_NEAR(front, silhouette, silhouette / 200);
    EXPECT_NEAR(back, silhouette, silhouette / 200);
  }
}

TEST_F(BevelCube, NormalsPointOutOfTheCube) {
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    draw_cube(v, GL_BACK, true);
    // Every visible pixel faces the light at the eye, so none may come out dark.
    int dark = 0, covered = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = offscreen_pixel(x, y);
        if (p[3] == 0 && p[0] == 0) continue;
        ++covered;
        dark += p[0] < 8;
      }
    }
    EXPECT_GT(covered, size * size / 4);
    EXPECT_LE(dark, covered / 100);
  }
  // Straight at a face: the face is lit fully, the bevels at 45 degrees by cos 45.
  draw_cube(views[0], GL_BACK, true);
  EXPECT_NEAR(offscreen_pixel(size / 2, size / 2)[0], 255, 1);
  EXPECT_NEAR(offscreen_pixel(to_pixel(0.9), size / 2)[0], 255 * 0.7071, 3);
  // Straight at a corner: the corner triangle's normal (1, 1, 1) is renormalised.
  draw_cube(views[7], GL_BACK, true);
  EXPECT_NEAR(offscreen_pixel(size / 2, size / 2)[0], 255, 2);
}

TEST_F(BevelCube, TakesTheCallersColourAndTransformation) {
  begin_orthographic_view();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor3f(0.0f, 1.0f, 0.0f);
  glTranslatef(0.5f, 0, 0);
  glScalef(0.25f, 0.25f, 0.25f);
  glCallList(bevel_cube_list);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glFinish();
  glPopAttrib();
  reshape_view(size, size);
  // Green, a quarter of the size, moved right: the list sets none of its own.
  const uint8_t* centre = offscreen_pixel(to_pixel(0.5), to_pixel(0.0));
  EXPECT_EQ(centre[0], 0);
  EXPECT_EQ(centre[1], 255);
  EXPECT_EQ(offscreen_pixel(to_pixel(0.0), to_pixel(0.0))[1], 0);
  EXPECT_EQ(offscreen_pixel(to_pixel(0.5), to_pixel(0.3))[1], 0);
  EXPECT_FLOAT_EQ(colour[1], 1.0f);
  EXPECT_FLOAT_EQ(colour[0], 0.0f);
}

}  // namespace
