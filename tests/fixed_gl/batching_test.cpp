// Batching: draws happen when a state that the batch depends on changes, not
// per primitive or per matrix; what is drawn keeps the state it was given under.
#include "tests/fixed_gl/fixed_gl_test_support.h"

#include <vector>

namespace {

void triangle(float x) {
  glBegin(GL_TRIANGLES);
  glVertex3f(x - 0.2f, -0.2f, 0);
  glVertex3f(x + 0.2f, -0.2f, 0);
  glVertex3f(x, 0.2f, 0);
  glEnd();
}

unsigned long draws_of(void (*calls)()) {
  glFlush();
  const unsigned long before = fgl_draw_count();
  calls();
  glFlush();
  return fgl_draw_count() - before;
}

TEST_F(FixedGlTest, StateChangesSplitTheBatchAndNothingElseDoes) {
  struct Case {
    const char* name;
    void (*calls)();
    unsigned long draws;
  };
  const Case cases[] = {
      {"primitives, colours and matrices", [] {
         for (int i = 0; i < 50; ++i) {
           glPushMatrix();
           glTranslatef(0.01f * i, 0, 0);
           glColor3f(0.02f * i, 0, 0);
           triangle(0);
           glPopMatrix();
         }
       }, 1},
      {"a state set to what it is", [] {
         triangle(0);
         glEnable(GL_CULL_FACE);
         glEnable(GL_CULL_FACE);
         triangle(0.5f);
         glDisable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ZERO);
         triangle(-0.5f);
       }, 2},
      {"blending switched on and off", [] {
         triangle(0);
         glEnable(GL_BLEND);
         triangle(0.5f);
         glDisable(GL_BLEND);
         triangle(-0.5f);
       }, 3},
      {"lighting off for a while", [] {
         triangle(0);
         glDisable(GL_LIGHTING);
         glEnable(GL_LIGHTING);
         triangle(0.5f);
       }, 2},
      {"nothing drawn", [] { glEnable(GL_DEPTH_TEST); glDisable(GL_DEPTH_TEST); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(draws_of(c.calls), c.draws) << c.name;
}

// A triangle drawn before blending goes on is not blended, one after it is.
TEST_F(FixedGlTest, EachPartOfTheFrameKeepsItsOwnState) {
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 0, 0, 0.5f);
  triangle(-0.5f);
  glEnable(GL_BLEND);
  triangle(0.5f);
  glDisable(GL_BLEND);
  read();
  EXPECT_TRUE(same_colour(at(pixel_of(-0.5f), 32), {255, 0, 0, 128}, 1));
  EXPECT_TRUE(same_colour(at(pixel_of(0.5f), 32), {128, 0, 128, 191}, 1));
}

// The projection is the shader's: a change draws what came before with the old one.
TEST_F(FixedGlTest, AProjectionChangeKeepsWhatWasDrawnBefore) {
  glColor3f(1, 1, 1);
  triangle(0);
  glMatrixMode(GL_PROJECTION);
  glTranslatef(0.5f, 0, 0);
  glMatrixMode(GL_MODELVIEW);
  triangle(0);
  read();
  EXPECT_EQ(at(32, 30).r, 255);
  EXPECT_EQ(at(pixel_of(0.5f), 30).r, 255);
}

// A batch whose vertices all share one colour sends it once, any other sends
// a colour per vertex: every triangle keeps its own colour either way, in a
// batch of either kind after a batch of either kind.
TEST_F(FixedGlTest, EveryTriangleKeepsItsColourWhetherItsBatchSharesOneOrNot) {
  struct Triangle {
    float x;
    Rgba colour;
    bool new_batch;  // a state change ends the batch before this triangle
  };
  struct Case {
    const char* name;
    std::vector<Triangle> triangles;
  };
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  const Case cases[] = {
      {"one colour, then another in the same batch",
       {{-0.6f, red, false}, {0.0f, red, false}, {0.6f, green, false}}},
      {"a shared colour, then a batch of several", {{-0.6f, red, false}, {0.0f, green, true}, {0.6f, blue, false}}},
      {"several colours, then a batch of one", {{-0.6f, red, false}, {0.0f, green, false}, {0.6f, blue, true}}},
      {"a shared colour, then another shared one", {{-0.6f, red, false}, {0.0f, red, false}, {0.6f, green, true}}},
      {"the same shared colour in three batches", {{-0.6f, blue, false}, {0.0f, blue, true}, {0.6f, blue, true}}},
      {"a shared colour, several, then the first again",
       {{-0.6f, green, false}, {0.0f, red, true}, {0.0f, blue, false}, {0.6f, green, true}}},
  };
  for (const Case& c : cases) {
    start_afresh();
    bool culling = false;
    for (const Triangle& t : c.triangles) {
      if (t.new_batch) {
        // Culling of back faces leaves these triangles, which face the viewer, as they are.
        culling = !culling;
        if (culling) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
      }
      const GLubyte colour[4] = {static_cast<GLubyte>(t.colour.r), static_cast<GLubyte>(t.colour.g),
                                 static_cast<GLubyte>(t.colour.b), static_cast<GLubyte>(t.colour.a)};
      glColor4ubv(colour);
      triangle(t.x);
    }
    read();
    for (const Triangle& t : c.triangles) {
      const bool covered_later = [&] {
        for (const Triangle& u : c.triangles) {
          if (&u > &t && u.x == t.x) return true;
        }
        return false;
      }();
      if (covered_later) continue;  // the last triangle drawn at a place is the one seen
      EXPECT_TRUE(same_colour(at(pixel_of(t.x), 30), t.colour, 0)) << c.name << ", triangle at " << t.x;
    }
  }
}

// Texture coordinates and normals are sent to the draws that read them, also
// after a draw that read neither.
TEST_F(FixedGlTest, TextureCoordinatesAndNormalsReachTheDrawsThatReadThem) {
  // Two texels, red and green, nearest: the left half of the quad red, the right green.
  const GLubyte texels[] = {255, 0, 0, 0, 255, 0};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);

  glColor3f(0.0f, 0.0f, 1.0f);
  triangle(-0.6f);  // neither texture nor lighting: a batch of its own
  glEnable(GL_TEXTURE_2D);
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  const float corners[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
  const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    glTexCoord2f(st[k][0], st[k][1]);
    glVertex3f(corners[k][0], corners[k][1], 0);
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);

  // Lit from the viewer's side (light 0 is white, along +z): the triangle
  // whose normal faces the light is bright, the one turned away dark.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glNormal3f(0, 0, 1);
  triangle(0.6f);
  glNormal3f(0, 0, -1);
  glBegin(GL_TRIANGLES);
  glVertex3f(0.5f, -0.9f, 0);
  glVertex3f(0.9f, -0.9f, 0);
  glVertex3f(0.7f, -0.5f, 0);
  glEnd();
  glDisable(GL_LIGHTING);
  read();

  EXPECT_TRUE(same_colour(at(pixel_of(-0.6f), 30), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(same_colour(at(pixel_of(-0.15f), 32), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(same_colour(at(pixel_of(0.15f), 32), {0, 255, 0, 255}, 0));
  // Facing: ambient 0.2 * 0.2 + light 0's ambient 0 + diffuse 0.8: about 214 in each channel.
  EXPECT_TRUE(same_colour(at(pixel_of(0.6f), 30), {214, 214, 214, 255}, 1));
  // Turned away: the scene's ambient alone, 0.2 * 0.2 = 0.04.
  EXPECT_TRUE(same_colour(at(pixel_of(0.7f), pixel_of(-0.75f)), {10, 10, 10, 255}, 1));
}

}  // namespace
