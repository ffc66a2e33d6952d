/*
 * Finds where the extension of a path's last name begins, and tests whether it has one.
 */
#include "tools/capture/file_name.h"

size_t extension_at(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot before the last slash, leading the name or ending the path counts as no extension.
  if (dot == std::string::npos || dot <= name || dot + 1 >= path.size()) return path.size();
  return dot;
}

bool has_extension(const std::string& path) { return extension_at(path) < path.size(); }
