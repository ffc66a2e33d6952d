// The matrix arithmetic against double-precision references, and the stacks
// as the drawing sees them.
#include "fixed_gl/matrix.h"

#include <cmath>
#include <random>

#include "tests/fixed_gl/fixed_gl_test_support.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Rodrigues' rotation of v by `degrees` about the unit axis (x, y, z).
void rotate_reference(double degrees, double x, double y, double z, const double* v, double* out) {
  const double l = std::sqrt(x * x + y * y + z * z);
  x /= l;
  y /= l;
  z /= l;
  const double a = degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
  const double d = x * v[0] + y * v[1] + z * v[2];
  const double cross[3] = {y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]};
  const double axis[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) out[k] = v[k] * c + cross[k] * s + axis[k] * d * (1 - c);
}

TEST(FixedGlMatrix, RotationMatchesRodrigues) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int n = 0; n < 200; ++n) {
    const float degrees = 360.0f * unit(random);
    const float x = unit(random), y = unit(random), z = unit(random);
    Mat4 m = mat4_identity();
    mat4_rotate(m, degrees, x, y, z);
    const float p[3] = {unit(random), unit(random), unit(random)};
    float got[3];
    transform_point(m, p, got);
    const double v[3] = {p[0], p[1], p[2]};
    double want[3];
    rotate_reference(degrees, x, y, z, v, want);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2e-6) << "case " << n;
  }
}

// About a coordinate axis the exact axis matrix is used, in either direction.
TEST(FixedGlMatrix, AxisRotationsTurnTheRightWay) {
  struct Case {
    float x, y, z;
    float from[3], to[3];
  };
  const Case cases[] = {
      {0, 0, 1, {1, 0, 0}, {0, 1, 0}},  {0, 0, -2, {1, 0, 0}, {0, -1, 0}},
      {0, 1, 0, {0, 0, 1}, {1, 0, 0}},  {0, -3, 0, {0, 0, 1}, {-1, 0, 0}},
      {1, 0, 0, {0, 1, 0}, {0, 0, 1}},  {-1, 0, 0, {0, 1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    Mat4 m = mat4_identity();
    mat4_rotate(m, 90.0f, c.x, c.y, c.z);
    float got[3];
    transform_point(m, c.from, got);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.to[k], 1e-7) << c.x << " " << c.y << " " << c.z;
  }
}

// An axis shorter than 1e-4 gives no direction: the matrix stays as it was.
TEST(FixedGlMatrix, ATooShortAxisTurnsNothing) {
  Mat4 m = mat4_identity();
  mat4_translate(m, 1, 2, 3);
  const Mat4 before = m;
  mat4_rotate(m, 90.0f, 5e-5f, 5e-5f, 0.0f);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(m.m[k], before.m[k]);
  mat4_rotate(m, 90.0f, 0, 0, 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(m.m[k], before.m[k]);
}

// Translate then scale: a point is scaled first, then moved.
TEST(FixedGlMatrix, CallsComposeInTheOrderGiven) {
  Mat4 m = mat4_identity();
  mat4_translate(m, 1, 2, 3);
  mat4_scale(m, 2, 3, 4);
  const float p[3] = {1, 1, 1};
  float got[3];
  transform_point(m, p, got);
  EXPECT_FLOAT_EQ(got[0], 3);
  EXPECT_FLOAT_EQ(got[1], 5);
  EXPECT_FLOAT_EQ(got[2], 7);
}

TEST(FixedGlMatrix, PerspectiveIsGlusMatrix) {
  Mat4 m = mat4_identity();
  ASSERT_TRUE(mat4_perspective(m, 63.0, 4.0 / 3.0, 0.1, 100.0));
  const double f = 1.0 / std::tan(31.5 * pi / 180.0);
  const double want[16] = {f * 0.75, 0, 0, 0, 0, f, 0, 0, 0, 0, -100.1 / 99.9, -1,
                           0, 0, -20.0 / 99.9, 0};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k;
  Mat4 unchanged = mat4_identity();
  EXPECT_FALSE(mat4_perspective(unchanged, 0.0, 1.0, 0.1, 100.0));
  EXPECT_FALSE(mat4_perspective(unchanged, 60.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(unchanged.m[0], 1.0f);
}

// Normals stay perpendicular to the surface under a non-uniform scale.
TEST(FixedGlMatrix, NormalMatrixKeepsNormalsPerpendicular) {
  Mat4 m = mat4_identity();
  mat4_rotate(m, 30.0f, 1, 2, 3);
  mat4_scale(m, 0.5f, 3.0f, 1.0f);
  const float tangent[3] = {1, -1, 0};  // in the plane x + y = 0, whose normal is (1, 1, 0)
  const float normal[3] = {1, 1, 0};
  float t[3], zero[3] = {0, 0, 0}, origin[3], n[3];
  transform_point(m, tangent, t);
  transform_point(m, zero, origin);
  transform_normal(normal_matrix(m), normal, n);
  const double dot = (t[0] - origin[0]) * n[0] + (t[1] - origin[1]) * n[1] + (t[2] - origin[2]) * n[2];
  EXPECT_NEAR(dot, 0.0, 1e-5);
  EXPECT_GT(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 0.1f);
}

// A flattening scale has no inverse: normals pass unchanged, as in Mesa.
TEST(FixedGlMatrix, SingularModelviewLeavesNormalsAsGiven) {
  Mat4 m = mat4_identity();
  mat4_rotate(m, 40.0f, 0.3f, 0.5f, 0.1f);
  mat4_scale(m, 0.02f, 0.2f, 0.0f);
  const NormalMatrix n = normal_matrix(m);
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(n.n[k], identity[k]);
}

bool is_white(const Rgba& p) { return p.r == 255; }

// Push and pop bring the modelview back; so they do for the projection, on a
// stack of its own.
TEST_F(FixedGlTest, PushAndPopRestoreEachStack) {
  glColor3f(1, 1, 1);
  auto square = [] { draw_rectangle(-0.25f, -0.25f, 0.25f, 0.25f); };
  glPushMatrix();
  glTranslatef(0.5f, 0, 0);
  glPushMatrix();
  glScalef(4, 4, 4);
  glPopMatrix();
  square();  // at x = 0.5
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(0, -0.5f, 0);
  glMatrixMode(GL_MODELVIEW);
  square();  // at y = -0.5 through the projection
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  square();  // at the centre
  read();
  EXPECT_TRUE(is_white(at(pixel_of(0.5f), pixel_of(0.0f))));
  EXPECT_TRUE(is_white(at(pixel_of(0.0f), pixel_of(-0.5f))));
  EXPECT_TRUE(is_white(at(pixel_of(0.0f), pixel_of(0.0f))));
  EXPECT_EQ(count_where(is_white), 3 * 16 * 16);
}

// Pops beyond the bottom of the stack and pushes beyond its top are ignored.
TEST_F(FixedGlTest, StackLimitsAreKept) {
  glPopMatrix();  // nothing to pop: the identity stays
  for (int i = 0; i < 40; ++i) {
    glPushMatrix();
    glTranslatef(0.01f, 0, 0);
  }
  for (int i = 0; i < 40; ++i) glPopMatrix();
  glColor3f(1, 1, 1);
  glBegin(GL_TRIANGLES);
  glVertex3f(-1, -1, 0);
  glVertex3f(0, -1, 0);
  glVertex3f(-1, 0, 0);
  glEnd();
  read();
  EXPECT_TRUE(is_white(at(2, 2)));
  EXPECT_FALSE(is_white(at(34, 2)));
}

}  // namespace
