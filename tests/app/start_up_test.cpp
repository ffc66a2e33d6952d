// The entry point's order and exit codes, with the fake music layer and
// recorded steps in place of the message box, the dialog and the run.
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/version_check.h"
#include "assets/asset_lookup.h"
#include "tests/fakes/fake_music.h"

namespace {

struct Script {
  FakeMusicScript music;  // its calls are the calls of every step, in order
  bool confirm = false;   // what the dialog's handler leaves in run_requested
  RunChoice answer{false, 640, 480, false};  // the rest of the dialog's answer
  std::vector<std::string> messages;
  const unsigned char* music_seen_by_dialog = nullptr;
  uint32_t music_size_seen_by_dialog = 0;
  RunChoice run_got{};  // what the run was handed
};
Script* script = nullptr;

const StartUpSteps recorded_steps{
    [](const char* text, const char* caption) {
      script->music.calls.push_back("message");
      script->messages.push_back(std::string(caption) + " | " + text);
    },
    [](SetupRun& run) {
      script->music.calls.push_back("dialog");
      script->music_seen_by_dialog = run.music_bytes;
      script->music_size_seen_by_dialog = run.music_size;
      run.choice = script->answer;
      run.choice.run_requested = script->confirm;
      return 0;
    },
    [](const MusicInterface&, const RunChoice& choice) {
      script->music.calls.push_back("run");
      script->run_got = choice;
    },
};

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &s;
  }
  void TearDown() override { script = nullptr; }
  Script s;
};

TEST_F(StartUp, AWrongVersionShowsItsMessageAndStopsWithAFailureCode) {
  s.music.version = 3.4f;
  EXPECT_EQ(run_start_up(fake_music(s.music), recorded_steps), exit_failure_code);
  EXPECT_EQ(s.music.calls, (std::vector<std::string>{"version", "message"}));
  EXPECT_EQ(s.messages, std::vector<std::string>{
                            "wrong fmod dll! | you are using dll version 3.4 instead of 3.33"});
  EXPECT_EQ(s.music_seen_by_dialog, nullptr);  // no dialog at all
}

TEST_F(StartUp, CancelEndsWithZeroAndNoRun) {
  s.confirm = false;
  EXPECT_EQ(run_start_up(fake_music(s.music), recorded_steps), 0);
  EXPECT_EQ(s.music.calls, (std::vector<std::string>{"version", "configure", "dialog"}));
  EXPECT_TRUE(s.messages.empty());
}

TEST_F(StartUp, TheMusicIsLocatedBeforeTheDialogOpens) {
  const AssetBytes music = find_asset(asset_music);
  ASSERT_NE(music.data, nullptr);
  run_start_up(fake_music(s.music), recorded_steps);
  EXPECT_EQ(s.music_seen_by_dialog, music.data);  // in place, not copied
  EXPECT_EQ(s.music_size_seen_by_dialog, 2342890u);
}

TEST_F(StartUp, ConfirmRunsTheDemoAndAReturningRunIsAFailure) {
  s.confirm = true;
  testing::internal::CaptureStderr();
  const int code = run_start_up(fake_music(s.music), recorded_steps);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, exit_failure_code);
  EXPECT_EQ(s.music.calls, (std::vector<std::string>{"version", "configure", "dialog", "run"}));
  // The run is shown as the dialog answered.
  EXPECT_TRUE(s.run_got.run_requested);
  EXPECT_EQ(s.run_got.width, 640);
  EXPECT_EQ(s.run_got.height, 480);
  EXPECT_FALSE(s.run_got.fullscreen);
  // One line says why.
  EXPECT_EQ(err, "morvane: the music could not be started\n");
}

TEST(VersionCheck, OnlyExactly333Passes) {
  EXPECT_TRUE(sound_version_ok(3.33f));
  EXPECT_TRUE(sound_version_ok(static_cast<float>(3.33)));  // the same single-precision value
  for (float v : {3.4f, 3.32f, 3.3300002f, 0.0f, 333.0f}) EXPECT_FALSE(sound_version_ok(v)) << v;
}

TEST(VersionCheck, MessageWritesBothNumbersInTheStreamsDefaultFormat) {
  struct Row {
    float version;
    const char* text;
  };
  const Row rows[] = {
      {3.4f, "you are using dll version 3.4 instead of 3.33"},
      {3.0f, "you are using dll version 3 instead of 3.33"},
      {3.3300002f, "you are using dll version 3.33 instead of 3.33"},  // 6 significant digits
      {3.61f, "you are using dll version 3.61 instead of 3.33"},
      {1234567.0f, "you are using dll version 1.23457e+06 instead of 3.33"},
  };
  for (const Row& r : rows) EXPECT_EQ(sound_version_message(r.version), r.text);
}

}  // namespace
