// Primitive assembly: which diagonal splits a quad (the one Mesa uses, so
// colours interpolate as in Mesa's frames), winding for culling, and
// primitives longer than one batch.
#include <cmath>
#include <ostream>

#include "tests/fixed_gl/fixed_gl_test_support.h"

namespace {

struct DiagonalCase {
  const char* name;
  GLenum mode;
  // Four corners of the square (-1..1) in the order given, with a grey level each.
  float corners[4][2];
  float grey[4];
  // Pixel and the grey level it must show (0..255).
  int x, y, want;
};

void PrintTo(const DiagonalCase& c, std::ostream* out) { *out << c.name; }

class DiagonalTest : public FixedGlTest, public ::testing::WithParamInterface<DiagonalCase> {};

// Two opposite corners white, two black. On the diagonal that joins the white
// corners the pixel is white where the split runs along it, and mid grey
// where the split runs along the other diagonal.
TEST_P(DiagonalTest, SplitsAlongMesasDiagonal) {
  const DiagonalCase& c = GetParam();
  glBegin(c.mode);
  for (int i = 0; i < 4; ++i) {
    glColor3f(c.grey[i], c.grey[i], c.grey[i]);
    glVertex3f(c.corners[i][0], c.corners[i][1], 0.0f);
  }
  glEnd();
  read();
  EXPECT_NEAR(at(c.x, c.y).r, c.want, 6) << "at (" << c.x << ", " << c.y << ")";
}

// Vertices 0..3 at the square's corners, counter-clockwise from lower left.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagonalTest,
    ::testing::Values(
        // Quads: split 0-2. Corners 1 and 3 white: their diagonal is cut.
        DiagonalCase{"quad_cut_across_1_3", GL_QUADS, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
                     {0, 1, 0, 1}, 48, 16, 128},
        // Corners 0 and 2 white: the split runs along them.
        DiagonalCase{"quad_split_along_0_2", GL_QUADS, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
                     {1, 0, 1, 0}, 16, 16, 255},
        // Quad strip 0, 1, 2, 3 is the quad 0-1-3-2; split along 0-3.
        DiagonalCase{"quad_strip_split_along_0_3", GL_QUAD_STRIP, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
                     {1, 0, 0, 1}, 16, 16, 255},
        DiagonalCase{"quad_strip_cut_across_1_2", GL_QUAD_STRIP, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
                     {0, 1, 1, 0}, 16, 48, 128},
        // Polygons are fans round vertex 0, as quads.
        DiagonalCase{"polygon_split_along_0_2", GL_POLYGON, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
                     {1, 0, 1, 0}, 16, 16, 255},
        DiagonalCase{"triangle_fan_split_along_0_2", GL_TRIANGLE_FAN, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
                     {1, 0, 1, 0}, 48, 48, 255},
        // A strip 0, 1, 2, 3 with 0 and 3 at opposite corners: split 1-2.
        DiagonalCase{"triangle_strip_split_along_1_2", GL_TRIANGLE_STRIP, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
                     {0, 1, 1, 0}, 48, 16, 255}),
    [](const ::testing::TestParamInfo<DiagonalCase>& param_info) { return param_info.param.name; });

bool is_lit(const Rgba& p) { return p.r > 128; }

// Every primitive type keeps the winding of its first triangle: drawn
// counter-clockwise it survives back-face culling, mirrored it is culled.
TEST_F(FixedGlTest, EveryTriangleOfAStripOrFanKeepsTheWinding) {
  struct Shape {
    GLenum mode;
    int count;
    float v[6][2];
  };
  const Shape shapes[] = {
      {GL_TRIANGLE_STRIP, 6, {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}}},
      {GL_QUAD_STRIP, 6, {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}}},
      {GL_TRIANGLE_FAN, 5, {{0, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}},
      {GL_QUADS, 4, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
  };
  glEnable(GL_CULL_FACE);
  for (const Shape& s : shapes) {
    for (float mirror : {1.0f, -1.0f}) {
      glClear(GL_COLOR_BUFFER_BIT);
      glColor3f(1, 1, 1);
      glBegin(s.mode);
      for (int i = 0; i < s.count; ++i) glVertex3f(s.v[i][0] * mirror, s.v[i][1], 0);
      glEnd();
      read();
      const int lit = count_where(is_lit);
      // The strip and quad strip wind clockwise as given; the others counter-clockwise.
      const bool counter_clockwise = (s.mode == GL_TRIANGLE_FAN || s.mode == GL_QUADS) == (mirror > 0);
      if (counter_clockwise) {
        EXPECT_GT(lit, size * size / 4) << "mode " << s.mode << " mirror " << mirror;
      } else {
        EXPECT_EQ(lit, 0) << "mode " << s.mode << " mirror " << mirror;
      }
    }
  }
}

// A strip far longer than one batch: every column of the screen is covered
// once, in the colour of its own slice, across the batch boundaries.
TEST_F(FixedGlTest, APrimitiveLongerThanABatchContinuesInTheNext) {
  const int slices = 40000;  // 80 002 vertices: several batches
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= slices; ++i) {
    const float x = -1.0f + 2.0f * i / slices;
    const float grey = static_cast<float>(i % 2000) / 2000.0f;
    glColor3f(grey, 1.0f - grey, 0.5f);
    glVertex3f(x, -1.0f, 0.0f);
    glVertex3f(x, 1.0f, 0.0f);
  }
  glEnd();
  read();
  const unsigned long draws = fgl_draw_count();
  EXPECT_GE(draws, 5u);
  int uncovered = 0;
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) uncovered += at(x, y).b < 100 ? 1 : 0;
  }
  EXPECT_EQ(uncovered, 0);
  // Column x's slices run from x * 625; its colour is their grey level.
  for (int x = 0; x < size; ++x) {
    const double slice = (x + 0.5) * slices / size;
    const double grey = std::fmod(slice, 2000.0) / 2000.0;
    EXPECT_NEAR(at(x, 32).r, grey * 255.0, 3.0) << "column " << x;
  }
}

// The vertices a primitive carries into the next batch (a fan's first, a
// strip's latest) keep their colour when all the primitive's vertices share one.
TEST_F(FixedGlTest, APrimitiveCarriedIntoTheNextBatchKeepsItsOneColour) {
  const int steps = 40000;  // over 40 000 vertices: several batches
  for (GLenum mode : {GL_TRIANGLE_FAN, GL_QUAD_STRIP}) {
    start_afresh();
    glColor3f(0.25f, 0.5f, 0.75f);
    glBegin(mode);
    if (mode == GL_TRIANGLE_FAN) {
      glVertex3f(0, 0, 0);  // a disc of radius 2 round the centre covers the view
      for (int i = 0; i <= steps; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / steps;
        glVertex3f(static_cast<float>(2.0 * std::cos(angle)), static_cast<float>(2.0 * std::sin(angle)), 0);
      }
    } else {
      for (int i = 0; i <= steps; ++i) {
        const float x = -1.0f + 2.0f * i / steps;
        glVertex3f(x, -1.0f, 0.0f);
        glVertex3f(x, 1.0f, 0.0f);
      }
    }
    glEnd();
    read();
    EXPECT_GE(fgl_draw_count(), 3u);
    int other = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) other += near(at(x, y), {64, 128, 191, 255}, 1) ? 0 : 1;
    }
    EXPECT_EQ(other, 0) << (mode == GL_TRIANGLE_FAN ? "fan" : "quad strip");
  }
}

// Points and lines make nothing; what follows them is drawn as usual.
TEST_F(FixedGlTest, PointsAndLinesDrawNothing) {
  glColor3f(1, 1, 1);
  for (GLenum mode : {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP}) {
    glBegin(mode);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
  }
  read();
  EXPECT_EQ(count_where(is_lit), 0);
  glBegin(GL_TRIANGLES);
  glVertex3f(-1, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(-1, 1, 0);
  glEnd();
  read();
  EXPECT_GT(count_where(is_lit), size * size / 3);
}

}  // namespace

namespace {

// The quad of the left half, corners 1 and 3 white: the pixel on their
// diagonal is white when the quad is split along 1-3, mid grey along 0-2.
void left_quad() {
  glColor3f(0, 0, 0);
  glVertex3f(-1, -1, 0);
  glColor3f(1, 1, 1);
  glVertex3f(0, -1, 0);
  glColor3f(0, 0, 0);
  glVertex3f(0, 1, 0);
  glColor3f(1, 1, 1);
  glVertex3f(-1, 1, 0);
}

// A black quad reaching past the right edge of the view by `beyond`.
void right_quad(float beyond) {
  glColor3f(0, 0, 0);
  glVertex3f(0.2f, -1, 0);
  glVertex3f(1.0f + beyond, -1, 0);
  glVertex3f(1.0f + beyond, 1, 0);
  glVertex3f(0.2f, 1, 0);
}


// Mesa draws the quads it has collected in one go and splits all of them
// along 1-3 when that draw needs clipping, along 0-2 when it does not; a
// list's quads always along 1-3.
TEST_F(FixedGlTest, QuadsSplitAsTheirMesaDrawIsClippedOrNot) {
  struct Case {
    const char* name;
    void (*draw)();
    int want;  // grey at the left quad's 1-3 diagonal
  };
  static GLuint list = 0;
  const Case cases[] = {
      {"alone", [] { glBegin(GL_QUADS); left_quad(); glEnd(); }, 128},
      {"with a quad past the edge",
       [] { glBegin(GL_QUADS); left_quad(); right_quad(0.5f); glEnd(); }, 255},
      {"with a quad just past the edge",
       [] { glBegin(GL_QUADS); left_quad(); right_quad(0.01f); glEnd(); }, 255},
      {"with a quad up to the edge",
       [] { glBegin(GL_QUADS); left_quad(); right_quad(0.0f); glEnd(); }, 128},
      {"then a separate glBegin past the edge",
       [] {
         glBegin(GL_QUADS); left_quad(); glEnd();
         glBegin(GL_QUADS); right_quad(0.5f); glEnd();
       }, 255},
      {"separated by a matrix call",
       [] {
         glBegin(GL_QUADS); left_quad(); glEnd();
         glTranslatef(0, 0, 0);
         glBegin(GL_QUADS); right_quad(0.5f); glEnd();
       }, 128},
      {"then triangles past the edge",
       [] {
         glBegin(GL_QUADS); left_quad(); glEnd();
         glBegin(GL_TRIANGLES); glVertex3f(0.2f, -1, 0); glVertex3f(1.5f, -1, 0); glVertex3f(1.5f, 1, 0); glEnd();
       }, 128},
      {"in a display list",
       [] {
         list = glGenLists(1);
         glNewList(list, GL_COMPILE);
         glBegin(GL_QUADS); left_quad(); glEnd();
         glEndList();
         glCallList(list);
       }, 255},
  };
  for (const Case& c : cases) {
    start_afresh();
    c.draw();
    read();
    EXPECT_NEAR(at(24, 16).r, c.want, 8) << c.name;
  }
}

// Quad strips split along 2i..2i+3 clipped or not.
TEST_F(FixedGlTest, QuadStripsSplitTheSameWayWhenClipped) {
  glBegin(GL_QUAD_STRIP);
  glColor3f(1, 1, 1);
  glVertex3f(-1, -1, 0);
  glColor3f(0, 0, 0);
  glVertex3f(-1, 1, 0);
  glVertex3f(0, -1, 0);
  glColor3f(1, 1, 1);
  glVertex3f(0, 1, 0);
  glColor3f(0, 0, 0);
  glVertex3f(1.5f, -1, 0);
  glVertex3f(1.5f, 1, 0);
  glEnd();
  read();
  EXPECT_NEAR(at(8, 16).r, 255, 8);
}

}  // namespace
