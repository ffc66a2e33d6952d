#pragma once
// The layer's own sources see both worlds: its public declarations (the fgl_*
// functions, checked against their definitions) and the platform's ES 2 entry
// points under their real names. The public header's gl* macros are taken
// back here so that glEnable in the layer means the driver's glEnable.
#include <GL/gl.h>

#undef glBegin
#undef glEnd
#undef glVertex3f
#undef glVertex3fv
#undef glNormal3f
#undef glNormal3fv
#undef glColor3f
#undef glColor4f
#undef glColor4fv
#undef glColor4ubv
#undef glTexCoord2f
#undef glGenLists
#undef glNewList
#undef glEndList
#undef glCallList
#undef glDeleteLists
#undef glMatrixMode
#undef glLoadIdentity
#undef glPushMatrix
#undef glPopMatrix
#undef glTranslatef
#undef glRotatef
#undef glScalef
#undef glEnable
#undef glDisable
#undef glLightfv
#undef glMaterialf
#undef glMaterialfv
#undef glColorMaterial
#undef glShadeModel
#undef glPolygonMode
#undef glBlendFunc
#undef glGenTextures
#undef glBindTexture
#undef glTexParameteri
#undef glTexImage2D
#undef glMap2f
#undef glMapGrid2f
#undef glEvalMesh2
#undef glClear
#undef glClearColor
#undef glClearDepth
#undef glViewport
#undef glFlush
#undef glFinish
#undef glGetError
#undef glGetString
#undef glGetIntegerv
#undef glGetFloatv
#undef gluPerspective

#include <GLES2/gl2.h>
