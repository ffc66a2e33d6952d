// Renders frames of the show through WGL, as the Windows program draws them,
// and writes each as raw RGBA (bottom row first) for a comparison with the
// offscreen frames of the Linux build:
//   frame_dump WIDTH HEIGHT OUT_PREFIX T1 [T2 ...]   writes OUT_PREFIX<T>.rgba
// The frames are drawn in the order given, in one context, so that the scenes
// switch and activate as in a run that shows exactly those frames.
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/scene_table.h"

namespace {

HWND open_window(int width, int height) {
  WNDCLASSW window_class{};
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"MorvaneFrameDump";
  RegisterClassW(&window_class);
  // A borderless window of exactly the frame's size, in the screen's corner.
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW, L"MorvaneFrameDump", L"frame dump", WS_POPUP, 0, 0, width,
                      height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

bool make_context(HWND window) { return make_window_gl_context(GetDC(window)); }

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) return false;
  return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: frame_dump WIDTH HEIGHT OUT_PREFIX T1 [T2 ...]\n", stderr);
    return 1;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  HWND window = open_window(width, height);
  if (window == nullptr || !make_context(window)) {
    std::fputs("frame_dump: no OpenGL context\n", stderr);
    return 1;
  }
  build_bevel_cube();
  init_scenes();
  reshape_view(width, height);
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  for (int i = 4; i < argc; ++i) {
    const uint32_t t = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10));
    set_elapsed_ms(t);
    render_frame();
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (!write_file(std::string(argv[3]) + std::to_string(t) + ".rgba", pixels)) {
      std::fprintf(stderr, "frame_dump: cannot write the frame of %u ms\n", t);
      return 1;
    }
  }
  return 0;
}
