/*
 * Builds the GL resources the scenes share. Three vertex tables are compiled once into the
 * bevelled cube's display list, and embedded pictures are uploaded as textures; the file also
 * keeps demo_rand's single generator state.
 */
#include "runtime/render_resources.h"

#include <cstdio>

#include "assets/asset_lookup.h"

GLuint bevel_cube_list = 0;
GLuint flower_texture = 0;

namespace {

struct CubeQuad {
  GLfloat normal[3];
  GLfloat v[4][3];
};
struct CubeTriangle {
  GLfloat normal[3];
  GLfloat v[3][3];
};

// Face inset: each face covers -k..k at ±1 on its axis; bevel strips join neighbouring faces, and
// corner triangles close the gaps.
constexpr GLfloat k = 0.8f;

const CubeQuad cube_faces[6] = {
    {{0, -1, 0}, {{k, -1, -k}, {k, -1, k}, {-k, -1, k}, {-k, -1, -k}}},
    {{0, 0, -1}, {{k, k, -1}, {k, -k, -1}, {-k, -k, -1}, {-k, k, -1}}},
    {{-1, 0, 0}, {{-1, k, k}, {-1, k, -k}, {-1, -k, -k}, {-1, -k, k}}},
    {{0, 1, 0}, {{k, 1, k}, {k, 1, -k}, {-k, 1, -k}, {-k, 1, k}}},
    {{0, 0, 1}, {{-k, k, 1}, {-k, -k, 1}, {k, -k, 1}, {k, k, 1}}},
    {{1, 0, 0}, {{1, -k, k}, {1, -k, -k}, {1, k, -k}, {1, k, k}}},
};

// Each strip's normal is the sum of its two faces' normals: {1,0,1} joins the x = 1 and z = 1
// faces.
const CubeQuad cube_bevels[12] = {
    {{1, 0, 1}, {{1, -k, k}, {1, k, k}, {k, k, 1}, {k, -k, 1}}},
    {{-1, 0, -1}, {{-1, -k, -k}, {-1, k, -k}, {-k, k, -1}, {-k, -k, -1}}},
    {{0, 1, 1}, {{k, 1, k}, {-k, 1, k}, {-k, k, 1}, {k, k, 1}}},
    {{0, -1, -1}, {{k, -1, -k}, {-k, -1, -k}, {-k, -k, -1}, {k, -k, -1}}},
    {{1, 1, 0}, {{1, k, k}, {1, k, -k}, {k, 1, -k}, {k, 1, k}}},
    {{-1, -1, 0}, {{-1, -k, k}, {-1, -k, -k}, {-k, -1, -k}, {-k, -1, k}}},
    {{-1, 0, 1}, {{-1, k, k}, {-1, -k, k}, {-k, -k, 1}, {-k, k, 1}}},
    {{1, 0, -1}, {{1, k, -k}, {1, -k, -k}, {k, -k, -1}, {k, k, -1}}},
    {{0, -1, 1}, {{-k, -1, k}, {k, -1, k}, {k, -k, 1}, {-k, -k, 1}}},
    {{0, 1, -1}, {{-k, 1, -k}, {k, 1, -k}, {k, k, -1}, {-k, k, -1}}},
    {{-1, 1, 0}, {{-1, k, -k}, {-1, k, k}, {-k, 1, k}, {-k, 1, -k}}},
    {{1, -1, 0}, {{1, -k, -k}, {1, -k, k}, {k, -1, k}, {k, -1, -k}}},
};

// Each corner triangle's normal points along the cube's diagonal there.
const CubeTriangle cube_corners[8] = {
    {{1, 1, 1}, {{1, k, k}, {k, 1, k}, {k, k, 1}}},
    {{1, 1, -1}, {{k, 1, -k}, {1, k, -k}, {k, k, -1}}},
    {{1, -1, 1}, {{k, -1, k}, {1, -k, k}, {k, -k, 1}}},
    {{-1, 1, 1}, {{-k, 1, k}, {-1, k, k}, {-k, k, 1}}},
    {{1, -1, -1}, {{1, -k, -k}, {k, -1, -k}, {k, -k, -1}}},
    {{-1, 1, -1}, {{-1, k, -k}, {-k, 1, -k}, {-k, k, -1}}},
    {{-1, -1, 1}, {{-1, -k, k}, {-k, -1, k}, {-k, -k, 1}}},
    {{-1, -1, -1}, {{-k, -1, -k}, {-1, -k, -k}, {-k, -k, -1}}},
};

// N comes from the array's size, so every table is emitted whole, with one normal before each
// polygon.
template <int N, typename Polygon>
void emit_batch(GLenum mode, const Polygon (&polygons)[N]) {
  glBegin(mode);
  for (const Polygon& p : polygons) {
    glNormal3fv(p.normal);
    for (const auto& v : p.v) glVertex3fv(v);
  }
  glEnd();
}

uint32_t rand_state = 1;

}  // namespace

// Needs a current GL context: demo_run calls it after the window exists, and both demo_quit and a
// failed music start delete the list.
void build_bevel_cube() {
  bevel_cube_list = glGenLists(1);
  glNewList(bevel_cube_list, GL_COMPILE);
  emit_batch(GL_QUADS, cube_faces);
  emit_batch(GL_QUADS, cube_bevels);
  emit_batch(GL_TRIANGLES, cube_corners);
  glEndList();
}

// Worked step: from state 1, the state becomes 214013 + 2531011 = 2745024, and the result is
// 2745024 >> 16 = 41; the state wraps modulo 2^32.
int demo_rand() {
  rand_state = rand_state * 214013u + 2531011u;
  return static_cast<int>((rand_state >> 16) & 0x7fffu);
}

uint32_t demo_rand_state() { return rand_state; }

void load_asset_texture(int asset_id, GLuint* texture) {
  const Picture picture = find_picture(asset_id);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Filters are set and the name stays bound even when no image gets uploaded.
  if (picture.rgb == nullptr) {
    char why[160];
    picture_problem(asset_id, picture, why, sizeof why);
    std::fprintf(stderr, "morvane: %s\n", why);
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.width, picture.height, 0, GL_RGB,
               GL_UNSIGNED_BYTE, picture.rgb);
}
