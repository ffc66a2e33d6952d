// The floor under the page's cost: the same triangle streams drawn by Mesa's
// rasteriser here and by the browser's (bench/web_floor.mjs), with nothing of
// the show and no fixed-function layer in between, so that what one costs
// against the other is the rasterisers' own difference.
//
// Each case is drawn at 1024 x 768 into an ES 2 framebuffer (EGL surfaceless,
// llvmpipe) from vertex and index buffers made once, with one program: per
// vertex lighting (one positional light, diffuse and a highlight), the colour
// times a texture or the colour alone. A frame is a clear of colour and depth,
// the case's draws, and one pixel read back (which waits for the frame).
//
// Usage:
//   morvane-floor-bench --export FILE
//       writes the cases (shaders, texture, buffers, states) as JSON for the page
//   morvane-floor-bench [--runs N] [--frames N] [--warmup N]
//       draws each case here; prints "name<TAB>CPU ms per frame<TAB>fps<TAB>mean
//       of the last frame's red, green and blue" per case, after a "renderer<TAB>..." line
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tools/fixed_gl_compare/es2_offscreen.h"

namespace {

constexpr int width = 1024;
constexpr int height = 768;
constexpr int texture_size = 256;
// 48 bytes per vertex; the attribute offsets 0, 3, 6 and 10 in draw_here follow this order.
constexpr int floats_per_vertex = 12;  // position 3, normal 3, colour 4, texture 2

// Lighting is done in eye space, with the eye at the origin looking down -z. The halfway vector
// uses a fixed view direction of +z, ambient adds 0.2, and the highlight is zero wherever the
// diffuse term is zero.
const char vertex_shader[] = R"(attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec4 a_colour;
attribute vec2 a_tex;
uniform mat4 u_projection;
uniform vec3 u_light;
varying vec4 v_colour;
varying vec2 v_tex;
void main() {
  gl_Position = u_projection * vec4(a_position, 1.0);
  vec3 n = normalize(a_normal);
  vec3 to_light = u_light - a_position;
  vec3 vp = to_light / length(to_light);
  vec3 halfway = normalize(vp + vec3(0.0, 0.0, 1.0));
  float lit = max(dot(n, vp), 0.0);
  float shine = lit > 0.0 ? pow(max(dot(n, halfway), 0.0), 20.0) : 0.0;
  v_colour = clamp(vec4(a_colour.rgb * (0.2 + lit) + vec3(shine), a_colour.a), 0.0, 1.0);
  v_tex = a_tex;
}
)";

// With "#define TEXTURE" in front for the textured cases.
const char fragment_shader[] = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_tex;
#ifdef TEXTURE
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
// Passed as a separate source string ahead of the fragment shader, switching its #ifdef branches.
const char texture_define[] = "#define TEXTURE\n";

struct FloorCase {
  const char* name;
  int layers;  // full-screen sheets, drawn back to front (each one passes the depth test)
  int columns, rows;  // quads per sheet
  bool textured;
  bool added;  // blended with GL_SRC_ALPHA, GL_ONE
};

// A 32 × 24 sheet is 768 quads, or 1536 triangles; 200 × 100 quads is 20 000 quads, or 40 000
// triangles.
const FloorCase cases[] = {
    {"3 full-screen sheets, lit, textured", 3, 32, 24, true, false},
    {"3 full-screen sheets, lit", 3, 32, 24, false, false},
    {"3 full-screen sheets, lit, textured, added", 3, 32, 24, true, true},
    {"40 000 small lit triangles, one sheet", 1, 200, 100, false, false},
};

// Interleaved vertices with 16-bit indices, so the vertex count across all sheets must stay within
// 65536: 3 × 825 here, or 201 × 101.
struct Stream {
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
};

// Sheets facing the viewer, each filling the view at its depth, the farthest
// first; normals and colours vary over them so that the lighting does.
Stream make_stream(const FloorCase& c) {
  Stream s;
  const double tan_half = std::tan(22.5 * 3.14159265358979323846 / 180.0);
  for (int layer = 0; layer < c.layers; ++layer) {
    // With 3 layers the depths are 3.0, 2.5 and 2.0, so layer 0 is farthest and each later sheet
    // passes the depth test.
    const double depth = 2.0 + 0.5 * (c.layers - 1 - layer);
    // Half the view height at this depth for a 45-degree field, made 2% larger so that the sheet's
    // edges fall outside the view.
    const double half_h = depth * tan_half * 1.02;
    const double half_w = half_h * width / height;
    // Index of this sheet's first vertex; the quad indices below are offset from it.
    const auto first = static_cast<uint16_t>(s.vertices.size() / floats_per_vertex);
    for (int j = 0; j <= c.rows; ++j) {
      for (int i = 0; i <= c.columns; ++i) {
        const double u = static_cast<double>(i) / c.columns;
        const double v = static_cast<double>(j) / c.rows;
        // Left unnormalised; the vertex shader normalises it.
        const double n[3] = {0.3 * std::sin(6.0 * u + layer), 0.3 * std::cos(5.0 * v), 1.0};
        // Alpha 0.6 only in added cases, so blending mixes the sheets. Texture coordinates run to
        // 4 and 3, so the default repeat wrap tiles the texture 4 by 3 times.
        const float vertex[floats_per_vertex] = {
            static_cast<float>((2 * u - 1) * half_w), static_cast<float>((2 * v - 1) * half_h),
            static_cast<float>(-depth), static_cast<float>(n[0]), static_cast<float>(n[1]),
            static_cast<float>(n[2]), static_cast<float>(0.5 + 0.5 * std::sin(5.0 * u + layer)),
            static_cast<float>(0.5 + 0.5 * std::cos(4.0 * v)), 0.6f, c.added ? 0.6f : 1.0f,
            static_cast<float>(4 * u), static_cast<float>(3 * v)};
        s.vertices.insert(s.vertices.end(), vertex, vertex + floats_per_vertex);
      }
    }
    for (int j = 0; j < c.rows; ++j) {
      for (int i = 0; i < c.columns; ++i) {
        // a is a quad's lower-left vertex, b the one to its right, d the one above and e the
        // diagonal. With 32 columns a row holds 33 vertices. Both triangles share the a–e diagonal
        // and wind the same way.
        const auto a = static_cast<uint16_t>(first + j * (c.columns + 1) + i);
        const auto b = static_cast<uint16_t>(a + 1);
        const auto d = static_cast<uint16_t>(a + c.columns + 1);
        const auto e = static_cast<uint16_t>(d + 1);
        const uint16_t quad[6] = {a, b, e, a, e, d};
        s.indices.insert(s.indices.end(), quad, quad + 6);
      }
    }
  }
  return s;
}

// An RGB picture with detail at every scale the sheets show it.
std::vector<uint8_t> make_texture() {
  std::vector<uint8_t> rgb(texture_size * texture_size * 3);
  for (int y = 0; y < texture_size; ++y) {
    for (int x = 0; x < texture_size; ++x) {
      uint8_t* p = &rgb[(y * texture_size + x) * 3];
      // XOR gives detail at every pixel, the sine product varies over tens of pixels, and the
      // third channel is a diagonal ramp.
      p[0] = static_cast<uint8_t>(x ^ y);
      p[1] = static_cast<uint8_t>(128 + 127 * std::sin(x * 0.1) * std::cos(y * 0.07));
      p[2] = static_cast<uint8_t>((x * 3 + y * 5) & 0xff);
    }
  }
  return rgb;
}

// gluPerspective(45, 4:3, 0.5, 20), column-major.
void projection(float m[16]) {
  // f is about 2.414. The x scale divides by the 4:3 aspect, and m[11] = -1 makes w = -z.
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  const double near = 0.5, far = 20.0;
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = static_cast<float>(f * height / width);
  m[5] = static_cast<float>(f);
  m[10] = static_cast<float>((far + near) / (near - far));
  m[11] = -1.0f;
  m[14] = static_cast<float>(2 * far * near / (near - far));
}
const float light[3] = {1.0f, 1.5f, 0.5f};

std::string base64(const void* data, size_t size) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* in = static_cast<const uint8_t*>(data);
  std::string out;
  for (size_t i = 0; i < size; i += 3) {
    // Three bytes make 24 bits, and missing bytes count as zero. Four input bytes give 8
    // characters, the last two "==".
    const uint32_t n = (in[i] << 16) | (i + 1 < size ? in[i + 1] << 8 : 0) | (i + 2 < size ? in[i + 2] : 0);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < size ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < size ? digits[n & 63] : '=';
  }
  return out;
}

// Only newline, double quote and backslash are escaped; other control characters pass through
// unchanged.
std::string json_string(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      out += "\\n";
    } else {
      if (*p == '"' || *p == '\\') out += '\\';
      out += *p;
    }
  }
  return out + "\"";
}

// The cases as the page draws them. Buffers little-endian, as both sides are.
bool export_cases(const char* path) {
  // Written under a staged name and renamed at the end, so the path only ever receives a complete
  // file.
  const std::string staged = std::string(path) + ".partial";
  FILE* out = std::fopen(staged.c_str(), "w");
  if (out == nullptr) {
    std::perror(path);
    return false;
  }
  float m[16];
  projection(m);
  const std::vector<uint8_t> texture = make_texture();
  std::fprintf(out, "{\"width\": %d, \"height\": %d, \"projection\": [", width, height);
  // Nine significant digits let each float read back as exactly the same value.
  for (int k = 0; k < 16; ++k) std::fprintf(out, "%s%.9g", k ? ", " : "", m[k]);
  std::fprintf(out, "], \"light\": [%.9g, %.9g, %.9g], \"textureSize\": %d, \"texture\": \"%s\",\n",
               light[0], light[1], light[2], texture_size,
               base64(texture.data(), texture.size()).c_str());
  std::fprintf(out, "\"vertexShader\": %s,\n\"fragmentShader\": %s,\n\"textureDefine\": %s,\n\"cases\": [\n",
               json_string(vertex_shader).c_str(), json_string(fragment_shader).c_str(),
               json_string(texture_define).c_str());
  bool first = true;
  for (const FloorCase& c : cases) {
    const Stream s = make_stream(c);
    std::fprintf(out, "%s{\"name\": %s, \"textured\": %s, \"added\": %s, \"vertices\": \"%s\", \"indices\": \"%s\"}",
                 first ? "" : ",\n", json_string(c.name).c_str(), c.textured ? "true" : "false",
                 c.added ? "true" : "false",
                 base64(s.vertices.data(), s.vertices.size() * sizeof(float)).c_str(),
                 base64(s.indices.data(), s.indices.size() * sizeof(uint16_t)).c_str());
    first = false;
  }
  std::fprintf(out, "\n]}\n");
  // fclose flushes the buffered output, so a failed write shows up here before the rename.
  if (std::fclose(out) != 0 || std::rename(staged.c_str(), path) != 0) {
    std::perror(path);
    std::remove(staged.c_str());
    return false;
  }
  return true;
}

GLuint compile(GLenum stage, const char* prefix, const char* source) {
  const GLuint shader = glCreateShader(stage);
  // The prefix goes in as its own string, so the define precedes the source without copying it.
  const char* parts[2] = {prefix, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "morvane-floor-bench: shader: %s\n", log);
    std::exit(1);
  }
  return shader;
}

GLuint make_program(bool textured) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, "", vertex_shader));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, textured ? texture_define : "", fragment_shader));
  const char* names[4] = {"a_position", "a_normal", "a_colour", "a_tex"};
  // Binding before the link pins the locations to 0–3, matching the attribute pointers that
  // draw_here sets by index.
  for (GLuint k = 0; k < 4; ++k) glBindAttribLocation(program, k, names[k]);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::fprintf(stderr, "morvane-floor-bench: the program does not link\n");
    std::exit(1);
  }
  return program;
}

double process_cpu_seconds() {
  timespec ts{};
  // Counts the CPU time of every thread in the process, driver threads included, not just this
  // one.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void draw_frame(GLsizei index_count) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, nullptr);
  uint8_t pixel[4];
  // Reading one pixel back waits for the frame to finish, so the timing covers rendering, not just
  // submission.
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

int draw_here(int runs, int frames, int warmup) {
  if (!es2_offscreen_open(width, height)) return 1;
  std::printf("renderer\t%s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  float m[16];
  projection(m);
  GLuint programs[2];
  // Uniforms stay in each program object, so they are set once here. The sampler uses unit 0,
  // where the texture is bound.
  for (int textured = 0; textured < 2; ++textured) {
    programs[textured] = make_program(textured != 0);
    glUseProgram(programs[textured]);
    glUniformMatrix4fv(glGetUniformLocation(programs[textured], "u_projection"), 1, GL_FALSE, m);
    glUniform3fv(glGetUniformLocation(programs[textured], "u_light"), 1, light);
    if (textured) glUniform1i(glGetUniformLocation(programs[textured], "u_texture"), 0);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const std::vector<uint8_t> picture = make_texture();
  // Rows are read tightly packed, as make_texture lays them out.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texture_size, texture_size, 0, GL_RGB, GL_UNSIGNED_BYTE,
               picture.data());
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.1f, 1.0f);
  glEnable(GL_DEPTH_TEST);
  // Both buffers stay bound. Each case refills them with glBufferData, so the attribute pointers
  // set once below keep applying.
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  const int offsets[4] = {0, 3, 6, 10};
  const int sizes[4] = {3, 3, 4, 2};
  for (GLuint k = 0; k < 4; ++k) {
    glVertexAttribPointer(k, sizes[k], GL_FLOAT, GL_FALSE, floats_per_vertex * sizeof(float),
                          reinterpret_cast<const void*>(offsets[k] * sizeof(float)));
    glEnableVertexAttribArray(k);
  }
  for (const FloorCase& c : cases) {
    const Stream s = make_stream(c);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(float)),
                 s.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint16_t)),
                 s.indices.data(), GL_STATIC_DRAW);
    glUseProgram(programs[c.textured ? 1 : 0]);
    // Blending is set per case, because the previous case may have left it on.
    if (c.added) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    const auto count = static_cast<GLsizei>(s.indices.size());
    // Warm-up frames are drawn but not timed.
    for (int k = 0; k < warmup; ++k) draw_frame(count);
    const double cpu_start = process_cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    // runs only multiplies the frame count; all runs × frames frames are timed as one block.
    for (int k = 0; k < runs * frames; ++k) draw_frame(count);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu = process_cpu_seconds() - cpu_start;
    // The picture's mean colour: the page's must be the same, or it drew something else.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    es2_offscreen_read(rgba.data());
    double sum = 0;
    // Alpha is skipped; dividing by 3 × width × height gives a mean from 0 to 255.
    for (size_t k = 0; k < rgba.size(); ++k) sum += (k % 4 == 3) ? 0 : rgba[k];
    // CPU milliseconds per frame, frames per second from wall-clock time, then the mean colour.
    std::printf("%s\t%.3f\t%.1f\t%.2f\n", c.name, cpu * 1000.0 / (runs * frames), runs * frames / wall,
                sum / (3.0 * width * height));
    std::fflush(stdout);
  }
  es2_offscreen_close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for non-numeric text, which the range check below rejects for runs and frames.
  int runs = 3, frames = 60, warmup = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    // Export returns at once; any other options, before or after it, have no effect.
    if (arg == "--export" && has_value) return export_cases(argv[++i]) ? 0 : 1;
    if (arg == "--runs" && has_value) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--frames" && has_value) {
      frames = std::atoi(argv[++i]);
    } else if (arg == "--warmup" && has_value) {
      warmup = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: morvane-floor-bench --export FILE | [--runs N] [--frames N] [--warmup N]\n");
      return 2;
    }
  }
  // A warm-up of 0 is allowed.
  if (runs < 1 || frames < 1 || warmup < 0) {
    std::fprintf(stderr, "morvane-floor-bench: runs and frames must be at least 1\n");
    return 2;
  }
  return draw_here(runs, frames, warmup);
}
