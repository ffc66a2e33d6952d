/*
 * Readies a window's device context for GL. It sets the pixel format nearest to the one requested,
 * then creates a GL context on that context and makes it current.
 */
#include "platform/win32/win32_platform.h"

bool make_window_gl_context(HDC dc) {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = ChoosePixelFormat(dc, &format);
  if (index == 0 || !SetPixelFormat(dc, index, &format)) return false;
  HGLRC context = wglCreateContext(dc);
  return context != nullptr && wglMakeCurrent(dc, context);
}
