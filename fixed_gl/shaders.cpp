#include "fixed_gl/shaders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "fixed_gl/state.h"

namespace {

// The vertex stage: OpenGL 1.1's lighting equation for one-sided lighting
// with the viewer at infinity, per vertex, in eye space. The parts of a
// light's term that the current lights cannot use are left out by the key
// (a directional light's branch when every light is positional, attenuation
// when every factor is (1, 0, 0), the spot when no light is one): on a
// rasteriser without a GPU the vertex stage runs on the CPU, and what it
// leaves out it does not compute. Each light's term is written out once per
// light with constant indices, not looped over.
const char vertex_body[] = R"(
attribute vec3 a_eye;
attribute vec3 a_normal;
attribute vec4 a_colour;
attribute vec2 a_tex;
uniform mat4 u_projection;
varying vec4 v_colour;
#ifdef TEXTURE
varying vec2 v_tex;
#endif
#ifdef LIGHTING
uniform vec4 u_scene_ambient;
uniform vec4 u_material_ambient;
uniform vec4 u_material_diffuse;
uniform vec4 u_material_specular;
uniform vec4 u_material_emission;
uniform float u_shininess;
#if LIGHTS > 0
uniform vec4 u_light_position[LIGHTS];
uniform vec4 u_light_ambient[LIGHTS];
uniform vec4 u_light_diffuse[LIGHTS];
uniform vec4 u_light_specular[LIGHTS];
uniform vec3 u_light_attenuation[LIGHTS];
uniform vec4 u_light_spot[LIGHTS];  // unit direction, cosine of the cut-off (-1: no spot)
uniform float u_light_spot_exponent[LIGHTS];

// One light's ambient and diffuse part added to `colour`, its highlight to
// `highlight`.
void add_light(vec4 p, vec3 k, vec4 spot, float spot_exponent, vec3 light_ambient,
               vec3 light_diffuse, vec3 light_specular, vec3 n, vec3 ambient, vec3 diffuse,
               vec3 specular, inout vec3 colour, inout vec3 highlight) {
  vec3 vp;
  float attenuation = 1.0;
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  if (p.w != 0.0) {
#endif
#ifdef POSITIONAL
    vec3 to_light = p.xyz / p.w - a_eye;
    float distance = length(to_light);
    vp = to_light / distance;
#ifdef ATTENUATION
    attenuation = 1.0 / (k.x + k.y * distance + k.z * distance * distance);
#endif
#ifdef SPOT
    if (spot.w > -1.0) {
      float along = dot(-vp, spot.xyz);
      attenuation *= along >= spot.w ? pow(max(along, 0.0), spot_exponent) : 0.0;
    }
#endif
#endif
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  } else {
#endif
#ifdef DIRECTIONAL
    vp = normalize(p.xyz);
#endif
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  }
#endif
  vec3 halfway = normalize(vp + vec3(0.0, 0.0, 1.0));
  float n_dot_vp = dot(n, vp);
  float n_dot_h = dot(n, halfway);
  float lit = max(n_dot_vp, 0.0);
  float shine = n_dot_vp > 0.0 ? pow(max(n_dot_h, 0.0), clamp(u_shininess, -128.0, 128.0)) : 0.0;
  colour += attenuation * (light_ambient * ambient + lit * (light_diffuse * diffuse));
  highlight += attenuation * shine * (light_specular * specular);
}

#define ADD_LIGHT(i) add_light(u_light_position[i], u_light_attenuation[i], u_light_spot[i], u_light_spot_exponent[i], u_light_ambient[i].rgb, u_light_diffuse[i].rgb, u_light_specular[i].rgb, n, ambient.rgb, diffuse.rgb, specular.rgb, colour, highlight)
#endif
#endif
void main() {
  gl_Position = u_projection * vec4(a_eye, 1.0);
#ifdef TEXTURE
  v_tex = a_tex;
#endif
#ifdef LIGHTING
#ifdef TRACK_AMBIENT
  vec4 ambient = a_colour;
#else
  vec4 ambient = u_material_ambient;
#endif
#ifdef TRACK_DIFFUSE
  vec4 diffuse = a_colour;
#else
  vec4 diffuse = u_material_diffuse;
#endif
#ifdef TRACK_SPECULAR
  vec4 specular = a_colour;
#else
  vec4 specular = u_material_specular;
#endif
#ifdef TRACK_EMISSION
  vec4 emission = a_colour;
#else
  vec4 emission = u_material_emission;
#endif
#ifdef NORMALIZE
  vec3 n = normalize(a_normal);
#else
  vec3 n = a_normal;
#endif
  vec3 colour = emission.rgb + u_scene_ambient.rgb * ambient.rgb;
  vec3 highlight = vec3(0.0);
#if LIGHTS > 0
  ADD_LIGHT(0);
#endif
#if LIGHTS > 1
  ADD_LIGHT(1);
#endif
#if LIGHTS > 2
  ADD_LIGHT(2);
#endif
#if LIGHTS > 3
  ADD_LIGHT(3);
#endif
#if LIGHTS > 4
  ADD_LIGHT(4);
#endif
#if LIGHTS > 5
  ADD_LIGHT(5);
#endif
#if LIGHTS > 6
  ADD_LIGHT(6);
#endif
#if LIGHTS > 7
  ADD_LIGHT(7);
#endif
  v_colour = clamp(vec4(colour + highlight, diffuse.a), 0.0, 1.0);
#else
  v_colour = clamp(a_colour, 0.0, 1.0);
#endif
}
)";

static_assert(max_lights == 8, "the vertex stage writes out eight light terms");

// The fragment stage: the texture environment GL_MODULATE.
const char fragment_body[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_colour;
#ifdef TEXTURE
varying vec2 v_tex;
uniform sampler2D u_texture;
#endif
void main() {
#ifdef TEXTURE
  gl_FragColor = v_colour * texture2D(u_texture, v_tex);
#else
  gl_FragColor = v_colour;
#endif
}
)";

struct Program {
  ShaderKey key;
  GLuint name;
  uint32_t serial;  // shader_state_serial of the uniforms it holds
  GLint projection;
  GLint scene_ambient, material_ambient, material_diffuse, material_specular, material_emission;
  GLint shininess;
  GLint light_position, light_ambient, light_diffuse, light_specular, light_attenuation;
  GLint light_spot, light_spot_exponent;
  GLint texture;
};

constexpr int max_programs = 64;
Program programs[max_programs];
int program_count = 0;
GLuint current_program = 0;
bool reported_failure = false;

bool same_key(const ShaderKey& a, const ShaderKey& b) {
  return a.lighting == b.lighting && a.texture == b.texture && a.normalize == b.normalize &&
         a.light_count == b.light_count && a.tracking == b.tracking && a.light_kinds == b.light_kinds;
}

// The #defines of a key, in front of both stages.
void write_defines(const ShaderKey& key, char* out, size_t size) {
  std::snprintf(out, size, "#define LIGHTS %d\n%s%s%s%s%s%s%s%s%s%s%s", key.light_count,
                key.light_kinds & light_positional ? "#define POSITIONAL\n" : "",
                key.light_kinds & light_directional ? "#define DIRECTIONAL\n" : "",
                key.light_kinds & light_attenuated ? "#define ATTENUATION\n" : "",
                key.light_kinds & light_spot ? "#define SPOT\n" : "",
                key.lighting ? "#define LIGHTING\n" : "", key.texture ? "#define TEXTURE\n" : "",
                key.normalize ? "#define NORMALIZE\n" : "",
                key.tracking & track_ambient ? "#define TRACK_AMBIENT\n" : "",
                key.tracking & track_diffuse ? "#define TRACK_DIFFUSE\n" : "",
                key.tracking & track_specular ? "#define TRACK_SPECULAR\n" : "",
                key.tracking & track_emission ? "#define TRACK_EMISSION\n" : "");
}

void report(const char* what, const char* log) {
  if (reported_failure) return;
  reported_failure = true;
  std::fprintf(stderr, "fixed_gl: %s failed: %s\n", what, log);
}

GLuint compile(GLenum stage, const char* defines, const char* body) {
  const GLuint shader = glCreateShader(stage);
  const char* parts[3] = {"#version 100\n", defines, body};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    report(stage == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool make_program(const ShaderKey& key, Program& p) {
  char defines[512];
  write_defines(key, defines, sizeof defines);
  const GLuint vertex = compile(GL_VERTEX_SHADER, defines, vertex_body);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, defines, fragment_body);
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return false;
  }
  const GLuint name = glCreateProgram();
  glAttachShader(name, vertex);
  glAttachShader(name, fragment);
  glBindAttribLocation(name, attribute_eye, "a_eye");
  glBindAttribLocation(name, attribute_normal, "a_normal");
  glBindAttribLocation(name, attribute_colour, "a_colour");
  glBindAttribLocation(name, attribute_tex, "a_tex");
  glLinkProgram(name);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = "";
    glGetProgramInfoLog(name, sizeof log, nullptr, log);
    report("program link", log);
    glDeleteProgram(name);
    return false;
  }
  p = Program{};
  p.key = key;
  p.name = name;
  p.serial = fgl_state.shader_state_serial - 1;  // never current: the first use uploads
  p.projection = glGetUniformLocation(name, "u_projection");
  p.scene_ambient = glGetUniformLocation(name, "u_scene_ambient");
  p.material_ambient = glGetUniformLocation(name, "u_material_ambient");
  p.material_diffuse = glGetUniformLocation(name, "u_material_diffuse");
  p.material_specular = glGetUniformLocation(name, "u_material_specular");
  p.material_emission = glGetUniformLocation(name, "u_material_emission");
  p.shininess = glGetUniformLocation(name, "u_shininess");
  p.light_position = glGetUniformLocation(name, "u_light_position");
  p.light_ambient = glGetUniformLocation(name, "u_light_ambient");
  p.light_diffuse = glGetUniformLocation(name, "u_light_diffuse");
  p.light_specular = glGetUniformLocation(name, "u_light_specular");
  p.light_attenuation = glGetUniformLocation(name, "u_light_attenuation");
  p.light_spot = glGetUniformLocation(name, "u_light_spot");
  p.light_spot_exponent = glGetUniformLocation(name, "u_light_spot_exponent");
  p.texture = glGetUniformLocation(name, "u_texture");
  return true;
}

Program* find_or_make(const ShaderKey& key) {
  for (int i = 0; i < program_count; ++i) {
    if (same_key(programs[i].key, key)) return programs[i].name != 0 ? &programs[i] : nullptr;
  }
  if (program_count == max_programs) return nullptr;
  Program& p = programs[program_count++];
  if (!make_program(key, p)) {
    p = Program{};
    p.key = key;  // remembered as failed: not compiled again every batch
    return nullptr;
  }
  return &p;
}

void upload_uniforms(Program& p) {
  const FixedState& s = fgl_state;
  glUniformMatrix4fv(p.projection, 1, GL_FALSE, s.projection[s.projection_top].m);
  if (p.texture >= 0) glUniform1i(p.texture, 0);
  if (!p.key.lighting) return;
  const Material& m = s.material;
  glUniform4fv(p.scene_ambient, 1, s.scene_ambient);
  glUniform4fv(p.material_ambient, 1, m.ambient);
  glUniform4fv(p.material_diffuse, 1, m.diffuse);
  glUniform4fv(p.material_specular, 1, m.specular);
  glUniform4fv(p.material_emission, 1, m.emission);
  glUniform1f(p.shininess, m.shininess);
  if (p.key.light_count == 0) return;
  float position[max_lights][4], ambient[max_lights][4], diffuse[max_lights][4];
  float specular[max_lights][4], attenuation[max_lights][3], spot[max_lights][4];
  float exponent[max_lights];
  int n = 0;
  for (const Light& l : s.lights) {
    if (!l.enabled) continue;
    std::memcpy(position[n], l.position, sizeof position[n]);
    std::memcpy(ambient[n], l.ambient, sizeof ambient[n]);
    std::memcpy(diffuse[n], l.diffuse, sizeof diffuse[n]);
    std::memcpy(specular[n], l.specular, sizeof specular[n]);
    std::memcpy(attenuation[n], l.attenuation, sizeof attenuation[n]);
    const float* d = l.spot_direction;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    spot[n][0] = d[0] * inverse;
    spot[n][1] = d[1] * inverse;
    spot[n][2] = d[2] * inverse;
    spot[n][3] = l.spot_cutoff >= 180.0f
                     ? -2.0f
                     : static_cast<float>(std::cos(l.spot_cutoff * 3.14159265358979323846 / 180.0));
    exponent[n] = l.spot_exponent;
    ++n;
  }
  glUniform4fv(p.light_position, n, position[0]);
  glUniform4fv(p.light_ambient, n, ambient[0]);
  glUniform4fv(p.light_diffuse, n, diffuse[0]);
  glUniform4fv(p.light_specular, n, specular[0]);
  glUniform3fv(p.light_attenuation, n, attenuation[0]);
  glUniform4fv(p.light_spot, n, spot[0]);
  glUniform1fv(p.light_spot_exponent, n, exponent);
}

}  // namespace

ShaderKey current_shader_key() {
  const FixedState& s = fgl_state;
  ShaderKey key{};
  key.lighting = s.lighting;
  key.texture = s.texture_2d && s.bound_texture != 0;
  if (s.lighting) {
    key.normalize = s.normalize;
    for (const Light& l : s.lights) {
      if (!l.enabled) continue;
      ++key.light_count;
      if (l.position[3] == 0.0f) {
        key.light_kinds |= light_directional;
        continue;
      }
      key.light_kinds |= light_positional;
      if (l.attenuation[0] != 1.0f || l.attenuation[1] != 0.0f || l.attenuation[2] != 0.0f) {
        key.light_kinds |= light_attenuated;
      }
      if (l.spot_cutoff < 180.0f) key.light_kinds |= light_spot;
    }
    if (s.colour_material) {
      switch (s.colour_material_mode) {
        case GL_AMBIENT: key.tracking = track_ambient; break;
        case GL_DIFFUSE: key.tracking = track_diffuse; break;
        case GL_SPECULAR: key.tracking = track_specular; break;
        case GL_EMISSION: key.tracking = track_emission; break;
        default: key.tracking = track_ambient | track_diffuse; break;
      }
    }
  }
  return key;
}

GLuint use_program_for(const ShaderKey& key) {
  Program* p = find_or_make(key);
  if (p == nullptr) return 0;
  if (current_program != p->name) {
    glUseProgram(p->name);
    current_program = p->name;
  }
  if (p->serial != fgl_state.shader_state_serial) {
    upload_uniforms(*p);
    p->serial = fgl_state.shader_state_serial;
  }
  return p->name;
}

void prepare_all_programs() {
  // Lighting with one or two positional lights (no attenuation, no spot) and
  // ambient-and-diffuse tracking, or none; unlit; each with and without a
  // texture and normalisation.
  for (int texture = 0; texture < 2; ++texture) {
    find_or_make(ShaderKey{false, texture != 0, false, 0, 0, 0});
    for (int normalize = 0; normalize < 2; ++normalize) {
      for (uint8_t lights = 0; lights <= 2; ++lights) {
        const uint8_t kinds = lights > 0 ? uint8_t{light_positional} : uint8_t{0};
        for (uint8_t tracking : {uint8_t{0}, uint8_t{track_ambient | track_diffuse}}) {
          find_or_make(ShaderKey{true, texture != 0, normalize != 0, lights, tracking, kinds});
        }
      }
    }
  }
}

void release_programs() {
  for (int i = 0; i < program_count; ++i) {
    if (programs[i].name != 0) glDeleteProgram(programs[i].name);
  }
  program_count = 0;
  current_program = 0;
  reported_failure = false;
}
