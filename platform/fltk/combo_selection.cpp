/*
 * Picks the selected entry for a drop-down list with an edit field: the picked entry while the
 * field shows exactly its text, otherwise the first entry the text starts, ignoring letter case.
 */
#include "platform/fltk/combo_selection.h"

#include <cctype>

namespace {

bool starts_with_ignoring_case(const std::string& entry, const std::string& prefix) {
  if (prefix.size() > entry.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The casts keep bytes above 127 in tolower's valid range.
    const auto a = static_cast<unsigned char>(entry[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

int combo_selection(const std::vector<std::string>& entries, const std::string& text, int picked) {
  const int count = static_cast<int>(entries.size());
  if (picked >= 0 && picked < count && entries[static_cast<size_t>(picked)] == text) return picked;
  if (text.empty()) return -1;
  for (int i = 0; i < count; ++i) {
    if (starts_with_ignoring_case(entries[static_cast<size_t>(i)], text)) return i;
  }
  return -1;
}
