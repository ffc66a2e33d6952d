// Display lists. A list is compiled once: its vertices (in object space, with
// the attributes the list itself gave them) and the triangles over them go
// into fixed-size stores, consecutive glBegin/glEnd pairs with nothing but
// vertex data between them sharing one block; the other recorded calls are
// kept in order between the blocks. glCallList runs the calls and transforms
// each block's vertices by the modelview of that moment into the batch.
#include "fixed_gl/lists.h"

#include <cstring>

#include "fixed_gl/assembly.h"
#include "fixed_gl/internal.h"
#include "fixed_gl/state.h"

namespace {

constexpr int max_lists = 256;
constexpr int max_list_vertices = 65536;
constexpr int max_list_indices = 3 * max_list_vertices;
constexpr int max_list_ops = 16384;
constexpr int max_nesting = 64;  // OpenGL's minimum for glCallList

enum Defined : uint8_t { defined_normal = 1, defined_colour = 2, defined_tex = 4 };

struct ListVertex {
  float position[3];
  float normal[3];
  float colour[4];
  float tex[2];
  uint8_t defined;  // which attributes the list gave; the others are the caller's
};

struct Block {
  uint32_t first_vertex;
  uint32_t vertex_count;
  uint32_t first_index;
  uint32_t index_count;
  bool own_colours;  // some vertex has a colour the list gave (else all take the caller's)
};

enum class OpKind : uint8_t { block, attributes, call };

struct ListOp {
  OpKind kind;
  ListCall call;
  uint8_t defined;  // attributes: which of the values below are set
  GLenum e1, e2;
  float f[4];
  float normal[3], colour[4], tex[2];
  uint32_t block;
};

struct DisplayList {
  bool defined;
  uint32_t first_op;
  uint32_t op_count;
};

ListVertex list_vertices[max_list_vertices];
uint16_t list_indices[max_list_indices];  // relative to their block's first vertex
Block blocks[max_list_ops];
ListOp ops[max_list_ops];
DisplayList lists[max_lists + 1];  // list names 1..max_lists
uint32_t vertex_used = 0, index_used = 0, block_used = 0, op_used = 0;
GLuint next_name = 1;

// Compilation.
GLuint compiling = 0;
bool compile_executes = false;
bool in_list_primitive = false;
bool block_open = false;
// The store filled up while this list was compiled: the list ends where it
// filled, and nothing after that point is recorded.
bool cut_short = false;
int suspended = 0;  // > 0 while a list runs: its calls are not recorded again
float list_normal[3], list_colour[4], list_tex[2];
uint8_t list_defined = 0;

ListOp* new_op(OpKind kind) {
  if (cut_short || op_used == max_list_ops) {
    cut_short = true;
    return nullptr;
  }
  ListOp* op = &ops[op_used++];
  *op = ListOp{};
  op->kind = kind;
  ++lists[compiling].op_count;
  return op;
}

void open_block() {
  ListOp* op = new_op(OpKind::block);
  if (op == nullptr || block_used == max_list_ops) {
    cut_short = true;
    return;
  }
  op->block = block_used;
  blocks[block_used++] = Block{vertex_used, 0, index_used, 0, false};
  block_open = true;
}

Block* current_block() { return block_open && block_used > 0 ? &blocks[block_used - 1] : nullptr; }

// The attributes the list has given so far, for the caller's state: before a
// nested list (which may use them) and at the end (they stay current).
void record_attributes() {
  if (list_defined == 0) return;
  ListOp* op = new_op(OpKind::attributes);
  if (op == nullptr) return;
  op->defined = list_defined;
  std::memcpy(op->normal, list_normal, sizeof list_normal);
  std::memcpy(op->colour, list_colour, sizeof list_colour);
  std::memcpy(op->tex, list_tex, sizeof list_tex);
}

struct ListSink {
  bool has_room(int v, int i) {
    const Block* b = current_block();
    return b != nullptr && b->vertex_count + v <= static_cast<uint32_t>(batch_vertex_capacity) &&
           b->index_count + i <= static_cast<uint32_t>(batch_index_capacity);
  }
  uint16_t push(const ListVertex& v) {
    Block* b = current_block();
    if (b == nullptr || vertex_used == max_list_vertices) {
      cut_short = true;
      return 0;
    }
    list_vertices[vertex_used++] = v;
    if (v.defined & defined_colour) b->own_colours = true;
    return static_cast<uint16_t>(b->vertex_count++);
  }
  const ListVertex& get(uint16_t n) {
    const Block* b = current_block();
    return list_vertices[(b != nullptr ? b->first_vertex : 0) + n];
  }
  void triangle(uint16_t a, uint16_t b, uint16_t c) {
    Block* block = current_block();
    if (block == nullptr || index_used + 3 > max_list_indices) {
      cut_short = true;
      return;
    }
    list_indices[index_used++] = a;
    list_indices[index_used++] = b;
    list_indices[index_used++] = c;
    block->index_count += 3;
  }
  void restart() {
    block_open = false;
    open_block();
  }
};

PrimitiveAssembler<ListVertex> compile_assembler;

// Whether the store can take one more vertex whatever the assembler does with
// it: the vertex, the four a primitive carries into a new block when its block
// is full (a fan's first and the three latest), that block's call and two
// triangles.
bool store_takes_a_vertex() {
  constexpr uint32_t carried = 4;
  return vertex_used + 1 + carried <= max_list_vertices && index_used + 6 <= max_list_indices &&
         op_used < max_list_ops && block_used < max_list_ops;
}

void run_block(const Block& b) {
  if (b.index_count == 0) return;
  if (!batch_has_room(static_cast<int>(b.vertex_count), static_cast<int>(b.index_count))) {
    batch_flush();
  }
  const FixedState& s = fgl_state;
  const Mat4& modelview = current_modelview();
  const uint16_t base = batch_vertex_count();
  const int count = static_cast<int>(b.vertex_count);
  const BatchSlots out = batch_append_vertices(count);
  const ListVertex* in = list_vertices + b.first_vertex;
  for (int i = 0; i < count; ++i) transform_point(modelview, in[i].position, out.eye[i]);
  if (out.normal != nullptr) {
    const NormalMatrix& normals = current_normal_matrix();
    for (int i = 0; i < count; ++i) {
      const ListVertex& v = in[i];
      transform_normal(normals, v.defined & defined_normal ? v.normal : s.normal, out.normal[i]);
    }
  }
  if (out.tex != nullptr) {
    for (int i = 0; i < count; ++i) {
      const ListVertex& v = in[i];
      std::memcpy(out.tex[i], v.defined & defined_tex ? v.tex : s.tex, sizeof out.tex[i]);
    }
  }
  if (!b.own_colours) {
    batch_set_colours(base, count, s.colour);
  } else {
    for (int i = 0; i < count; ++i) {
      const ListVertex& v = in[i];
      batch_set_colours(base + i, 1, v.defined & defined_colour ? v.colour : s.colour);
    }
  }
  uint16_t* indices = batch_append_indices(static_cast<int>(b.index_count));
  const uint16_t* from = list_indices + b.first_index;
  for (uint32_t i = 0; i < b.index_count; ++i) indices[i] = static_cast<uint16_t>(base + from[i]);
}

void run_call(const ListOp& op, int depth);

void run_list(GLuint name, int depth) {
  if (name == 0 || name > max_lists || !lists[name].defined || depth >= max_nesting) return;
  const DisplayList& list = lists[name];
  ++suspended;
  for (uint32_t k = 0; k < list.op_count; ++k) {
    const ListOp& op = ops[list.first_op + k];
    switch (op.kind) {
      case OpKind::block:
        run_block(blocks[op.block]);
        break;
      case OpKind::attributes:
        if (op.defined & defined_normal) std::memcpy(fgl_state.normal, op.normal, sizeof op.normal);
        if (op.defined & defined_colour) std::memcpy(fgl_state.colour, op.colour, sizeof op.colour);
        if (op.defined & defined_tex) std::memcpy(fgl_state.tex, op.tex, sizeof op.tex);
        break;
      case OpKind::call:
        run_call(op, depth);
        break;
    }
  }
  --suspended;
}

void run_call(const ListOp& op, int depth) {
  switch (op.call) {
    case ListCall::translate: fgl_translatef(op.f[0], op.f[1], op.f[2]); break;
    case ListCall::rotate: fgl_rotatef(op.f[0], op.f[1], op.f[2], op.f[3]); break;
    case ListCall::scale: fgl_scalef(op.f[0], op.f[1], op.f[2]); break;
    case ListCall::push_matrix: fgl_push_matrix(); break;
    case ListCall::pop_matrix: fgl_pop_matrix(); break;
    case ListCall::load_identity: fgl_load_identity(); break;
    case ListCall::enable: fgl_enable(op.e1); break;
    case ListCall::disable: fgl_disable(op.e1); break;
    case ListCall::bind_texture: fgl_bind_texture(op.e1, op.e2); break;
    case ListCall::material: fgl_materialfv(op.e1, op.e2, op.f); break;
    case ListCall::colour_material: fgl_color_material(op.e1, op.e2); break;
    case ListCall::call_list: run_list(op.e1, depth + 1); break;
  }
}

}  // namespace

bool list_compiling() { return compiling != 0 && suspended == 0; }
bool list_executes() { return compiling == 0 || suspended > 0 || compile_executes; }

void list_record_call(ListCall call, GLenum e1, GLenum e2, const float* f, int float_count) {
  if (call == ListCall::call_list) record_attributes();
  block_open = false;
  ListOp* op = new_op(OpKind::call);
  if (op == nullptr) return;
  op->call = call;
  op->e1 = e1;
  op->e2 = e2;
  for (int k = 0; k < float_count && k < 4; ++k) op->f[k] = f[k];
  // What a nested list leaves current is known only when it runs.
  if (call == ListCall::call_list) list_defined = 0;
}

void list_record_begin(GLenum mode) {
  in_list_primitive = true;
  // Mesa compiles a list's quads into triangles split along 1-3.
  compile_assembler.quads_along_1_3 = true;
  compile_assembler.begin(mode);
}

void list_record_end() { in_list_primitive = false; }

void list_record_vertex(const float* position) {
  if (!in_list_primitive || !is_polygon_mode(compile_assembler.mode) || cut_short) return;
  if (!store_takes_a_vertex()) {
    cut_short = true;
    return;
  }
  if (!block_open) open_block();
  ListVertex v{};
  std::memcpy(v.position, position, sizeof v.position);
  std::memcpy(v.normal, list_normal, sizeof v.normal);
  std::memcpy(v.colour, list_colour, sizeof v.colour);
  std::memcpy(v.tex, list_tex, sizeof v.tex);
  v.defined = list_defined;
  ListSink sink;
  compile_assembler.add(sink, v);
}

void list_record_normal(const float* n) {
  std::memcpy(list_normal, n, sizeof list_normal);
  list_defined |= defined_normal;
}

void list_record_colour(const float* c) {
  std::memcpy(list_colour, c, sizeof list_colour);
  list_defined |= defined_colour;
}

void list_record_tex(const float* t) {
  std::memcpy(list_tex, t, sizeof list_tex);
  list_defined |= defined_tex;
}

void reset_lists() {
  vertex_used = index_used = block_used = op_used = 0;
  next_name = 1;
  compiling = 0;
  suspended = 0;
  cut_short = false;
  for (DisplayList& l : lists) l = DisplayList{};
}

extern "C" {

GLuint fgl_gen_lists(GLsizei range) {
  if (range <= 0 || next_name + static_cast<GLuint>(range) - 1 > max_lists) return 0;
  const GLuint first = next_name;
  next_name += static_cast<GLuint>(range);
  return first;
}

void fgl_new_list(GLuint list, GLenum mode) {
  if (compiling != 0 || list == 0 || list > max_lists) return;
  if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return;
  compiling = list;
  compile_executes = mode == GL_COMPILE_AND_EXECUTE;
  lists[list] = DisplayList{false, op_used, 0};
  in_list_primitive = false;
  block_open = false;
  cut_short = false;
  list_defined = 0;
}

void fgl_end_list(void) {
  if (compiling == 0 || suspended > 0) return;
  record_attributes();
  lists[compiling].defined = true;
  compiling = 0;
  block_open = false;
  in_list_primitive = false;
}

void fgl_call_list(GLuint list) {
  if (list_compiling()) list_record_call(ListCall::call_list, list);
  if (!list_executes()) return;
  end_quad_group();
  run_list(list, 0);
}

void fgl_delete_lists(GLuint list, GLsizei range) {
  for (GLsizei k = 0; k < range; ++k) {
    const GLuint name = list + static_cast<GLuint>(k);
    if (name >= 1 && name <= max_lists) lists[name].defined = false;
  }
}

}  // extern "C"
