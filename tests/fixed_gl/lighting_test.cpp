// The layer's lighting against OpenGL 1.1's lighting equation computed on the
// CPU in double precision: a small triangle is lit per vertex and the pixel
// at its centre must show the equation's colours interpolated to that pixel.
#include <algorithm>
#include <ostream>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fixed_gl/fixed_gl_test_support.h"

namespace {

// Double-precision vector for the CPU side of the comparison, so the expected colours carry no
// float rounding of their own.
struct Vec3 {
  double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Expects a non-zero vector: a zero one divides by zero.
Vec3 unit(Vec3 a) {
  const double l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

// The defaults after the first four arrays are OpenGL's initial light values; a cutoff of 180
// means no spot, and reference() skips the cone test only for exactly 180.
struct LightCase {
  float position[4];  // as given to glLightfv, with the modelview below
  float ambient[4], diffuse[4], specular[4];
  // Constant, linear and quadratic factors, in that order, as apply() hands them to GL_CONSTANT_,
  // GL_LINEAR_ and GL_QUADRATIC_ATTENUATION.
  float attenuation[3] = {1, 0, 0};
  float spot_direction[3] = {0, 0, -1};
  float spot_exponent = 0;
  float spot_cutoff = 180;
};

// The material defaults and colour_mode are OpenGL's initial values; apply() uses at most the
// first two lights.
struct LightingCase {
  std::string name;
  std::vector<LightCase> lights;
  // reference() adds this scaled by the light's w, so a directional light (w = 0) is not moved by
  // it, as a translation leaves a direction alone.
  float light_shift[3] = {0, 0, 0};  // translation current when the lights are placed
  float normal[3];
  float colour[4];
  bool colour_material;
  GLenum colour_mode = GL_AMBIENT_AND_DIFFUSE;
  bool normalize = true;
  float material_ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float material_diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float material_specular[4] = {0, 0, 0, 1};
  float material_emission[4] = {0, 0, 0, 1};
  float shininess = 0;
  // Snapped to the nearest pixel centre by draw_triangle(); z is kept.
  Vec3 at = {0.0, 0.0, -0.5};  // the triangle's centre in eye space
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const LightingCase& c, std::ostream* out) { *out << c.name; }

// OpenGL 1.1's equation (one-sided, viewer at infinity), with Mesa's rule
// that a light contributes a highlight only where it falls on the front
// (n . VP > 0).
void reference(const LightingCase& c, Vec3 vertex, double out[4]) {
  double amb[3], dif[4], spe[3], emi[3];
  for (int k = 0; k < 3; ++k) {
    amb[k] = c.material_ambient[k];
    dif[k] = c.material_diffuse[k];
    spe[k] = c.material_specular[k];
    emi[k] = c.material_emission[k];
  }
  dif[3] = c.material_diffuse[3];
  // Colour material overwrites just the terms its mode names; alpha comes only from the diffuse
  // colour, so only the diffuse modes change it.
  if (c.colour_material) {
    for (int k = 0; k < 3; ++k) {
      if (c.colour_mode == GL_AMBIENT || c.colour_mode == GL_AMBIENT_AND_DIFFUSE) amb[k] = c.colour[k];
      if (c.colour_mode == GL_DIFFUSE || c.colour_mode == GL_AMBIENT_AND_DIFFUSE) dif[k] = c.colour[k];
      if (c.colour_mode == GL_SPECULAR) spe[k] = c.colour[k];
      if (c.colour_mode == GL_EMISSION) emi[k] = c.colour[k];
    }
    if (c.colour_mode == GL_DIFFUSE || c.colour_mode == GL_AMBIENT_AND_DIFFUSE) dif[3] = c.colour[3];
  }
  Vec3 n = {c.normal[0], c.normal[1], c.normal[2]};
  if (c.normalize) n = unit(n);
  // Emission plus the light model's ambient (OpenGL's initial 0.2) times the material ambient.
  for (int k = 0; k < 3; ++k) out[k] = emi[k] + 0.2 * amb[k];
  for (const LightCase& l : c.lights) {
    // The light's eye-space position: apply() places it under a modelview of identity plus the
    // light_shift translation.
    const Vec3 p = {l.position[0] + c.light_shift[0] * l.position[3],
                    l.position[1] + c.light_shift[1] * l.position[3],
                    l.position[2] + c.light_shift[2] * l.position[3]};
    Vec3 vp;
    double attenuation = 1.0;
    // Positional light. For attenuated_light at about (0, 0, -0.5): d = sqrt(4 + 16 + 30.25) ≈
    // 7.09, so attenuation = 1 / (0.5 + 0.2 x 7.09 + 0.05 x 50.25) ≈ 1 / 4.43 ≈ 0.226.
    if (l.position[3] != 0.0f) {
      const Vec3 to_light = p - vertex;
      const double d = std::sqrt(dot(to_light, to_light));
      vp = unit(to_light);
      attenuation = 1.0 / (l.attenuation[0] + l.attenuation[1] * d + l.attenuation[2] * d * d);
      // along is the cosine between the spot direction and the light-to-vertex ray. For
      // spot_light_outside_its_cone, a vertex near (0.6, 0.5, -0.5) gives along ≈ 2.5 / 2.62 ≈
      // 0.954, below cos 5° ≈ 0.996, so the light adds nothing, not even its ambient.
      if (l.spot_cutoff != 180.0f) {
        const Vec3 s = unit({l.spot_direction[0], l.spot_direction[1], l.spot_direction[2]});
        const double along = -dot(vp, s);
        const double cut = std::cos(l.spot_cutoff * 3.14159265358979323846 / 180.0);
        attenuation *= along >= cut ? std::pow(std::max(along, 0.0), l.spot_exponent) : 0.0;
      }
    } else {
      // A directional light's position is itself the direction towards the light.
      vp = unit(p);
    }
    // Half vector for a viewer at infinity along +z.
    const Vec3 h = unit(vp + Vec3{0, 0, 1});
    const double n_vp = dot(n, vp);
    // With n . VP <= 0 the highlight is zero whatever n . h is.
    const double highlight = n_vp > 0 ? std::pow(std::max(dot(n, h), 0.0), c.shininess) : 0.0;
    for (int k = 0; k < 3; ++k) {
      out[k] += attenuation * (l.ambient[k] * amb[k] + std::max(n_vp, 0.0) * l.diffuse[k] * dif[k] +
                               highlight * l.specular[k] * spe[k]);
    }
  }
  // Alpha is the diffuse alpha, untouched by lighting; the clamp comes after all terms are summed,
  // so a colour above one is clamped only after lighting.
  out[3] = dif[3];
  for (int k = 0; k < 4; ++k) out[k] = std::clamp(out[k], 0.0, 1.0);
}

// A pixel and the colour the equation gives it.
struct ExpectedPixel {
  int x, y;
  Rgba colour;
};

// A frame lit as a case says, its triangles checked against the equation.
class LightingFrame : public FixedGlTest {
 protected:
  static void apply(const LightingCase& c);
  static ExpectedPixel draw_triangle(const LightingCase& c);
};

// Sets the lighting state of `c` (lights 1 and 2 as the show uses them, the
// ones `c` does not use switched off).
void LightingFrame::apply(const LightingCase& c) {
  // Identity first, then push and translate: GL_POSITION and GL_SPOT_DIRECTION are transformed by
  // the modelview current at the call, and the pop leaves the triangle drawn under the identity.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glTranslatef(c.light_shift[0], c.light_shift[1], c.light_shift[2]);
  for (size_t i = 0; i < 2; ++i) {
    // Slots GL_LIGHT1 and GL_LIGHT2; GL_LIGHT0 is never touched here, and lights past the second
    // in `c` are ignored.
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i) + 1;
    if (i >= c.lights.size()) {
      glDisable(light);
      continue;
    }
    const LightCase& l = c.lights[i];
    glEnable(light);
    glLightfv(light, GL_POSITION, l.position);
    glLightfv(light, GL_AMBIENT, l.ambient);
    glLightfv(light, GL_DIFFUSE, l.diffuse);
    glLightfv(light, GL_SPECULAR, l.specular);
    // Scalar parameters go through glLightfv as pointers to one float.
    glLightfv(light, GL_CONSTANT_ATTENUATION, &l.attenuation[0]);
    glLightfv(light, GL_LINEAR_ATTENUATION, &l.attenuation[1]);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &l.attenuation[2]);
    glLightfv(light, GL_SPOT_DIRECTION, l.spot_direction);
    glLightfv(light, GL_SPOT_EXPONENT, &l.spot_exponent);
    glLightfv(light, GL_SPOT_CUTOFF, &l.spot_cutoff);
  }
  glPopMatrix();
  glEnable(GL_LIGHTING);
  if (c.normalize) {
    glEnable(GL_NORMALIZE);
  } else {
    glDisable(GL_NORMALIZE);
  }
  // Materials are set before colour material is enabled, so for the tracked terms the glColor4fv
  // below wins.
  glMaterialfv(GL_FRONT, GL_AMBIENT, c.material_ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, c.material_diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, c.material_specular);
  glMaterialfv(GL_FRONT, GL_EMISSION, c.material_emission);
  glMaterialf(GL_FRONT, GL_SHININESS, c.shininess);
  if (c.colour_material) {
    // Both faces track the colour, while the materials above are set for the front, the face
    // one-sided lighting uses.
    glColorMaterial(GL_FRONT_AND_BACK, c.colour_mode);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
  // Given while colour material is enabled, so it feeds the tracked material as well as the
  // current colour.
  glColor4fv(c.colour);
  // The one current normal serves all three corners.
  glNormal3fv(c.normal);
}

// Draws a triangle of about 6 pixels round the pixel at `c.at` under the
// current state; gives that pixel and the equation's colours of the corners
// interpolated to its centre.
ExpectedPixel LightingFrame::draw_triangle(const LightingCase& c) {
  // Snapping to a pixel centre makes the sampled pixel's centre the exact point whose weights are
  // listed below.
  const int px = pixel_of(static_cast<float>(c.at.x));
  const int py = pixel_of(static_cast<float>(c.at.y));
  const Vec3 centre = {centre_of(px), centre_of(py), c.at.z};
  // About 0.2 wide in eye space, 6.4 pixels; 0.25 x (-0.1) + 0.25 x 0.1 + 0.5 x 0 = 0 in x and
  // 0.25 x (-0.1) + 0.25 x (-0.1) + 0.5 x 0.1 = 0 in y, so the weights do give the centre.
  const Vec3 corners[3] = {centre + Vec3{-0.1, -0.1, 0}, centre + Vec3{0.1, -0.1, 0},
                           centre + Vec3{0.0, 0.1, 0}};
  glBegin(GL_TRIANGLES);
  for (const Vec3& v : corners) {
    glVertex3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
  }
  glEnd();

  // Barycentric weights of the pixel centre: (1/4, 1/4, 1/2).
  const double weights[3] = {0.25, 0.25, 0.5};
  double want[4] = {0, 0, 0, 0};
  // Lighting is evaluated at each corner and then interpolated, as Gouraud shading does, not
  // evaluated at the pixel itself.
  for (int i = 0; i < 3; ++i) {
    double lit[4];
    reference(c, corners[i], lit);
    for (int k = 0; k < 4; ++k) want[k] += weights[i] * lit[k];
  }
  // Rounded to the nearest 8-bit level; reference() already clamped to 0..1.
  return {px, py,
          {static_cast<int>(std::lround(want[0] * 255)), static_cast<int>(std::lround(want[1] * 255)),
           static_cast<int>(std::lround(want[2] * 255)), static_cast<int>(std::lround(want[3] * 255))}};
}

class LightingTest : public LightingFrame, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingTest, PixelFollowsTheLightingEquation) {
  const LightingCase& c = GetParam();
  apply(c);
  const ExpectedPixel want = draw_triangle(c);
  read();
  // Two levels of tolerance allow for the GPU's float arithmetic and rasterisation.
  EXPECT_TRUE(same_colour(at(want.x, want.y), want.colour, 2));
}

const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float white[4] = {1, 1, 1, 1};

// `LightCase l{}` keeps the member defaults (no attenuation, no spot) and w = 1 makes the light
// positional.
LightCase positional(float x, float y, float z, const float* amb = grey, const float* dif = half,
                     const float* spe = white) {
  LightCase l{};
  const float p[4] = {x, y, z, 1};
  std::copy(p, p + 4, l.position);
  std::copy(amb, amb + 4, l.ambient);
  std::copy(dif, dif + 4, l.diffuse);
  std::copy(spe, spe + 4, l.specular);
  return l;
}

// The base case: one positional light in front, up and to the right, a normal facing the viewer,
// the colour feeding ambient and diffuse, and a sharp white-ish highlight.
LightingCase show_like(std::string name) {
  LightingCase c;
  c.name = std::move(name);
  c.lights = {positional(2, 4, 5)};
  const float n[3] = {0, 0, 1};
  std::copy(n, n + 3, c.normal);
  const float colour[4] = {0.3f, 0.1f, 0.4f, 1.0f};
  std::copy(colour, colour + 4, c.colour);
  c.colour_material = true;
  const float highlight_colour[4] = {0.8f, 0.8f, 0.8f, 1};
  std::copy(highlight_colour, highlight_colour + 4, c.material_specular);
  c.shininess = 50;
  return c;
}

std::vector<LightingCase> cases() {
  std::vector<LightingCase> all;
  all.push_back(show_like("positional_light_with_highlight"));
  {
    LightingCase c = show_like("unnormalised_normal_with_normalize");
    // Normalised to about (0.707, 0, 0.707) by both the layer and reference().
    const float n[3] = {1.5f, 0.0f, 1.5f};  // a bevel normal, length above 1
    std::copy(n, n + 3, c.normal);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("unnormalised_normal_without_normalize");
    const float n[3] = {0.0f, 0.3f, 0.4f};  // length 0.5: half the diffuse light
    std::copy(n, n + 3, c.normal);
    c.normalize = false;
    // With shininess 1 the highlight scales linearly with the unnormalised n . h.
    c.shininess = 1;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("light_behind_gives_ambient_only");
    const float n[3] = {0, 0, -1};
    std::copy(n, n + 3, c.normal);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("directional_light");
    // w = 0 turns (2, 4, 5) into a direction.
    c.lights[0].position[3] = 0.0f;
    c.at = {0.3, -0.4, -0.5};
    all.push_back(c);
  }
  {
    LightingCase c = show_like("attenuated_light");
    c.lights[0].attenuation[0] = 0.5f;
    c.lights[0].attenuation[1] = 0.2f;
    c.lights[0].attenuation[2] = 0.05f;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("spot_light_inside_its_cone");
    // A light on the z axis; at a vertex near (0.2, 0.1, -0.5), along ≈ 2.5 / 2.51 ≈ 0.996, about
    // 5° off the axis, well inside 30°, and 0.996^8 ≈ 0.97.
    c.lights[0] = positional(0.0f, 0.0f, 2.0f);
    const float d[3] = {0, 0, -1};
    std::copy(d, d + 3, c.lights[0].spot_direction);
    c.lights[0].spot_cutoff = 30.0f;
    c.lights[0].spot_exponent = 8.0f;
    c.at = {0.2, 0.1, -0.5};
    all.push_back(c);
  }
  {
    LightingCase c = show_like("spot_light_outside_its_cone");
    c.lights[0] = positional(0.0f, 0.0f, 2.0f);
    c.lights[0].spot_cutoff = 5.0f;
    c.at = {0.6, 0.5, -0.5};
    all.push_back(c);
  }
  {
    LightingCase c = show_like("two_lights");
    // Behind the triangle: at (0, 0, -0.5) n . (light - vertex) = 3 + 3.2 - 7.75 < 0, so this
    // light adds only its ambient.
    c.lights.push_back(positional(-10, -8, -16, grey, half, half));
    const float n[3] = {-0.3f, -0.4f, 0.5f};
    std::copy(n, n + 3, c.normal);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("positional_and_directional_lights");
    c.lights.push_back(positional(-0.4f, 0.3f, 1.0f, grey, half, half));
    // The directional light sits in the second slot here and in the first in the next case.
    c.lights[1].position[3] = 0.0f;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("directional_then_positional_light");
    c.lights.insert(c.lights.begin(), positional(0.5f, -0.2f, 1.0f, grey, half, half));
    c.lights[0].position[3] = 0.0f;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("attenuated_and_plain_lights");
    c.lights.push_back(positional(-2, 1, 3, grey, half, half));
    c.lights[1].attenuation[0] = 0.4f;
    c.lights[1].attenuation[2] = 0.1f;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("spot_and_plain_lights");
    c.lights.push_back(positional(0.0f, 0.0f, 2.0f, grey, half, half));
    c.lights[1].spot_cutoff = 20.0f;
    c.lights[1].spot_exponent = 4.0f;
    c.at = {0.2, 0.1, -0.5};
    all.push_back(c);
  }
  {
    LightingCase c = show_like("light_placed_under_a_translation");
    // The light at (2, 4, 5) ends up at (-1, 5, 7) in eye space.
    const float shift[3] = {-3, 1, 2};
    std::copy(shift, shift + 3, c.light_shift);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("colour_above_one_clamped_after_lighting");
    // Blue near the centre: 0.3 scene ambient + 0.3 light ambient + 0.5 x 1.5 x 0.78 diffuse ≈
    // 1.18, clamped to 255; specular is zeroed so it plays no part.
    const float colour[4] = {0.0f, 0.2f, 1.5f, 1.0f};
    std::copy(colour, colour + 4, c.colour);
    c.material_specular[0] = c.material_specular[1] = c.material_specular[2] = 0;
    all.push_back(c);
  }
  {
    LightingCase c = show_like("material_without_colour_material");
    c.colour_material = false;
    const float diffuse[4] = {0.6f, 0.3f, 0.1f, 0.7f};
    std::copy(diffuse, diffuse + 4, c.material_diffuse);
    const float emission[4] = {0.1f, 0.0f, 0.2f, 1.0f};
    std::copy(emission, emission + 4, c.material_emission);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("colour_feeds_diffuse_only");
    c.colour_mode = GL_DIFFUSE;
    const float colour[4] = {0.9f, 0.5f, 0.1f, 0.5f};  // alpha from the diffuse colour
    std::copy(colour, colour + 4, c.colour);
    all.push_back(c);
  }
  {
    LightingCase c = show_like("colour_feeds_emission");
    // Emission takes the colour; ambient and diffuse keep the material defaults.
    c.colour_mode = GL_EMISSION;
    all.push_back(c);
  }
  return all;
}

// Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, LightingTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LightingCase>& param_info) {
                           return param_info.param.name;
                         });

// The program a draw uses follows the lights of that draw: one frame with a
// triangle per kind of light, the kind changing between them, each pixel as
// the equation for its own lights.
TEST_F(LightingFrame, EachDrawIsLitByTheLightsOfItsMoment) {
  const LightingCase plain = show_like("plain");
  std::vector<LightingCase> steps;
  for (int i = 0; i < 6; ++i) steps.push_back(plain);
  // With the light at (2, 4, 5) aiming down -z, a 5° cone misses the triangle.
  steps[0].lights[0].spot_cutoff = 5.0f;  // a spot facing away: ambient of the scene only
  steps[2].lights[0].position[3] = 0.0f;  // directional
  steps[3].lights[0].attenuation[1] = 0.6f;
  steps[4].lights.push_back(positional(-1, 2, 1, grey, half, half));
  steps[4].lights[1].position[3] = 0.0f;
  // plain again, after the others, at the last place
  for (size_t i = 0; i < steps.size(); ++i) steps[i].at = {-0.75 + 0.3 * static_cast<double>(i), 0.0, -0.5};

  std::vector<ExpectedPixel> wanted;
  for (const LightingCase& c : steps) {
    apply(c);
    wanted.push_back(draw_triangle(c));
  }
  // One read after all six draws, so the state changes fall between batched draws rather than
  // between frames.
  read();
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(same_colour(at(wanted[i].x, wanted[i].y), wanted[i].colour, 2)) << "draw " << i;
  }
  // The spot facing away darkens its triangle, which the others' lights would not.
  const auto sum = [](const Rgba& p) { return p.r + p.g + p.b; };
  // A margin of 30 on the channel sum, so the check does not pass on near-equal pixels.
  EXPECT_LT(sum(at(wanted[0].x, wanted[0].y)) + 30, sum(at(wanted[1].x, wanted[1].y)));
}

// 0.25 x 255 = 63.75 rounds to 64; -0.5 and 1.5 clamp to 0 and 255.
TEST_F(FixedGlTest, UnlitColourIsClampedAndPassedThrough) {
  glColor4f(1.5f, 0.25f, -0.5f, 1.0f);
  cover_the_view();
  read();
  EXPECT_TRUE(same_colour(at(20, 20), {255, 64, 0, 255}, 1));
}

TEST_F(FixedGlTest, ColourMaterialSwitchedOffKeepsTheLastColour) {
  // With the light giving only ambient, the material's ambient shows directly.
  const float ambient[4] = {1, 1, 1, 1};
  const float black[4] = {0, 0, 0, 1};
  // A directional light along +z whose black diffuse leaves only its ambient.
  const float pos[4] = {0, 0, 1, 0};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
  glLightfv(GL_LIGHT1, GL_POSITION, pos);
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, black);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(0.5f, 0.25f, 0.0f);
  // The material's ambient and diffuse stay at (0.5, 0.25, 0), the colour given while tracking was
  // on: 0.6 x 255 = 153 and 0.3 x 255 = 76.5, about 77.
  glDisable(GL_COLOR_MATERIAL);
  glColor3f(0.0f, 0.0f, 1.0f);  // no longer feeds the material
  cover_the_view();
  read();
  // Ambient 1 x 0.5 plus the scene's 0.2 x 0.5, and so on.
  EXPECT_TRUE(same_colour(at(20, 20), {153, 77, 0, 255}, 1));
}

}  // namespace
