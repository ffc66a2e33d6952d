#pragma once
// What a file's name says of its kind: its extension.
#include <cstddef>
#include <string>

// Where the extension of the last name in `path` begins (at its dot), or
// path.size() when it has none. The extension runs from the name's last dot
// on, and needs a character on either side of it: "show.mp4" has ".mp4";
// "show", "show." and "dir.d/show" have none, nor has ".hidden" (a hidden
// file's leading dot is part of its name, not an extension).
size_t extension_at(const std::string& path);

// True when the last name in `path` has an extension (see above).
bool has_extension(const std::string& path);
