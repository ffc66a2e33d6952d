/*
 * Holds one EGL display, one context and one framebuffer object with colour and depth
 * renderbuffers in file-wide state, so only one offscreen target exists at a time. Open sets up a
 * display on Mesa's surfaceless platform and makes an ES 2 context current with no surface. It
 * then leaves a complete framebuffer of the asked size bound for drawing. Read waits for drawing
 * and copies that framebuffer out. Close deletes the GL objects, then the context and display, and
 * resets the state so that a later open starts afresh.
 */
#include "tools/fixed_gl_compare/es2_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

namespace {

// EGL_NO_DISPLAY means no display was got; close looks only at this.
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
GLuint framebuffer = 0;
GLuint colour = 0;
GLuint depth = 0;
// Set only once the framebuffer is complete; read copies this size.
int frame_width = 0;
int frame_height = 0;

// Gives EGL's last error; the framebuffer check below reports without it, since that failure is
// GL's.
bool fail(const char* what) {
  std::fprintf(stderr, "es2_offscreen: %s (EGL error 0x%x)\n", what, eglGetError());
  return false;
}

}  // namespace

// On failure, what was made so far stays in the file's state until close releases it.
bool es2_offscreen_open(int width, int height) {
  // The surfaceless platform is only reachable through this EXT entry point, looked up at run
  // time.
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_display == nullptr) return fail("no eglGetPlatformDisplayEXT");
  display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("no OpenGL ES API");
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // With no matching config the context is made with EGL_NO_CONFIG_KHR, which is enough here
  // because no EGL surface is ever drawn to.
  if (!eglChooseConfig(display, config_attributes, &config, 1, &configs)) configs = 0;
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                             context_attributes);
  if (context == EGL_NO_CONTEXT) return fail("no ES 2 context");
  // With no surface there is no usable default framebuffer, so the framebuffer object below is
  // where drawing goes.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    return fail("eglMakeCurrent failed");
  }
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // The 8-bit RGBA and 24-bit depth formats are ES 2 extensions; the completeness check catches a
  // driver without them.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24_OES, width, height);
  // Left bound on return, so later drawing and glReadPixels both use it.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "es2_offscreen: the framebuffer is incomplete\n");
    return false;
  }
  frame_width = width;
  frame_height = height;
  return true;
}

// The buffer must hold frame_width * frame_height * 4 bytes. glFinish waits for the drawing, and
// pack alignment 1 packs the rows with no padding.
void es2_offscreen_read(uint8_t* rgba) {
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frame_width, frame_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Returns at once when no display was got, so it may follow a failed open or another close; GL
// objects are deleted while the context is still current.
void es2_offscreen_close() {
  if (display == EGL_NO_DISPLAY) return;
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (colour != 0) glDeleteRenderbuffers(1, &colour);
  if (depth != 0) glDeleteRenderbuffers(1, &depth);
  framebuffer = colour = depth = 0;
  // The context is released from this thread before it is destroyed.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  eglTerminate(display);
  context = EGL_NO_CONTEXT;
  display = EGL_NO_DISPLAY;
}
