// Loading the GL driver is the largest piece of the time between "MORVANE" and
// the first frame: the vendor library, Mesa's driver and the compiler it links
// (tens of megabytes to map and relocate), and under load it stretches to a
// second or more. A side thread loads them while the viewer looks at the setup
// dialog; when the display opens, the GL finds them loaded and only has to
// make its context. The thread touches no window system and no GL state, only
// the dynamic loader, which is safe to use from any thread; if the viewer is
// quicker, the display's own loading simply waits for it to finish.
// Once the driver is loaded, the same thread starts the shader warm-up helper
// (shader_warm_up.cpp) and waits for it.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/glut/shader_warm_up.h"
#include "platform/platform.h"

namespace {

constexpr int keep_loaded = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

// Mesa looks for its drivers in LIBGL_DRIVERS_PATH (first entry) or in "dri"
// beside its own libraries; every Mesa driver there is one and the same file
// under several names, so loading the software one loads them all.
std::string driver_path(void* glx_vendor) {
  if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths != nullptr && *paths != '\0') {
    const char* end = std::strchr(paths, ':');
    return std::string(paths, end != nullptr ? end : paths + std::strlen(paths)) + "/swrast_dri.so";
  }
  Dl_info info{};
  void* symbol = glx_vendor != nullptr ? dlsym(glx_vendor, "__glx_Main") : nullptr;
  if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string dir = info.dli_fname;
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return {};
  return dir.substr(0, slash) + "/dri/swrast_dri.so";
}

void load_driver() {
  void* glx_vendor = dlopen("libGLX_mesa.so.0", keep_loaded);
  const std::string driver = driver_path(glx_vendor);
  if (!driver.empty()) dlopen(driver.c_str(), keep_loaded);
}

}  // namespace

void platform_preload_display() {
  static bool started = false;
  if (started) return;
  started = true;
  std::thread([] {
    load_driver();
    run_shader_warm_up();
  }).detach();
}
