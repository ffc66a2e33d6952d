#include <emscripten.h>

#include "platform/platform.h"

namespace {

// page/message_box.js: a box in the page over everything else, answered by its
// OK button; over the dialog when the dialog owns it.
EM_ASYNC_JS(void, page_message_box, (const char* text, const char* caption, int owned), {
  await Module.page.messageBox(UTF8ToString(text), UTF8ToString(caption), owned != 0);
});

}  // namespace

void platform_message_box(const char* text, const char* caption, SetupDialogWindow* owner) {
  page_message_box(text, caption, owner != nullptr ? 1 : 0);
}
