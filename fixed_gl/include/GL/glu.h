/* The one GLU call the show makes, on the fixed-function layer (see GL/gl.h):
 * gluPerspective multiplies the current matrix by GLU's perspective matrix,
 * computed in double precision and applied in single, as GLU does; it does
 * nothing for a zero field of view, aspect ratio or depth range. */
#ifndef FIXED_GL_GLU_H
#define FIXED_GL_GLU_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

#define gluPerspective fgl_glu_perspective
void fgl_glu_perspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far);

#ifdef __cplusplus
}
#endif

#endif
