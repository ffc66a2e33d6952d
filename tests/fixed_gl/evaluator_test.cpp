// Two-dimensional evaluators: the mesh's points, colours, automatic normals
// and its triangles, and the current state left as it was.
#include <cmath>

#include "tests/fixed_gl/fixed_gl_test_support.h"

namespace {

// A flat patch over the whole view: u along x, v along y (order 2).
void flat_patch(float left, float right, float bottom, float top) {
  const float points[12] = {left, bottom, 0, right, bottom, 0, left, top, 0, right, top, 0};
  glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 2, 0, 1, 6, 2, points);
  glEnable(GL_MAP2_VERTEX_3);
}

// A colour map of order 2 in u and v: RGBA at (u, v) = (0, 0), (1, 0), (0, 1), (1, 1).
void corner_colours(const float (&rgba)[16]) {
  glMap2f(GL_MAP2_COLOR_4, 0, 1, 4, 2, 0, 1, 8, 2, rgba);
  glEnable(GL_MAP2_COLOR_4);
}

// The mesh's rows are triangle strips (u, v), (u, v + dv), ...: each cell is
// split along its (u, v + dv)-(u + du, v) diagonal.
TEST_F(FixedGlTest, MeshCellsSplitAlongTheStripsDiagonal) {
  flat_patch(-1, 1, -1, 1);
  const float colours[16] = {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1};
  corner_colours(colours);
  glMapGrid2f(1, 0, 1, 1, 0, 1);
  glEvalMesh2(GL_FILL, 0, 1, 0, 1);
  read();
  // On the white corners' diagonal, a quarter in: grey, since the split runs across it.
  EXPECT_NEAR(at(16, 16).r, 128, 8);
  // On the black corners' diagonal: black.
  EXPECT_LE(at(48, 16).r, 8);
}

// A cubic map in x (control points bunched at both ends) with a linear colour
// map in u: each pixel column shows the u at which the curve reaches it.
TEST_F(FixedGlTest, MeshPointsFollowTheBezierSurface) {
  const float xs[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  float points[4 * 2 * 3];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 2; ++j) {
      float* p = points + i * 3 + j * 12;
      p[0] = xs[i];
      p[1] = j == 0 ? -1.0f : 1.0f;
      p[2] = 0.0f;
    }
  }
  glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, 0, 1, 12, 2, points);
  const float colours[16] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1};
  glEnable(GL_MAP2_VERTEX_3);
  corner_colours(colours);
  glMapGrid2f(64, 0, 1, 1, 0, 1);
  glEvalMesh2(GL_FILL, 0, 64, 0, 1);
  read();
  for (int column = 2; column < size - 2; column += 5) {
    const double x = centre_of(column);
    // x(u) = -(1-u)^3 - 3u(1-u)^2 + 3u^2(1-u) + u^3, increasing: bisect.
    double lo = 0, hi = 1;
    for (int k = 0; k < 50; ++k) {
      const double u = (lo + hi) / 2, s = 1 - u;
      const double xu = -s * s * s - 3 * u * s * s + 3 * u * u * s + u * u * u;
      (xu < x ? lo : hi) = u;
    }
    EXPECT_NEAR(at(column, 32).r, lo * 255.0, 3.0) << "column " << column;
  }
}

struct AutoNormalCase {
  const char* name;
  float bottom, top;  // v runs from bottom to top: up, or down (mirrored)
  bool lit_by_a_light_in_front;
};

class AutoNormalTest : public FixedGlTest, public ::testing::WithParamInterface<AutoNormalCase> {};

// The automatic normal is dP/du x dP/dv: with u along x and v along y it
// faces the viewer (+z) and the light in front lights it; with v running down
// it faces away and only ambient light remains.
TEST_P(AutoNormalTest, NormalIsTheCrossProductOfThePartials) {
  const AutoNormalCase& c = GetParam();
  const float position[4] = {0, 0, 1, 0};
  const float white[4] = {1, 1, 1, 1};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
  glEnable(GL_AUTO_NORMAL);
  glNormal3f(0, 0, -1);  // the current normal would light nothing
  flat_patch(-1, 1, c.bottom, c.top);
  glMapGrid2f(4, 0, 1, 4, 0, 1);
  glEvalMesh2(GL_FILL, 0, 4, 0, 4);
  read();
  // Default material: ambient 0.2 x scene 0.2 = 0.04, diffuse 0.8.
  const int want = c.lit_by_a_light_in_front ? 214 : 10;
  EXPECT_NEAR(at(32, 32).r, want, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoNormalTest,
                         ::testing::Values(AutoNormalCase{"v_up", -1, 1, true},
                                           AutoNormalCase{"v_down", 1, -1, false}),
                         [](const ::testing::TestParamInfo<AutoNormalCase>& param_info) {
                           return param_info.param.name;
                         });

// The evaluated colour and normal serve their vertices only.
TEST_F(FixedGlTest, EvaluationLeavesTheCurrentColourAndNormal) {
  glColor3f(0.0f, 1.0f, 0.0f);
  flat_patch(-1, 0, -1, 1);
  const float red[16] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  corner_colours(red);
  glEnable(GL_AUTO_NORMAL);
  glMapGrid2f(2, 0, 1, 2, 0, 1);
  glEvalMesh2(GL_FILL, 0, 2, 0, 2);
  // A triangle on the right in the current colour.
  glBegin(GL_TRIANGLES);
  glVertex3f(0.2f, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(1, 1, 0);
  glEnd();
  read();
  EXPECT_TRUE(same_colour(at(16, 32), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(same_colour(at(56, 16), {0, 255, 0, 255}, 0));
}

// A part of the grid: only its cells are drawn.
TEST_F(FixedGlTest, MeshDrawsOnlyTheCellsAsked) {
  glColor3f(1, 1, 1);
  flat_patch(-1, 1, -1, 1);
  glMapGrid2f(4, 0, 1, 4, 0, 1);
  glEvalMesh2(GL_FILL, 2, 4, 0, 1);  // right half, bottom quarter
  read();
  EXPECT_EQ(at(40, 8).r, 255);
  EXPECT_EQ(at(24, 8).r, 0);
  EXPECT_EQ(at(40, 24).r, 0);
}

// Without a vertex map the mesh draws nothing.
TEST_F(FixedGlTest, MeshWithoutAVertexMapDrawsNothing) {
  glColor3f(1, 1, 1);
  flat_patch(-1, 1, -1, 1);
  glDisable(GL_MAP2_VERTEX_3);
  glMapGrid2f(4, 0, 1, 4, 0, 1);
  glEvalMesh2(GL_FILL, 0, 4, 0, 4);
  read();
  EXPECT_EQ(at(32, 32).r, 0);
}

}  // namespace
