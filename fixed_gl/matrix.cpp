/*
 * Implements the Mat4 arithmetic that matrix.h declares, with every element reached through at(),
 * which maps (row, column) to the column-major array. The in-place edits (translate, scale,
 * rotate, perspective) each post-multiply the given matrix, so the newest transform applies to
 * vertices first. The perspective matrix is computed in double and stored in float. normal_matrix
 * builds the inverse transpose of the upper 3 x 3 from cofactors.
 */
#include "fixed_gl/matrix.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double pi = 3.14159265358979323846;

// Row 3, column 2 is m[11], the slot where the perspective matrix puts its -1.
float& at(Mat4& m, int row, int column) { return m.m[column * 4 + row]; }
float at(const Mat4& m, int row, int column) { return m.m[column * 4 + row]; }

}  // namespace

Mat4 mat4_identity() {
  Mat4 m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  return m;
}

// Each p(i, j) is row i of a dotted with column j of b; the row of a is read once per i. Every
// element of p is written, so it needs no initial value.
Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
  Mat4 p;
  for (int i = 0; i < 4; ++i) {
    const float ai0 = at(a, i, 0), ai1 = at(a, i, 1), ai2 = at(a, i, 2), ai3 = at(a, i, 3);
    for (int j = 0; j < 4; ++j) {
      at(p, i, j) = ai0 * at(b, 0, j) + ai1 * at(b, 1, j) + ai2 * at(b, 2, j) + ai3 * at(b, 3, j);
    }
  }
  return p;
}

// Post-multiplying by a translation changes only the fourth column: each entry becomes that row of
// m dotted with (x, y, z, 1). Elements 12 to 15 are not read after they are written, so the order
// of these lines is free.
void mat4_translate(Mat4& mat, float x, float y, float z) {
  float* m = mat.m;
  m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
  m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
  m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
  m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

// Post-multiplying by a scale multiplies columns 0, 1 and 2 by x, y and z and leaves column 3 as
// it is.
void mat4_scale(Mat4& mat, float x, float y, float z) {
  float* m = mat.m;
  for (int r = 0; r < 4; ++r) {
    m[r] *= x;
    m[4 + r] *= y;
    m[8 + r] *= z;
  }
}

void mat4_rotate(Mat4& mat, float degrees, float x, float y, float z) {
  const float s = static_cast<float>(std::sin(degrees * pi / 180.0));
  const float c = static_cast<float>(std::cos(degrees * pi / 180.0));
  Mat4 r = mat4_identity();
  bool axis_aligned = false;
  // Rotations about a coordinate axis take the exact axis matrix.
  if (x == 0.0f) {
    if (y == 0.0f) {
      if (z != 0.0f) {
        axis_aligned = true;
        at(r, 0, 0) = c;
        at(r, 1, 1) = c;
        // The sign of the axis picks the direction. For example, 90 degrees about (0, 0, 1) gives
        // s = 1 and c about 0, so column 0 becomes (0, 1, 0) and x turns into y. About (0, 0, -1)
        // the same angle turns x into -y.
        at(r, 0, 1) = z < 0.0f ? s : -s;
        at(r, 1, 0) = z < 0.0f ? -s : s;
      }
    } else if (z == 0.0f) {
      axis_aligned = true;
      at(r, 0, 0) = c;
      at(r, 2, 2) = c;
      // The y-axis matrix has +s above the diagonal, so its signs are the reverse of the x and z
      // cases.
      at(r, 0, 2) = y < 0.0f ? -s : s;
      at(r, 2, 0) = y < 0.0f ? s : -s;
    }
  } else if (y == 0.0f && z == 0.0f) {
    axis_aligned = true;
    at(r, 1, 1) = c;
    at(r, 2, 2) = c;
    at(r, 1, 2) = x < 0.0f ? s : -s;
    at(r, 2, 1) = x < 0.0f ? -s : s;
  }
  // Only a general axis is normalised and checked for length. An axis such as (0, 0, 1e-6) takes
  // the axis branch above and still turns.
  if (!axis_aligned) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length <= 1.0e-4f) return;  // no direction: no turn
    x /= length;
    y /= length;
    z /= length;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s;
    const float one_c = 1.0f - c;
    at(r, 0, 0) = (one_c * xx) + c;
    at(r, 0, 1) = (one_c * xy) - zs;
    at(r, 0, 2) = (one_c * zx) + ys;
    at(r, 1, 0) = (one_c * xy) + zs;
    at(r, 1, 1) = (one_c * yy) + c;
    at(r, 1, 2) = (one_c * yz) - xs;
    at(r, 2, 0) = (one_c * zx) - ys;
    at(r, 2, 1) = (one_c * yz) + xs;
    at(r, 2, 2) = (one_c * zz) + c;
  }
  mat = mat4_multiply(mat, r);
}

bool mat4_perspective(Mat4& m, double fovy_degrees, double aspect, double z_near, double z_far) {
  // Half the field of view. For example, fovy 90 gives pi / 4 and a cotangent of 1; with aspect 2,
  // near 1 and far 3, the diagonal is 0.5, 1, -2, the (2, 3) term is -3, and (3, 2) is -1, so clip
  // w = -z_eye.
  const double radians = fovy_degrees / 2 * pi / 180;
  const double depth = z_far - z_near;
  const double sine = std::sin(radians);
  // The sine is zero for a zero field of view; every rejection returns before m is touched.
  if (depth == 0 || sine == 0 || aspect == 0) return false;
  const double cotangent = std::cos(radians) / sine;
  Mat4 p = mat4_identity();
  at(p, 0, 0) = static_cast<float>(cotangent / aspect);
  at(p, 1, 1) = static_cast<float>(cotangent);
  at(p, 2, 2) = static_cast<float>(-(z_far + z_near) / depth);
  at(p, 3, 2) = -1.0f;
  at(p, 2, 3) = static_cast<float>(-2 * z_near * z_far / depth);
  at(p, 3, 3) = 0.0f;
  m = mat4_multiply(m, p);
  return true;
}

NormalMatrix normal_matrix(const Mat4& m) {
  const float a = at(m, 0, 0), b = at(m, 0, 1), c = at(m, 0, 2);
  const float d = at(m, 1, 0), e = at(m, 1, 1), f = at(m, 1, 2);
  const float g = at(m, 2, 0), h = at(m, 2, 1), i = at(m, 2, 2);
  // Cofactors: the inverse is their transpose over the determinant, so the
  // inverse transpose is the cofactor matrix itself over the determinant.
  const float ca = e * i - f * h, cb = f * g - d * i, cc = d * h - e * g;
  const float cd = c * h - b * i, ce = a * i - c * g, cf = b * g - a * h;
  const float cg = b * f - c * e, ch = c * d - a * f, ci = a * e - b * d;
  // Determinant by expansion along the first row, reusing the first row's cofactors.
  const float det = a * ca + b * cb + c * cc;
  NormalMatrix n{};
  if (std::fabs(det) < 1e-25f) {
    n.n[0] = n.n[4] = n.n[8] = 1.0f;
    return n;
  }
  const float inv = 1.0f / det;
  // Row-major, so n[r * 3 + c] is the cofactor of (r, c) over det. For example, a uniform scale of
  // 2 has cofactors of 4 on the diagonal and det 8, which gives 0.5 times the identity.
  const float cof[9] = {ca, cb, cc, cd, ce, cf, cg, ch, ci};
  for (int k = 0; k < 9; ++k) n.n[k] = cof[k] * inv;
  return n;
}
