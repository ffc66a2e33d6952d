#pragma once
// The one stand-in for the music layer in the tests: a MusicInterface whose
// every operation writes itself into the script and answers from it.
//
//   FakeMusicScript script;
//   script.devices = {"first", "second"};
//   script.init_answers = {false};             // the first init fails
//   const MusicInterface& music = fake_music(script);
//   ... hand `music` to the code under test ...
//   EXPECT_EQ(script.calls, (std::vector<std::string>{"device_count", ...}));
#include <cstdint>
#include <string>
#include <vector>

#include "show/music_interface.h"

struct FakeMusicScript {
  float version = 3.33f;
  std::vector<std::string> devices;
  std::vector<bool> init_answers;  // one per init call; true once they run out
  bool start_answer = true;
  // Successive answers of position(); the last one repeats; 0 when empty.
  std::vector<uint32_t> positions;
  bool ended = false;             // the answer of ended()
  const char* lost = nullptr;     // the answer of lost()
  std::string failure = "the device is missing or in use";  // failure()'s answer

  // Every call in order: "version", "configure", "device_count",
  // "device_name <i>", "init <device>", "open", "start", "position", "ended",
  // "lost", "silence", "stop", "failure".
  std::vector<std::string> calls;
  std::vector<int> init_calls;  // the device of every init call
  int open_calls = 0;
  const unsigned char* opened_bytes = nullptr;  // what the last open was handed
  uint32_t opened_size = 0;
  int start_calls = 0;
  int position_calls = 0;
  int silence_calls = 0;
  int stop_calls = 0;
};

// Makes `script` the one the fake reads and writes (until the next call) and
// gives the fake's operations.
const MusicInterface& fake_music(FakeMusicScript& script);
