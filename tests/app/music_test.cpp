// The program's music layer over the sound library, on SDL's dummy driver, and
// the run's music start: start, wait for the first position, start the clock.
// What the layer promises beyond the library (its version, a stream that plays
// once, the sync value) is checked here.
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <string>
#include <thread>

#include "app/music.h"
#include "app/version_check.h"
#include "assets/asset_lookup.h"
#include "platform/platform.h"
#include "runtime/demo_state.h"
#include "show/music_clock.h"
#include "sound/sound.h"
#include "tests/sound/mp3_fixture.h"

namespace {

using std::chrono::milliseconds;

uint32_t never_moves() { return 0; }
bool starts() { return true; }

// The program's music layer with another start.
MusicInterface with_start(bool (*start)()) {
  MusicInterface music = music_layer();
  music.start = start;
  return music;
}

class MusicLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    use_sdl_driver("dummy");
    clock = ShowClock{};
    demo.sync_byte = 0;
    music_configure();
  }
  void TearDown() override { music_stop(); }

  ShowClock clock;  // the run's clock that a start starts

  // An encoded tone that lives until after TearDown's music_stop.
  const std::vector<unsigned char>& tone(const ToneSpec& wanted) {
    return tones_.emplace_back(encode_tone_mp3(wanted));
  }

  // The start-up's part: the music's bytes, then the viewer's OK.
  void open_music(const std::vector<unsigned char>& bytes, int device = -1) {
    ASSERT_TRUE(music_init(device));
    music_open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

 private:
  std::list<std::vector<unsigned char>> tones_;
};

// The version is the layer's own, and the one the start-up lets through, with
// or without the "No sound" layer over it.
TEST_F(MusicLayer, ReportsTheVersionTheStartUpAccepts) {
  EXPECT_EQ(music_version(), 3.33f);
  EXPECT_EQ(music_layer().version(), 3.33f);
  EXPECT_TRUE(sound_version_ok(music_layer().version()));
}

TEST_F(MusicLayer, ListsTheConfiguredOutputsDevices) {
  ASSERT_EQ(music_device_count(), 1);  // the dummy driver has its one device
  ASSERT_NE(music_device_name(0), nullptr);
  EXPECT_STRNE(music_device_name(0), "");
  EXPECT_EQ(music_device_name(1), nullptr);
  EXPECT_TRUE(music_init(0));
}

// No device listed: the dialog passes -1; the init fails, and a second OK (once
// a device is there) succeeds.
TEST_F(MusicLayer, InitWithNoDeviceFailsAndCanBeRetried) {
  use_sdl_driver("no-such-driver");
  EXPECT_EQ(music_device_count(), 0);
  EXPECT_FALSE(music_init(-1));
  use_sdl_driver("dummy");
  EXPECT_TRUE(music_init(-1));
}

// The reason "snd err" gives, in the viewer's words; a good init forgets it.
TEST_F(MusicLayer, AFailedInitSaysWhyWithoutNamingALibrary) {
  struct Row {
    const char* driver;
    const char* disk_file;
    int device;
    const char* reason;
  };
  const Row rows[] = {
      {"no-such-driver", "", -1, "no sound output could be started on this machine"},
      // The disk output opens its file when the device opens.
      {"disk", "/nonexistent-folder/out.raw", 0, "the device is missing or in use"},
      // An index the list does not hold opens nothing, not the device of the
      // last good choice.
      {"dummy", "", 1, "the device is not in the list"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.driver);
    use_sdl_driver(row.driver, row.disk_file);
    music_device_count();
    EXPECT_FALSE(music_init(row.device));
    const std::string reason = music_failure();
    EXPECT_EQ(reason, row.reason);
    for (const char* library : {"fmod", "FMOD", "SDL", "ALSA", "pulse"}) {
      EXPECT_EQ(reason.find(library), std::string::npos) << library;
    }
  }
  use_sdl_driver("dummy");
  EXPECT_TRUE(music_init(-1));
  EXPECT_STREQ(music_failure(), "");
}

// "No sound" in the program's music layer: no device at all, even with no
// audio system; the music is silent, its position the system clock's time
// since its start, and it counts as ended, so the show keeps that clock.
TEST_F(MusicLayer, NoSoundPlaysInSilenceOnTheSystemClock) {
  use_sdl_driver("no-such-driver");
  const auto& mp3 = tone({44100, 2, 0.5, 440.0});
  const MusicInterface& music = music_layer();
  ASSERT_TRUE(music.init(music_no_sound));
  music.open(mp3.data(), static_cast<uint32_t>(mp3.size()));
  EXPECT_FALSE(music_start()) << "the sound library below opened a stream";
  EXPECT_EQ(music.position(), 0u) << "not started yet";
  EXPECT_FALSE(music.ended());
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(start_music_and_clock(clock, music, platform_clock_ms, music_start_timeout_ms),
            MusicStart::playing);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::this_thread::sleep_for(milliseconds(250));
  const uint32_t position = music.position();
  const uint32_t since_start = platform_clock_ms() - clock.last_now_ms;
  EXPECT_GE(position, 250u);
  EXPECT_LE(position, since_start + 1) << "the position is the clock the show started on";
  EXPECT_GE(position + 20, since_start);
  EXPECT_TRUE(music.ended()) << "nothing to follow: the show keeps the system clock";
  EXPECT_EQ(music.lost(), nullptr);
  music.stop();
  EXPECT_EQ(music.position(), 0u);
  // The next init is a real one again, and fails without an audio system.
  EXPECT_FALSE(music.init(-1));
  EXPECT_STREQ(music.failure(), "no sound output could be started on this machine");
}

// A machine with no sound card: SDL's ALSA driver lists nothing and cannot
// open its default device, and ALSA's own error lines stay off the terminal.
TEST_F(MusicLayer, AMissingSoundCardLeavesTheTerminalQuiet) {
  const char* empty_config = "/dev/null";  // no card, no default device
  setenv("ALSA_CONFIG_PATH", empty_config, 1);
  use_sdl_driver("alsa");
  ::testing::internal::CaptureStderr();
  const int count = music_device_count();
  const bool opened = music_init(-1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(said, "");
}

// The bytes are the stream (never a module song): opened, not yet playing, and
// with no sync value.
TEST_F(MusicLayer, OpensTheMp3AsAStream) {
  const auto& mp3 = tone({44100, 2, 0.5, 440.0});
  open_music(mp3);
  EXPECT_EQ(music_position(), 0u);
  EXPECT_EQ(demo.sync_byte.load(), 0);
  EXPECT_TRUE(music_start()) << "the bytes did not open as a stream";
}

TEST_F(MusicLayer, StartWaitsForThePositionAndStartsTheClock) {
  const auto& mp3 = tone({44100, 2, 2.0, 440.0});
  open_music(mp3);
  ::testing::internal::CaptureStderr();
  const uint32_t before = platform_clock_ms();
  const MusicStart result =
      start_music_and_clock(clock, music_layer(), platform_clock_ms, music_start_timeout_ms);
  const uint32_t after = platform_clock_ms();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(result, MusicStart::playing);
  EXPECT_EQ(said, "");
  EXPECT_GT(music_position(), 0u);
  EXPECT_LE(clock.last_now_ms - before,
            after - before);  // taken after the wait, not before the start
  EXPECT_GT(clock.last_now_ms - before, 0u) << "the clock started before the music was heard";
  EXPECT_FALSE(music_start()) << "a stream plays once";
}

// The music plays once: heard to its end, it stays there, counts as ended
// and cannot be started again; it never loops.
TEST_F(MusicLayer, TheMusicPlaysOnceToItsEnd) {
  const auto& mp3 = tone({44100, 2, 0.4, 440.0});
  const uint32_t length_ms = frames_to_ms(decode_reference(mp3, 44100).size() / 2, 44100);
  open_music(mp3);
  ASSERT_TRUE(music_start());
  EXPECT_FALSE(music_ended());
  for (int waited = 0; waited < 5000 && !music_ended(); waited += 5) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(music_ended()) << "not heard to its end in 5 s";
  EXPECT_EQ(music_position(), length_ms);
  std::this_thread::sleep_for(milliseconds(600));  // longer than the music: a loop would show
  EXPECT_EQ(music_position(), length_ms);
  EXPECT_TRUE(music_ended());
  EXPECT_FALSE(music_start()) << "an ended stream started again";
}

// A device that opens but never plays: the wait gives up after its bound, says
// so in one line, and the clock starts anyway.
TEST_F(MusicLayer, ThePositionNeverMovingEndsTheWaitAfterItsBound) {
  const auto& mp3 = tone({44100, 2, 0.5, 440.0});
  open_music(mp3);  // opened, never played: its position stays 0
  ::testing::internal::CaptureStderr();
  const uint32_t before = platform_clock_ms();
  const MusicStart result = start_music_and_clock(clock, with_start(starts), platform_clock_ms, 300);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, MusicStart::silent);
  EXPECT_GE(clock.last_now_ms - before, 300u);
  EXPECT_LT(clock.last_now_ms - before, 3000u);
  EXPECT_EQ(said, "morvane: the music did not start playing; the show goes on in silence\n");
  EXPECT_EQ(music_position(), 0u);
}

TEST_F(MusicLayer, BytesThatAreNoMusicFailTheStartAndLeaveTheClock) {
  const std::vector<unsigned char> noise(4096, 0);
  open_music(noise);
  EXPECT_FALSE(music_start());
  ::testing::internal::CaptureStderr();
  clock.last_now_ms = 12345;
  EXPECT_EQ(start_music_and_clock(clock, music_layer(), platform_clock_ms, 300), MusicStart::failed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the start-up says it, once";
  EXPECT_EQ(clock.last_now_ms, 12345u) << "the clock started for a failed start";
  EXPECT_EQ(music_position(), 0u);
}

TEST(MusicWait, ReturnsAsSoonAsThePositionMoves) {
  static int calls = 0;
  calls = 0;
  EXPECT_TRUE(wait_for_music_start([]() -> uint32_t { return ++calls >= 5 ? 1u : 0u; },
                                   platform_clock_ms, 60000));
  EXPECT_EQ(calls, 5);
  const uint32_t before = platform_clock_ms();
  EXPECT_FALSE(wait_for_music_start(never_moves, platform_clock_ms, 150));
  EXPECT_GE(platform_clock_ms() - before, 150u);
}

TEST_F(MusicLayer, StopClosesTheLibraryAndForgetsTheHandles) {
  const auto& mp3 = tone({44100, 2, 0.5, 440.0});
  open_music(mp3);
  ASSERT_TRUE(music_start());
  music_stop();
  EXPECT_EQ(music_position(), 0u);
  EXPECT_FALSE(music_start()) << "the closed stream's handle was kept";
  // Closed means closed: no stream opens until the next init.
  EXPECT_EQ(sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size())), nullptr);
  EXPECT_TRUE(music_init(-1));
}

TEST_F(MusicLayer, SyncCallbackStoresItsByte) {
  for (uint8_t param : {uint8_t{7}, uint8_t{255}, uint8_t{0}}) {
    music_sync_callback(param);
    EXPECT_EQ(demo.sync_byte.load(), param);
  }
}

// The program's own music, asset 138, plays and moves the position.
TEST_F(MusicLayer, TheEmbeddedMusicPlays) {
  const AssetBytes music = find_asset(asset_music);
  ASSERT_NE(music.data, nullptr);
  ASSERT_TRUE(music_init(-1));
  music_open(music.data, music.size);
  ASSERT_EQ(start_music_and_clock(clock, music_layer(), platform_clock_ms, music_start_timeout_ms),
            MusicStart::playing);
  const uint32_t first = music_position();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_GT(music_position(), first);
}

}  // namespace
