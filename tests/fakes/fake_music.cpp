/*
 * A fake MusicInterface for tests. Every operation appends its name to the script's calls list,
 * and the fake returns whatever answers the current FakeMusicScript holds. fake_music swaps in the
 * script pointer shared by all the operations, so only one script is active at a time. It must be
 * called before any operation is used.
 */
#include "tests/fakes/fake_music.h"

#include <cstddef>

namespace {

// Every operation dereferences this pointer, so it must point to a script that is still alive.
FakeMusicScript* script = nullptr;

void record(const std::string& call) { script->calls.push_back(call); }

// Aggregate initialization is positional, so these functions fill MusicInterface's members in
// declaration order.
const MusicInterface fake{
    [] {
      record("version");
      return script->version;
    },
    [] { record("configure"); },
    [] {
      record("device_count");
      return static_cast<int>(script->devices.size());
    },
    [](int i) -> const char* {
      record("device_name " + std::to_string(i));
      // Out-of-range indices answer nullptr.
      if (i < 0 || i >= static_cast<int>(script->devices.size())) return nullptr;
      return script->devices[static_cast<size_t>(i)].c_str();
    },
    [](int device) {
      record("init " + std::to_string(device));
      // n is this call's index among init calls. It selects the matching answer, and the answer is
      // true once init_answers runs out.
      const size_t n = script->init_calls.size();
      script->init_calls.push_back(device);
      return n < script->init_answers.size() ? static_cast<bool>(script->init_answers[n]) : true;
    },
    [](const unsigned char* bytes, uint32_t size) {
      record("open");
      ++script->open_calls;
      // Only the pointer is kept; the bytes are not copied.
      script->opened_bytes = bytes;
      script->opened_size = size;
    },
    [] {
      record("start");
      ++script->start_calls;
      return script->start_answer;
    },
    []() -> uint32_t {
      record("position");
      // Example: with positions {5, 9}, successive calls return 5, 9, 9, and so on.
      const size_t n = static_cast<size_t>(script->position_calls++);
      if (script->positions.empty()) return 0;
      return n < script->positions.size() ? script->positions[n] : script->positions.back();
    },
    [] {
      record("ended");
      return script->ended;
    },
    []() -> const char* {
      record("lost");
      return script->lost;
    },
    [] {
      record("silence");
      ++script->silence_calls;
    },
    [] {
      record("stop");
      ++script->stop_calls;
    },
    []() -> const char* {
      record("failure");
      // The pointer remains valid only while the script lives and failure is unchanged.
      return script->failure.c_str();
    },
};

}  // namespace

const MusicInterface& fake_music(FakeMusicScript& s) {
  // Replaces any earlier script for all later calls through the fake.
  script = &s;
  return fake;
}
