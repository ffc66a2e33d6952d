#include "app/version_check.h"

#include <sstream>

bool sound_version_ok(float version) { return version == expected_sound_version; }

std::string sound_version_message(float version) {
  std::ostringstream text;
  text << "you are using dll version " << version << " instead of " << expected_sound_version;
  return text.str();
}
