/* The fixed-function layer: the part of OpenGL 1.1 that Morvane's scenes call,
 * drawn through OpenGL ES 2.0 (WebGL 1 in a browser; natively any context that
 * takes ES 2 calls and GLSL ES 1.00 shaders, such as Mesa's through EGL). This header stands where <GL/gl.h> stands: put
 * fixed_gl/include first on the include path and the scene, runtime and show
 * sources compile unchanged against it. It knows nothing of the show.
 *
 * How the names work
 *   Every OpenGL name below is a macro for the layer's own function of the same
 *   meaning: glBegin is fgl_begin, glEnable is fgl_enable, and so on. Objects
 *   compiled against this header therefore reference only fgl_* symbols, while
 *   the layer itself calls the platform's ES 2 entry points (glDrawElements,
 *   glUniform4fv, ...) under their own names. A native program can link the
 *   layer and a GL library in one process without one gl* symbol interposing
 *   the other: the layer's own calls always reach the real driver, and the
 *   show's calls always reach the layer.
 *   One consequence: do not include <GLES2/gl2.h> (or any other GL header) in a
 *   source file that includes this one; talk to ES 2 directly in files of
 *   their own. Constants and types are spelled as in the Khronos headers.
 *
 * What a frame costs
 *   Vertices are transformed by the modelview matrix on the CPU and collected
 *   into one vertex and index buffer; lighting, projection and texturing run in
 *   a small shader chosen by the state (lighting on or off, how many lights,
 *   texture on or off, colour material, normalisation). The batch is drawn when
 *   a state that the shader or ES 2 needs changes (a texture bind, blending,
 *   the depth test, a light, a material, the projection ...), when it is full,
 *   and at glFlush, glFinish and glClear. Changing the modelview does not end
 *   a batch, so a scene of many cubes is a handful of draws. No memory is
 *   taken from the heap: the batch and the display-list store are fixed-size
 *   arrays (limits below).
 *
 * What it does, as OpenGL 1.1 defines it
 *   - Immediate mode: glBegin/glEnd with GL_TRIANGLES, GL_TRIANGLE_STRIP,
 *     GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP and GL_POLYGON; the current
 *     normal, colour and texture coordinate carry from vertex to vertex and
 *     across glBegin/glEnd. Quads are split into triangles the way Mesa
 *     splits them, so that colours, lighting and texture coordinates
 *     interpolate as in Mesa's frames: Mesa draws consecutive GL_QUADS
 *     primitives with nothing but vertex attributes between them as one draw,
 *     and splits every quad of that draw along its 1-3 diagonal when any of
 *     its vertices lies outside the clip volume, along 0-2 when none does; a
 *     display list's quads always along 1-3. Quad strip quads (2i, 2i+1,
 *     2i+3, 2i+2) split along 2i..2i+3, polygons and fans round vertex 0.
 *     (Where Mesa would also end a draw because a vertex attribute appears for
 *     the first time, the layer does not; the show never does that.)
 *   - Display lists: glGenLists, glNewList (GL_COMPILE, GL_COMPILE_AND_EXECUTE),
 *     glEndList, glCallList, glDeleteLists. A list is compiled once into a
 *     store of vertices with their triangle indices; glCallList transforms the
 *     stored vertices by the current modelview into the batch. Recorded in a
 *     list: glBegin/glEnd and the vertex, normal, colour and texture
 *     coordinate calls, the matrix calls (translate, rotate, scale, push, pop,
 *     load identity), glCallList, glEnable/glDisable, glBindTexture,
 *     glMaterialf(v), glColorMaterial. Every other call made between glNewList
 *     and glEndList runs at once and is not recorded. After glCallList the
 *     current normal, colour and texture coordinate are the last ones the list
 *     gave, as in OpenGL.
 *   - Matrices: glMatrixMode (GL_MODELVIEW, GL_PROJECTION), glLoadIdentity,
 *     glPushMatrix/glPopMatrix (32 modelview and 4 projection levels),
 *     glTranslatef, glRotatef, glScalef, gluPerspective; single precision in
 *     Mesa's order of arithmetic (a rotation about an axis shorter than 1e-4
 *     does nothing).
 *   - Lighting: lights 0 to 7, directional or positional, ambient, diffuse and
 *     specular colours, constant/linear/quadratic attenuation, spot direction,
 *     exponent and cut-off; a light's position and spot direction go into eye
 *     space by the modelview current at the glLightfv call. The light model is
 *     OpenGL's default: scene ambient (0.2, 0.2, 0.2, 1), viewer at infinity,
 *     one-sided (back faces are lit with the front normal and material); a
 *     light adds its highlight only where it falls on the front (n.VP > 0),
 *     as Mesa does.
 *     Materials (glMaterialf(v)): ambient, diffuse, specular, emission,
 *     shininess, ambient-and-diffuse; the front values light every face.
 *     GL_COLOR_MATERIAL with every glColorMaterial mode. GL_NORMALIZE.
 *     Normals go through the inverse transpose of the modelview; a singular
 *     modelview (determinant below 1e-25) leaves normals as given, as Mesa
 *     does. Colours are not clamped when given, only after lighting.
 *   - Textures: glGenTextures, glBindTexture, glTexParameteri (filters and
 *     wrap modes), glTexImage2D with GL_RGB or GL_RGBA bytes (internal format
 *     3 and 4 accepted too), enabled by glEnable(GL_TEXTURE_2D); the texture
 *     environment is GL_MODULATE. A texture without mipmaps needs a
 *     minification filter that uses none (GL_LINEAR or GL_NEAREST); with a
 *     mipmap filter OpenGL would switch texturing off, ES 2 samples black.
 *   - Evaluators: glMap2f for GL_MAP2_VERTEX_3, GL_MAP2_VERTEX_4,
 *     GL_MAP2_COLOR_4, GL_MAP2_NORMAL and GL_MAP2_TEXTURE_COORD_2 (orders up to
 *     8), glMapGrid2f, glEvalMesh2 (GL_FILL, as triangle strips, one per grid
 *     row, the way Mesa draws it), GL_AUTO_NORMAL. Evaluated values serve their
 *     vertex only; the current normal, colour and texture coordinate stay.
 *   - Fragments: blending (glBlendFunc), the depth test (GL_LESS), face culling
 *     (back faces, counter-clockwise fronts), glShadeModel(GL_SMOOTH),
 *     glClear, glClearColor, glClearDepth, glViewport, glFlush, glFinish.
 *   - Queries: glGetError, glGetString, glGetIntegerv and glGetFloatv are
 *     answered by the platform's ES 2.
 *
 * What it does not do
 *   - Points and lines: GL_POINTS, GL_LINES, GL_LINE_STRIP and GL_LINE_LOOP
 *     draw nothing. glPolygonMode other than GL_FILL is accepted, but polygons
 *     stay filled: ES 2 has no polygon mode. glEvalMesh2 with GL_LINE or
 *     GL_POINT draws filled, likewise.
 *   - glShadeModel(GL_FLAT): GLSL ES 1.00 has no flat varyings; colours are
 *     interpolated as with GL_SMOOTH.
 *   - Two-sided lighting, a local viewer, separate back-face materials, the
 *     alpha test, fog, texture environments other than GL_MODULATE, mipmaps,
 *     1-D and 3-D textures, texture coordinate generation, the texture matrix
 *     and one-dimensional evaluators are not part of this layer; neither is
 *     any call this header does not declare.
 *   - An unknown enum is ignored (glGetError does not report it).
 *
 * Limits (fixed-size storage): 16 Ki vertices per batch (a longer primitive
 * continues in the next batch); 256 display lists holding 64 Ki vertices and
 * 16 Ki recorded calls in all (a deleted or recompiled list does not give its
 * share back; a list beyond the store is cut short); 8 lights; evaluator
 * orders up to 8.
 *
 * The host: fgl_start() once the ES 2 context is current, before any other
 * call (again after a lost context, with a new one). The context needs a
 * depth buffer. The layer owns the context's ES 2 state from then on (the
 * bound buffers, program and texture, blending, depth test, culling): a host
 * that draws with ES 2 itself between frames must set back what it changed.
 * Shaders are compiled the first time a state needs them. fgl_stop() draws
 * what is left and frees the layer's GL objects.
 */
#ifndef FIXED_GL_GL_H
#define FIXED_GL_GL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;
typedef void GLvoid;

#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_LINE_LOOP 0x0002
#define GL_LINE_STRIP 0x0003
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_TEXTURE 0x1702
#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301
#define GL_LIGHTING 0x0B50
#define GL_LIGHT0 0x4000
#define GL_LIGHT1 0x4001
#define GL_LIGHT2 0x4002
#define GL_LIGHT3 0x4003
#define GL_LIGHT4 0x4004
#define GL_LIGHT5 0x4005
#define GL_LIGHT6 0x4006
#define GL_LIGHT7 0x4007
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_SPOT_DIRECTION 0x1204
#define GL_SPOT_EXPONENT 0x1205
#define GL_SPOT_CUTOFF 0x1206
#define GL_CONSTANT_ATTENUATION 0x1207
#define GL_LINEAR_ATTENUATION 0x1208
#define GL_QUADRATIC_ATTENUATION 0x1209
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_COLOR_MATERIAL 0x0B57
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_FRONT_AND_BACK 0x0408
#define GL_NORMALIZE 0x0BA1
#define GL_SMOOTH 0x1D01
#define GL_FLAT 0x1D00
#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_CULL_FACE 0x0B44
#define GL_DEPTH_TEST 0x0B71
#define GL_BLEND 0x0BE2
#define GL_ALPHA_TEST 0x0BC0
#define GL_TEXTURE_2D 0x0DE1
#define GL_AUTO_NORMAL 0x0D80
#define GL_MAP2_VERTEX_3 0x0DB7
#define GL_MAP2_VERTEX_4 0x0DB8
#define GL_MAP2_COLOR_4 0x0DB0
#define GL_MAP2_NORMAL 0x0DB2
#define GL_MAP2_TEXTURE_COORD_2 0x0DB4
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307
#define GL_NEVER 0x0200
#define GL_LESS 0x0201
#define GL_EQUAL 0x0202
#define GL_LEQUAL 0x0203
#define GL_GREATER 0x0204
#define GL_NOTEQUAL 0x0205
#define GL_GEQUAL 0x0206
#define GL_ALWAYS 0x0207
#define GL_CW 0x0900
#define GL_CCW 0x0901
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_REPEAT 0x2901
#define GL_CLAMP 0x2900
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_LUMINANCE 0x1909
#define GL_ALPHA 0x1906
#define GL_UNSIGNED_BYTE 0x1401
#define GL_FLOAT 0x1406
#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_OUT_OF_MEMORY 0x0505
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_EXTENSIONS 0x1F03
#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_CLEAR_VALUE 0x0C22
#define GL_VIEWPORT 0x0BA2
#define GL_FALSE 0
#define GL_TRUE 1
#define GL_DITHER 0x0BD0
#define GL_SCISSOR_TEST 0x0C11
#define GL_UNPACK_ALIGNMENT 0x0CF5

/* The layer's own calls. */

/* Once per context, after it is made current: the layer's GL objects and
 * OpenGL's initial state. False when the context cannot give them. */
GLboolean fgl_start(void);
/* Draws what is batched and gives back the layer's GL objects. */
void fgl_stop(void);
/* The ES 2 draw calls made since fgl_start (for tests and benchmarks). */
unsigned long fgl_draw_count(void);

/* The OpenGL calls, each a macro for the layer's function. */
#define glBegin fgl_begin
#define glEnd fgl_end
#define glVertex3f fgl_vertex3f
#define glVertex3fv fgl_vertex3fv
#define glNormal3f fgl_normal3f
#define glNormal3fv fgl_normal3fv
#define glColor3f fgl_color3f
#define glColor4f fgl_color4f
#define glColor4fv fgl_color4fv
#define glColor4ubv fgl_color4ubv
#define glTexCoord2f fgl_tex_coord2f
#define glGenLists fgl_gen_lists
#define glNewList fgl_new_list
#define glEndList fgl_end_list
#define glCallList fgl_call_list
#define glDeleteLists fgl_delete_lists
#define glMatrixMode fgl_matrix_mode
#define glLoadIdentity fgl_load_identity
#define glPushMatrix fgl_push_matrix
#define glPopMatrix fgl_pop_matrix
#define glTranslatef fgl_translatef
#define glRotatef fgl_rotatef
#define glScalef fgl_scalef
#define glEnable fgl_enable
#define glDisable fgl_disable
#define glLightfv fgl_lightfv
#define glMaterialf fgl_materialf
#define glMaterialfv fgl_materialfv
#define glColorMaterial fgl_color_material
#define glShadeModel fgl_shade_model
#define glPolygonMode fgl_polygon_mode
#define glBlendFunc fgl_blend_func
#define glGenTextures fgl_gen_textures
#define glBindTexture fgl_bind_texture
#define glTexParameteri fgl_tex_parameteri
#define glTexImage2D fgl_tex_image_2d
#define glMap2f fgl_map2f
#define glMapGrid2f fgl_map_grid2f
#define glEvalMesh2 fgl_eval_mesh2
#define glClear fgl_clear
#define glClearColor fgl_clear_color
#define glClearDepth fgl_clear_depth
#define glViewport fgl_viewport
#define glFlush fgl_flush
#define glFinish fgl_finish
#define glGetError fgl_get_error
#define glGetString fgl_get_string
#define glGetIntegerv fgl_get_integerv
#define glGetFloatv fgl_get_floatv

void fgl_begin(GLenum mode);
void fgl_end(void);
void fgl_vertex3f(GLfloat x, GLfloat y, GLfloat z);
void fgl_vertex3fv(const GLfloat* v);
void fgl_normal3f(GLfloat x, GLfloat y, GLfloat z);
void fgl_normal3fv(const GLfloat* v);
void fgl_color3f(GLfloat r, GLfloat g, GLfloat b);
void fgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void fgl_color4fv(const GLfloat* v);
void fgl_color4ubv(const GLubyte* v);
void fgl_tex_coord2f(GLfloat s, GLfloat t);
GLuint fgl_gen_lists(GLsizei range);
void fgl_new_list(GLuint list, GLenum mode);
void fgl_end_list(void);
void fgl_call_list(GLuint list);
void fgl_delete_lists(GLuint list, GLsizei range);
void fgl_matrix_mode(GLenum mode);
void fgl_load_identity(void);
void fgl_push_matrix(void);
void fgl_pop_matrix(void);
void fgl_translatef(GLfloat x, GLfloat y, GLfloat z);
void fgl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void fgl_scalef(GLfloat x, GLfloat y, GLfloat z);
void fgl_enable(GLenum cap);
void fgl_disable(GLenum cap);
void fgl_lightfv(GLenum light, GLenum pname, const GLfloat* params);
void fgl_materialf(GLenum face, GLenum pname, GLfloat param);
void fgl_materialfv(GLenum face, GLenum pname, const GLfloat* params);
void fgl_color_material(GLenum face, GLenum mode);
void fgl_shade_model(GLenum mode);
void fgl_polygon_mode(GLenum face, GLenum mode);
void fgl_blend_func(GLenum sfactor, GLenum dfactor);
void fgl_gen_textures(GLsizei n, GLuint* textures);
void fgl_bind_texture(GLenum target, GLuint texture);
void fgl_tex_parameteri(GLenum target, GLenum pname, GLint param);
void fgl_tex_image_2d(GLenum target, GLint level, GLint internalformat, GLsizei width,
                      GLsizei height, GLint border, GLenum format, GLenum type,
                      const GLvoid* pixels);
void fgl_map2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1,
               GLfloat v2, GLint vstride, GLint vorder, const GLfloat* points);
void fgl_map_grid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2);
void fgl_eval_mesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2);
void fgl_clear(GLbitfield mask);
void fgl_clear_color(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void fgl_clear_depth(GLclampd depth);
void fgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void fgl_flush(void);
void fgl_finish(void);
GLenum fgl_get_error(void);
const GLubyte* fgl_get_string(GLenum name);
void fgl_get_integerv(GLenum pname, GLint* params);
void fgl_get_floatv(GLenum pname, GLfloat* params);

#ifdef __cplusplus
}
#endif

#endif
