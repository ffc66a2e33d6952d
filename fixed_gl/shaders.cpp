/*
 * Keeps one linked GLSL ES program per ShaderKey. current_shader_key reads the fixed-function
 * state into a key. use_program_for finds or builds the matching program, binds it if another is
 * bound, and re-uploads its uniforms when fgl_state.shader_state_serial differs from the serial
 * the program last saw. Both stages get the same #define block made from the key. Keys that fail
 * to build are cached as failed, and release_programs deletes every program and empties the cache.
 */
#include "fixed_gl/shaders.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fixed_gl/glsl_sources.h"  // vertex_glsl, fragment_glsl: the build embeds glsl/*.glsl
#include "fixed_gl/state.h"

namespace {

// upload_uniforms sizes its per-light arrays by max_lights, and the shader sources are written for
// exactly eight.
static_assert(max_lights == 8, "the vertex stage writes out eight light terms");

// One cached program with its uniform locations; name 0 marks a key whose build failed.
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

// Compares field by field, so a new ShaderKey field must be added here as well or distinct keys
// will share a program.
bool same_key(const ShaderKey& a, const ShaderKey& b) {
  return a.lighting == b.lighting && a.texture == b.texture && a.normalize == b.normalize &&
         a.light_count == b.light_count && a.tracking == b.tracking && a.light_kinds == b.light_kinds;
}

// The #defines of a key, in front of both stages.
void write_defines(const ShaderKey& key, char* out, size_t size) {
  // snprintf truncates at `size` rather than overflowing the 512-byte buffer make_program passes.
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

// Only the first failure is printed; release_programs allows the next one to print.
void report(const char* what, const char* log) {
  if (reported_failure) return;
  reported_failure = true;
  std::fprintf(stderr, "fixed_gl: %s failed: %s\n", what, log);
}

GLuint compile(GLenum stage, const char* defines, const char* body) {
  const GLuint shader = glCreateShader(stage);
  // #version must come first in the source, so it is its own part ahead of the defines. The null
  // length array makes each part read up to its terminator.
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
  const GLuint vertex = compile(GL_VERTEX_SHADER, defines, vertex_glsl);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, defines, fragment_glsl);
  // If one stage fails, the stage that did compile is deleted too, so nothing leaks.
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return false;
  }
  const GLuint name = glCreateProgram();
  glAttachShader(name, vertex);
  glAttachShader(name, fragment);
  // Attribute locations take effect at link time, so they are bound before glLinkProgram.
  glBindAttribLocation(name, attribute_eye, "a_eye");
  glBindAttribLocation(name, attribute_normal, "a_normal");
  glBindAttribLocation(name, attribute_colour, "a_colour");
  glBindAttribLocation(name, attribute_tex, "a_tex");
  glLinkProgram(name);
  // The shaders stay attached to the linked program, so they can be flagged for deletion now.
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
  // A uniform that the key's defines compile out yields -1, and GL ignores uploads to location -1.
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
    // A remembered failure returns null at once instead of being rebuilt for every batch.
    if (same_key(programs[i].key, key)) return programs[i].name != 0 ? &programs[i] : nullptr;
  }
  // With the table full, any new key gets no program and use_program_for returns 0.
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
  // The sampler always reads texture unit 0.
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
  // Enabled lights are packed into consecutive slots in light-index order, so slot n is not
  // necessarily GL_LIGHT0 + n.
  for (const Light& l : s.lights) {
    if (!l.enabled) continue;
    std::memcpy(position[n], l.position, sizeof position[n]);
    std::memcpy(ambient[n], l.ambient, sizeof ambient[n]);
    std::memcpy(diffuse[n], l.diffuse, sizeof diffuse[n]);
    std::memcpy(specular[n], l.specular, sizeof specular[n]);
    std::memcpy(attenuation[n], l.attenuation, sizeof attenuation[n]);
    const float* d = l.spot_direction;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero-length spot direction uploads as the zero vector rather than dividing by zero.
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    spot[n][0] = d[0] * inverse;
    spot[n][1] = d[1] * inverse;
    spot[n][2] = d[2] * inverse;
    // A cutoff of 180 or more uploads -2, which no cosine can equal. Otherwise the cosine of the
    // cutoff is uploaded, about 0.707 for 45 degrees.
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
  // Texturing counts only when it is enabled and a texture name other than 0 is bound.
  key.texture = s.texture_2d && s.bound_texture != 0;
  if (s.lighting) {
    key.normalize = s.normalize;
    for (const Light& l : s.lights) {
      if (!l.enabled) continue;
      ++key.light_count;
      // For a directional light (w = 0), attenuation and spot settings never reach the key.
      if (l.position[3] == 0.0f) {
        key.light_kinds |= light_directional;
        continue;
      }
      key.light_kinds |= light_positional;
      // Anything other than the constant-1 default marks the key as attenuated.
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
        // Every other mode, including GL_AMBIENT_AND_DIFFUSE, tracks both ambient and diffuse.
        default: key.tracking = track_ambient | track_diffuse; break;
      }
    }
  }
  return key;
}

AttributesRead attributes_read(const ShaderKey& key) {
  AttributesRead read{};
  read.normal = key.lighting && key.light_count > 0;        // only the lights' terms use it
  read.colour = !key.lighting || key.tracking != track_none;  // else the material's colours
  read.tex = key.texture;
  return read;
}

GLuint use_program_for(const ShaderKey& key) {
  Program* p = find_or_make(key);
  if (p == nullptr) return 0;
  if (current_program != p->name) {
    glUseProgram(p->name);
    current_program = p->name;
  }
  // The uniforms are uploaded only when fixed state changed since this program's last upload. A
  // new program starts one serial behind, so its first use always uploads.
  if (p->serial != fgl_state.shader_state_serial) {
    upload_uniforms(*p);
    p->serial = fgl_state.shader_state_serial;
  }
  return p->name;
}

// Also clears the bound-program record and the failure-report flag, so the next use rebuilds and
// binds from scratch.
void release_programs() {
  for (int i = 0; i < program_count; ++i) {
    if (programs[i].name != 0) glDeleteProgram(programs[i].name);
  }
  program_count = 0;
  current_program = 0;
  reported_failure = false;
}
