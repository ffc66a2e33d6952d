// Display lists: compiled once, replayed with the modelview and attributes of
// the moment, drawn exactly as the same calls in immediate mode.
#include <GL/glu.h>

#include <vector>

#include "tests/fixed_gl/fixed_gl_test_support.h"

namespace {

// One quad, or its two triangles split along 1-3 the way Mesa compiles a
// list's quads: (0, 1, 3) and (1, 2, 3).
void quad(const float (&v)[4][3], bool as_triangles) {
  if (!as_triangles) {
    for (const auto& p : v) glVertex3fv(p);
    return;
  }
  for (int i : {0, 1, 3, 1, 2, 3}) glVertex3fv(v[i]);
}

// A lit box of quads and triangles, one normal per face, no colour: the shape
// of the show's cube list.
void box(bool quads_as_triangles) {
  const float front[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  const float side[4][3] = {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}};
  glBegin(quads_as_triangles ? GL_TRIANGLES : GL_QUADS);
  glNormal3f(0, 0, 1);
  quad(front, quads_as_triangles);
  glNormal3f(1, 0, 0);
  quad(side, quads_as_triangles);
  glEnd();
  glBegin(GL_TRIANGLES);
  glNormal3f(1, 1, 1);  // not unit length: GL_NORMALIZE makes it so
  glVertex3f(1, 1, 1);
  glVertex3f(1, 1, -1);
  glVertex3f(-1, 1, 1);
  glEnd();
}

void box_calls() { box(false); }
void box_as_triangles() { box(true); }

void set_up_view_and_light() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(63.0, 1.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float position[4] = {2, 4, 5, 1};
  const float grey[4] = {0.2f, 0.2f, 0.2f, 1};
  const float half[4] = {0.5f, 0.5f, 0.5f, 1};
  const float white[4] = {1, 1, 1, 1};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  glLightfv(GL_LIGHT1, GL_AMBIENT, grey);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, half);
  glLightfv(GL_LIGHT1, GL_SPECULAR, white);
  glMaterialfv(GL_FRONT, GL_SPECULAR, white);
  glMaterialf(GL_FRONT, GL_SHININESS, 50);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Three boxes in three colours under three modelviews.
void draw_boxes(void (*box)()) {
  const float colours[3][3] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {0.3f, 0.3f, 1}};
  for (int i = 0; i < 3; ++i) {
    glPushMatrix();
    glTranslatef(-2.0f + 2.0f * i, 0.3f * i, -6.0f);
    glRotatef(30.0f + 40.0f * i, 0.3f, 1.0f, 0.2f);
    glScalef(0.6f, 0.8f, 0.6f);
    glColor3f(colours[i][0], colours[i][1], colours[i][2]);
    box();
    glPopMatrix();
  }
}

GLuint box_list = 0;
void call_box_list() { glCallList(box_list); }

bool is_drawn(const Rgba& p) { return p.r + p.g + p.b > 0; }

// The list's quads split along 1-3 as Mesa's lists do; otherwise replaying
// is drawing the same calls.
TEST_F(FixedGlTest, ReplayDrawsWhatImmediateModeDraws) {
  set_up_view_and_light();
  draw_boxes(box_as_triangles);
  read();
  const std::vector<uint8_t> immediate = pixels;
  ASSERT_GT(count_where(is_drawn), 200);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  box_list = glGenLists(1);
  glNewList(box_list, GL_COMPILE);
  box_calls();
  glEndList();
  draw_boxes(call_box_list);
  read();
  EXPECT_EQ(pixels, immediate);
}

TEST_F(FixedGlTest, CompilingDrawsNothingAndCompileAndExecuteDraws) {
  set_up_view_and_light();
  glTranslatef(0, 0, -5);
  const GLuint list = glGenLists(2);
  glNewList(list, GL_COMPILE);
  box_calls();
  glEndList();
  read();
  EXPECT_EQ(count_where(is_drawn), 0);
  glNewList(list + 1, GL_COMPILE_AND_EXECUTE);
  box_calls();
  glEndList();
  read();
  EXPECT_GT(count_where(is_drawn), 200);
  // Both lists hold the same drawing.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glCallList(list);
  read();
  const std::vector<uint8_t> first = pixels;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glCallList(list + 1);
  read();
  EXPECT_EQ(pixels, first);
}

// After glCallList the list's last normal is current: a triangle with no
// normal of its own is lit with it (the show's light rays rely on this).
TEST_F(FixedGlTest, TheListsLastNormalStaysCurrent) {
  set_up_view_and_light();
  glDisable(GL_CULL_FACE);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, 1);
  glVertex3f(0, 0, -50);  // far off screen
  glVertex3f(0.1f, 0, -50);
  glNormal3f(0.6f, -0.8f, 0);
  glVertex3f(0, 0.1f, -50);
  glEnd();
  glEndList();

  auto triangle = [] {
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, -1, -2);
    glVertex3f(1, -1, -2);
    glVertex3f(0, 1, -2);
    glEnd();
  };
  glNormal3f(0, 0, 1);
  glCallList(list);
  triangle();
  read();
  const Rgba after_list = at(32, 28);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glNormal3f(0.6f, -0.8f, 0);
  triangle();
  read();
  EXPECT_TRUE(same_colour(after_list, at(32, 28), 0));

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glNormal3f(0, 0, 1);
  triangle();
  read();
  EXPECT_FALSE(same_colour(after_list, at(32, 28), 4)) << "the normals light differently";
}

// What a list does not give, the caller's state gives at each call.
TEST_F(FixedGlTest, ColourNotInTheListComesFromTheCaller) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  draw_rectangle(-1, -1, 0, 1);
  glEndList();
  glColor3f(1, 0, 0);
  glCallList(list);
  glTranslatef(1, 0, 0);
  glColor3f(0, 1, 0);
  glCallList(list);
  read();
  EXPECT_TRUE(same_colour(at(16, 32), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(same_colour(at(48, 32), {0, 255, 0, 255}, 0));
}

// A list's own vertex colours and the caller's colour meet in one batch, in
// either order: each part keeps its colour.
TEST_F(FixedGlTest, AListsOwnColoursAndTheCallersShareABatch) {
  for (bool list_first : {false, true}) {
    start_afresh();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    draw_rectangle(-1, -0.5f, -0.5f, 0.5f);
    glColor3f(0, 1, 0);
    draw_rectangle(0.5f, -0.5f, 1, 0.5f);
    glEndList();
    const float blue[4] = {0, 0, 1, 1};
    if (list_first) glCallList(list);
    glColor4fv(blue);
    draw_rectangle(-0.25f, -0.5f, 0.25f, 0.5f);
    if (!list_first) glCallList(list);
    read();
    EXPECT_TRUE(same_colour(at(pixel_of(-0.75f), 32), {255, 0, 0, 255}, 0)) << "list first: " << list_first;
    EXPECT_TRUE(same_colour(at(pixel_of(0.0f), 32), {0, 0, 255, 255}, 0)) << "list first: " << list_first;
    EXPECT_TRUE(same_colour(at(pixel_of(0.75f), 32), {0, 255, 0, 255}, 0)) << "list first: " << list_first;
  }
}

// Matrix calls and nested lists are recorded; the list's matrix changes stay.
TEST_F(FixedGlTest, NestedListsAndMatrixCallsAreRecorded) {
  const GLuint lists = glGenLists(2);
  const GLuint square = lists, shifted = lists + 1;
  glNewList(square, GL_COMPILE);
  draw_rectangle(-0.25f, -0.25f, 0.25f, 0.25f);
  glEndList();
  glNewList(shifted, GL_COMPILE);
  glTranslatef(0.5f, 0, 0);
  glColor3f(0, 0, 1);
  glCallList(square);
  glEndList();

  glColor3f(1, 1, 1);
  glCallList(shifted);  // blue square at x = 0.5; the modelview stays shifted
  glColor3f(1, 0, 0);
  glCallList(square);   // red square at x = 0.5 too
  glCallList(shifted);  // blue at x = 1.0
  read();
  EXPECT_TRUE(same_colour(at(pixel_of(0.0f), 32), {0, 0, 0, 0}, 0));
  EXPECT_TRUE(same_colour(at(pixel_of(0.4f), 32), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(same_colour(at(pixel_of(0.9f), 32), {0, 0, 255, 255}, 0));
}

TEST_F(FixedGlTest, OneListCalledManyTimesIsOneDraw) {
  set_up_view_and_light();
  box_list = glGenLists(1);
  glNewList(box_list, GL_COMPILE);
  box_calls();
  glEndList();
  glFlush();
  const unsigned long before = fgl_draw_count();
  for (int i = 0; i < 500; ++i) {
    glPushMatrix();
    glTranslatef(static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 12.0f, -40.0f);
    glRotatef(static_cast<float>(i), 1, 1, 0);
    glColor3f(static_cast<float>(i % 7) / 7.0f, 0.5f, 0.5f);
    glCallList(box_list);
    glPopMatrix();
  }
  glFlush();
  EXPECT_EQ(fgl_draw_count() - before, 1u);
  read();
  EXPECT_GT(count_where(is_drawn), 500);
}

TEST_F(FixedGlTest, ADeletedListDrawsNothing) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  glVertex3f(-1, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(0, 1, 0);
  glEnd();
  glEndList();
  glDeleteLists(list, 1);
  glCallList(list);
  read();
  EXPECT_EQ(count_where(is_drawn), 0);
}

}  // namespace

namespace {

// The corners of the view's left half (or, shifted, its right half) in turn,
// so that every mode's triangles over any four consecutive vertices cover it.
void corner_vertex(int i, float shift) {
  const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
  glVertex3f(corners[i % 4][0] + shift, corners[i % 4][1], 0);
}

bool is_left(int x) { return x < FixedGlTest::size / 2; }

}  // namespace

// A list larger than the store keeps what fitted and drops the rest: one
// primitive of 150 000 vertices, the first 70 000 on the left half of the
// view, the others (past the store's 65 536) on the right half.
TEST_F(FixedGlTest, AListBeyondTheStoreIsCutShort) {
  constexpr int vertices = 150000, on_the_left = 70000;
  for (GLenum mode : {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP,
                      GL_POLYGON}) {
    SCOPED_TRACE(::testing::Message() << "mode 0x" << std::hex << mode);
    start_afresh();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    glBegin(mode);
    for (int i = 0; i < vertices; ++i) corner_vertex(i, i < on_the_left ? 0.0f : 1.0f);
    glEnd();
    glEndList();
    glCallList(list);
    read();
    int left_red = 0, right_drawn = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (is_left(x)) left_red += same_colour(at(x, y), {255, 0, 0, 255}, 0) ? 1 : 0;
        if (!is_left(x)) right_drawn += is_drawn(at(x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(left_red, size * size / 2);
    EXPECT_EQ(right_drawn, 0);
  }
}
