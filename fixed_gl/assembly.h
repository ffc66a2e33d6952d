#pragma once
// Primitive assembly: turns the vertices of one glBegin/glEnd into triangles,
// split the way Mesa splits them: quads along 0-2 (or along 1-3, see
// quads_along_1_3), quad strips along 2i..2i+3, fans and polygons around their
// first vertex, strips with every second triangle turned so that all keep the
// winding of the first.
//
// The sink receives vertices and triangles: the batch in immediate mode, a
// display list's store while compiling. It provides
//   bool has_room(int vertices, int indices);
//   uint16_t push(const Vertex&);          // its number in the sink
//   Vertex get(uint16_t number);           // (or a reference to it)
//   void triangle(uint16_t, uint16_t, uint16_t);
//   void restart();                        // finish what it holds, start empty
// When the sink is full in the middle of a primitive, the vertices the next
// triangles still need are carried over into the restarted sink.
#include <cstdint>

#include "fixed_gl/es2.h"

// True for the modes that make triangles; points and lines make none.
inline bool is_polygon_mode(GLenum mode) {
  return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN ||
         mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON;
}

template <typename Vertex>
struct PrimitiveAssembler {
  GLenum mode = GL_TRIANGLES;
  uint32_t count = 0;    // vertices given since glBegin
  uint16_t first = 0;    // sink number of vertex 0
  uint16_t last[3] = {}; // sink numbers of the three latest vertices, newest last
  // Quads as (0, 1, 3) and (1, 2, 3) instead of (0, 1, 2) and (0, 2, 3). Mesa
  // splits a quad along 1-3 where it clips the draw and in display lists.
  bool quads_along_1_3 = false;

  void begin(GLenum m) {
    mode = m;
    count = 0;
  }

  template <typename Sink>
  void add(Sink& sink, const Vertex& v) {
    if (!is_polygon_mode(mode)) return;
    if (!sink.has_room(1, 6)) carry_over(sink);
    const uint16_t c = sink.push(v);
    emit(sink, c);
    if (count == 0) first = c;
    last[0] = last[1];
    last[1] = last[2];
    last[2] = c;
    ++count;
  }

 private:
  template <typename Sink>
  void emit(Sink& sink, uint16_t c) {
    const uint32_t k = count;  // the new vertex's number in the primitive
    switch (mode) {
      case GL_TRIANGLES:
        if (k % 3 == 2) sink.triangle(last[1], last[2], c);
        break;
      case GL_QUADS:
        if (k % 4 == 3) {
          if (quads_along_1_3) {
            sink.triangle(last[0], last[1], c);
            sink.triangle(last[1], last[2], c);
          } else {
            sink.triangle(last[0], last[1], last[2]);
            sink.triangle(last[0], last[2], c);
          }
        }
        break;
      case GL_TRIANGLE_STRIP:
        if (k >= 2) {
          if (k % 2 == 0) {
            sink.triangle(last[1], last[2], c);
          } else {
            sink.triangle(last[2], last[1], c);
          }
        }
        break;
      case GL_TRIANGLE_FAN:
      case GL_POLYGON:
        if (k >= 2) sink.triangle(first, last[2], c);
        break;
      case GL_QUAD_STRIP:
        // Quad (2i, 2i+1, 2i+3, 2i+2) as (2i, 2i+1, 2i+3) and (2i, 2i+3, 2i+2).
        if (k >= 3 && k % 2 == 1) {
          sink.triangle(last[0], last[1], c);
          sink.triangle(last[0], c, last[2]);
        }
        break;
      default:
        break;
    }
  }

  template <typename Sink>
  void carry_over(Sink& sink) {
    const bool keeps_first = mode == GL_TRIANGLE_FAN || mode == GL_POLYGON;
    const int kept = count < 3 ? static_cast<int>(count) : 3;
    Vertex saved_first{};
    Vertex saved[3];
    if (keeps_first && count > 0) saved_first = sink.get(first);
    for (int i = 0; i < kept; ++i) saved[i] = sink.get(last[3 - kept + i]);
    sink.restart();
    if (keeps_first && count > 0) first = sink.push(saved_first);
    for (int i = 0; i < kept; ++i) last[3 - kept + i] = sink.push(saved[i]);
  }
};
