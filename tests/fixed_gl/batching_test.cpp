// Batching: draws happen when a state that the batch depends on changes, not
// per primitive or per matrix; what is drawn keeps the state it was given under.
#include "tests/fixed_gl/fixed_gl_test_support.h"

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

}  // namespace
