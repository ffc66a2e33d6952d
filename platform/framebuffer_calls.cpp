/*
 * Fills FramebufferCalls with the framebuffer-object and blit entry points of the GL context
 * current on the calling thread. The suffix is chosen first, from the GL version or the extension
 * string. Each name is then built as base plus suffix and resolved through the platform's lookup.
 * A context must be current, since glGetString is read.
 */
#include "platform/framebuffer_calls.h"

#include <cstdlib>
#include <cstring>

namespace {

// A whole word of the extension string: "GL_EXT_framebuffer_object" must not
// match inside a longer name.
bool has_extension(const char* extensions, const char* name) {
  // A null extension string (no current context, or a core context) counts as offering no
  // extension.
  if (extensions == nullptr) return false;
  const size_t length = std::strlen(name);
  // Searching again from p + 1 finds later occurrences. In "GL_EXT_framebuffer_object_x
  // GL_EXT_framebuffer_object", the first hit fails the end check and the second matches.
  for (const char* p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + 1, name)) {
    const bool starts = p == extensions || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

int gl_major_version() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // atoi reads only the leading major number, so "4.6 Mesa" gives 4. A null string gives 0, and
  // the choice then rests on the extensions alone.
  return version == nullptr ? 0 : std::atoi(version);
}

// The suffix the entry points carry on this context: "" (core or ARB), "EXT",
// or null when framebuffer objects with a blit are not offered.
const char* framebuffer_suffix() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // From GL 3 the calls are core and carry no suffix, and the ARB extension uses the same
  // unsuffixed names.
  if (gl_major_version() >= 3 || has_extension(extensions, "GL_ARB_framebuffer_object")) return "";
  if (has_extension(extensions, "GL_EXT_framebuffer_object") &&
      has_extension(extensions, "GL_EXT_framebuffer_blit")) {
    return "EXT";
  }
  return nullptr;
}

template <typename Call>
bool look_up(GlProcLookup lookup, const char* base, const char* suffix, Call& call) {
  char name[64];
  const size_t base_length = std::strlen(base);
  const size_t suffix_length = std::strlen(suffix);
  // The name and its terminator must fit in 64 bytes; a longer one fails instead of being cut
  // short.
  if (base_length + suffix_length >= sizeof name) return false;
  std::memcpy(name, base, base_length);
  std::memcpy(name + base_length, suffix, suffix_length + 1);
  call = reinterpret_cast<Call>(lookup(name));
  return call != nullptr;
}

}  // namespace

bool load_framebuffer_calls(GlProcLookup lookup, FramebufferCalls& calls) {
  if (lookup == nullptr) return false;
  const char* suffix = framebuffer_suffix();
  if (suffix == nullptr) return false;
  // The && chain stops at the first missing entry point, so on false some fields may be filled and
  // the rest left as they were.
  return look_up(lookup, "glGenFramebuffers", suffix, calls.gen_framebuffers) &&
         look_up(lookup, "glDeleteFramebuffers", suffix, calls.delete_framebuffers) &&
         look_up(lookup, "glBindFramebuffer", suffix, calls.bind_framebuffer) &&
         look_up(lookup, "glCheckFramebufferStatus", suffix, calls.check_framebuffer_status) &&
         look_up(lookup, "glFramebufferRenderbuffer", suffix, calls.framebuffer_renderbuffer) &&
         look_up(lookup, "glGenRenderbuffers", suffix, calls.gen_renderbuffers) &&
         look_up(lookup, "glDeleteRenderbuffers", suffix, calls.delete_renderbuffers) &&
         look_up(lookup, "glBindRenderbuffer", suffix, calls.bind_renderbuffer) &&
         look_up(lookup, "glRenderbufferStorage", suffix, calls.renderbuffer_storage) &&
         look_up(lookup, "glBlitFramebuffer", suffix, calls.blit_framebuffer);
}
