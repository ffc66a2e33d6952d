#pragma once
// 4 x 4 single-precision matrices as OpenGL keeps them (column-major: element
// (row, column) at m[column * 4 + row]), with the arithmetic done in the same
// order as Mesa's, so that the layer's vertices land where Mesa's do.

struct Mat4 {
  float m[16];
};

// The 3 x 3 matrix that takes object normals to eye space (row-major:
// n_eye[r] = sum over c of n[r * 3 + c] * n_object[c]).
struct NormalMatrix {
  float n[9];
};

Mat4 mat4_identity();
// a * b.
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);
// m * translation(x, y, z), in place.
void mat4_translate(Mat4& m, float x, float y, float z);
// m * scale(x, y, z), in place.
void mat4_scale(Mat4& m, float x, float y, float z);
// m * rotation by `degrees` about (x, y, z), in place. An axis along x, y or z
// uses the exact axis matrix; an axis shorter than 1e-4 leaves m as it is.
void mat4_rotate(Mat4& m, float degrees, float x, float y, float z);
// GLU's perspective matrix (double arithmetic, single-precision result); false
// (and m untouched) for a zero field of view, aspect ratio or depth range.
bool mat4_perspective(Mat4& m, double fovy_degrees, double aspect, double z_near, double z_far);

// The inverse transpose of the upper 3 x 3 of m; the identity when m is
// singular (determinant below 1e-25 in magnitude).
NormalMatrix normal_matrix(const Mat4& m);

// m * (x, y, z, 1), first three components (the modelview is affine).
inline void transform_point(const Mat4& m, const float* p, float* out) {
  const float* a = m.m;
  out[0] = a[0] * p[0] + a[4] * p[1] + a[8] * p[2] + a[12];
  out[1] = a[1] * p[0] + a[5] * p[1] + a[9] * p[2] + a[13];
  out[2] = a[2] * p[0] + a[6] * p[1] + a[10] * p[2] + a[14];
}

// m * (x, y, z, w), all four components.
inline void transform_vec4(const Mat4& m, const float* p, float* out) {
  const float* a = m.m;
  for (int r = 0; r < 4; ++r) out[r] = a[r] * p[0] + a[4 + r] * p[1] + a[8 + r] * p[2] + a[12 + r] * p[3];
}

inline void transform_normal(const NormalMatrix& m, const float* v, float* out) {
  const float* a = m.n;
  out[0] = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
  out[1] = a[3] * v[0] + a[4] * v[1] + a[5] * v[2];
  out[2] = a[6] * v[0] + a[7] * v[1] + a[8] * v[2];
}
