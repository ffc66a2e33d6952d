/*
 * Compares the layer's version with music_layer_version by exact float equality and formats the
 * mismatch text.
 */
#include "app/version_check.h"

#include <sstream>

bool sound_version_ok(float version) { return version == music_layer_version; }

std::string sound_version_message(float version) {
  std::ostringstream text;
  text << "you are using dll version " << version << " instead of " << music_layer_version;
  return text.str();
}
