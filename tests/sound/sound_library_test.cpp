// The sound library against SDL's disk driver (which writes what reaches the
// device into a file) and its dummy driver.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>
#include <thread>

#include "sound/sound.h"
#include "tests/sound/mp3_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int mix_rate = 44100;

long elapsed_ms_since(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
}

// Polls the stream's position until it reaches `target` ms or `timeout_ms` pass.
uint32_t wait_for_position(const SoundStream* stream, uint32_t target, long timeout_ms) {
  const auto start = Clock::now();
  uint32_t position = sound_stream_position_ms(stream);
  while (position < target && elapsed_ms_since(start) < timeout_ms) {
    std::this_thread::sleep_for(milliseconds(5));
    position = sound_stream_position_ms(stream);
  }
  return position;
}

int thread_count() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

class SoundLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_set_buffer_size(200);
    sound_set_device(sound_default_device);
  }
  void TearDown() override {
    sound_close();
    for (const std::string& path : files_) std::remove(path.c_str());
  }
  // An encoded tone that lives until after TearDown's close: a stream's bytes
  // must outlive the stream.
  const std::vector<unsigned char>& tone(const ToneSpec& wanted) {
    return tones_.emplace_back(encode_tone_mp3(wanted));
  }
  const std::vector<unsigned char>& keep(std::vector<unsigned char> bytes) {
    return tones_.emplace_back(std::move(bytes));
  }
  std::string temp_file(const std::string& stem) {
    files_.push_back(unique_temp_path(stem));
    return files_.back();
  }
  // Inits on the disk driver, writing to a fresh file; returns its path.
  std::string init_disk(int delay_ms = -1, int channels = 64) {
    const std::string file = temp_file("out.raw");
    use_sdl_driver("disk", file, delay_ms);
    EXPECT_TRUE(sound_init(mix_rate, channels));
    return file;
  }

 private:
  std::vector<std::string> files_;
  std::list<std::vector<unsigned char>> tones_;
};

TEST_F(SoundLibrary, TheBufferSizeAcceptsOnlyItsRange) {
  struct Case {
    int value;
    bool accepted;
  };
  for (const Case& c : {Case{24, false}, Case{25, true}, Case{200, true}, Case{2000, true},
                        Case{2001, false}, Case{0, false}, Case{-200, false}}) {
    EXPECT_EQ(sound_set_buffer_size(c.value), c.accepted) << "buffer " << c.value;
    EXPECT_EQ(sound_last_error(), c.accepted ? SoundError::none : SoundError::invalid_param);
  }
}

TEST_F(SoundLibrary, ListsTheDevicesSdlListsInItsOrder) {
  use_sdl_driver("dummy");
  const int count = sound_device_count();
  ASSERT_EQ(count, SDL_GetNumAudioDevices(0));
  ASSERT_GE(count, 1);
  for (int i = 0; i < count; ++i) {
    ASSERT_NE(sound_device_name(i), nullptr);
    EXPECT_STREQ(sound_device_name(i), SDL_GetAudioDeviceName(i, 0));
  }
  EXPECT_EQ(sound_device_name(-1), nullptr);
  EXPECT_EQ(sound_device_name(count), nullptr);

  EXPECT_FALSE(sound_set_device(count));
  EXPECT_FALSE(sound_set_device(-2));
  EXPECT_TRUE(sound_set_device(count - 1));
  EXPECT_TRUE(sound_init(mix_rate, 64));  // the listed device opens by its name
  sound_close();
  EXPECT_TRUE(sound_set_device(sound_default_device));
  EXPECT_TRUE(sound_init(mix_rate, 64));
}

TEST_F(SoundLibrary, AnAudioDriverThatCannotStartFailsCleanlyAndCanBeRetried) {
  use_sdl_driver("no-such-driver");
  EXPECT_EQ(sound_device_count(), 0);
  EXPECT_EQ(sound_device_name(0), nullptr);
  EXPECT_TRUE(sound_set_device(sound_default_device));  // what a dialog with no device passes
  EXPECT_FALSE(sound_init(mix_rate, 64));
  EXPECT_EQ(sound_last_error(), SoundError::no_audio_driver);
  EXPECT_EQ(sound_stream_open_memory(nullptr, 0), nullptr);

  use_sdl_driver("dummy");
  EXPECT_EQ(sound_device_count(), 1);
  EXPECT_TRUE(sound_init(mix_rate, 64));
}

TEST_F(SoundLibrary, ADeviceThatCannotOpenFailsCleanlyAndCanBeRetried) {
  const auto& mp3 = tone({mix_rate, 2, 0.3, 440.0});
  use_sdl_driver("disk", "/nonexistent-folder/out.raw");
  EXPECT_FALSE(sound_init(mix_rate, 64));
  EXPECT_EQ(sound_last_error(), SoundError::device_open_failed);
  EXPECT_EQ(sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size())),
            nullptr);
  EXPECT_EQ(sound_last_error(), SoundError::not_initialised);

  // The same device once it can be opened (here: once its file can be written).
  const std::string file = temp_file("retry.raw");
  use_sdl_driver("disk", file);
  ASSERT_TRUE(sound_init(mix_rate, 64));
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);
  EXPECT_GE(sound_stream_play(sound_any_channel, stream), 0);
  EXPECT_GT(wait_for_position(stream, 100, 5000), 0u);
  sound_close();
  EXPECT_FALSE(read_raw_samples(file).empty());
}

// SDL would turn Ctrl+C and SIGTERM into events nobody reads: the program's
// signals must keep ending it.
TEST_F(SoundLibrary, LeavesTheProgramsSignalsAlone) {
  struct sigaction before_int {
  }, before_term{}, after_int{}, after_term{};
  sigaction(SIGINT, nullptr, &before_int);
  sigaction(SIGTERM, nullptr, &before_term);
  use_sdl_driver("dummy");
  ASSERT_TRUE(sound_init(mix_rate, 64));
  sigaction(SIGINT, nullptr, &after_int);
  sigaction(SIGTERM, nullptr, &after_term);
  EXPECT_EQ(after_int.sa_handler, before_int.sa_handler);
  EXPECT_EQ(after_term.sa_handler, before_term.sa_handler);
}

TEST_F(SoundLibrary, InitRejectsBadArgumentsAndASecondInit) {
  use_sdl_driver("dummy");
  struct Case {
    int rate, channels;
  };
  for (const Case& c : {Case{7999, 64}, Case{192001, 64}, Case{44100, 0}, Case{44100, 65}}) {
    EXPECT_FALSE(sound_init(c.rate, c.channels)) << c.rate << " " << c.channels;
    EXPECT_EQ(sound_last_error(), SoundError::invalid_param);
  }
  ASSERT_TRUE(sound_init(mix_rate, 64));
  EXPECT_FALSE(sound_init(mix_rate, 64));
  EXPECT_EQ(sound_last_error(), SoundError::already_initialised);
}

// What reaches the device is libmpg123's decoding of the bytes, sample for
// sample, once, with silence before and after: for data at the mixing rate and
// for mono data at another rate, which libmpg123 converts.
TEST_F(SoundLibrary, TheDeviceReceivesExactlyTheDecodingOnceThenSilence) {
  for (const ToneSpec& wanted :
       {ToneSpec{mix_rate, 2, 1.0, 440.0}, ToneSpec{32000, 1, 0.7, 330.0}}) {
    SCOPED_TRACE(::testing::Message()
                 << wanted.rate << " Hz, " << wanted.channels << " channel(s)");
    const auto& mp3 = tone(wanted);
    const auto reference = decode_reference(mp3, mix_rate);
    ASSERT_GT(reference.size(), static_cast<size_t>(wanted.seconds * mix_rate));
    const size_t reference_lead =
        std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; }) -
        reference.begin();
    ASSERT_LT(reference_lead, reference.size());

    const std::string file = init_disk();
    SoundStream* stream =
        sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(sound_stream_play(sound_any_channel, stream), 0);
    const uint32_t length_ms = frames_to_ms(reference.size() / 2, mix_rate);
    ASSERT_EQ(wait_for_position(stream, length_ms, length_ms + 5000), length_ms);
    std::this_thread::sleep_for(milliseconds(300));  // the device goes on: with silence
    EXPECT_EQ(sound_stream_position_ms(stream), length_ms);
    sound_close();

    const auto written = read_raw_samples(file);
    const size_t first_sound =
        std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; }) -
        written.begin();
    ASSERT_LT(first_sound, written.size()) << "nothing but silence reached the device";
    ASSERT_GE(first_sound, reference_lead);
    const size_t start = first_sound - reference_lead;
    ASSERT_EQ(start % 2, 0u) << "the stream starts in the middle of a frame";
    ASSERT_GE(written.size(), start + reference.size() + 2 * mix_rate / 10)
        << "less than 100 ms of the device's output after the stream";
    for (size_t i = 0; i < reference.size(); ++i) {
      ASSERT_EQ(written[start + i], reference[i]) << "sample " << i << " of the stream";
    }
    for (size_t i = start + reference.size(); i < written.size(); ++i) {
      ASSERT_EQ(written[i], 0) << "sound after the stream's end, sample " << i - start;
    }
  }
}

// The position counts what the device has taken: checked against the disk
// driver's file, which grows by each buffer the device is given.
TEST_F(SoundLibrary, PositionIsWhatTheDeviceHasConsumed) {
  const auto& mp3 = tone({mix_rate, 2, 1.5, 440.0});
  const auto reference = decode_reference(mp3, mix_rate);
  const long reference_lead =
      std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; }) -
      reference.begin();
  const std::string file = init_disk();
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);
  struct Sample {
    uint32_t before_ms;  // position read just before the file's size
    long file_frames;
    uint32_t after_ms;  // and just after
  };
  std::vector<Sample> samples;
  auto file_frames = [&file] {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 ? static_cast<long>(status.st_size / 4) : 0L;
  };
  ASSERT_GE(sound_stream_play(sound_any_channel, stream), 0);
  const uint32_t length_ms = frames_to_ms(reference.size() / 2, mix_rate);
  const auto start_time = Clock::now();
  while (sound_stream_position_ms(stream) < length_ms && elapsed_ms_since(start_time) < 6000) {
    Sample sample{};
    sample.before_ms = sound_stream_position_ms(stream);
    sample.file_frames = file_frames();
    sample.after_ms = sound_stream_position_ms(stream);
    samples.push_back(sample);
    std::this_thread::sleep_for(milliseconds(7));
  }
  sound_close();

  const auto written = read_raw_samples(file);
  const long first_sound =
      std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; }) -
      written.begin();
  ASSERT_LT(first_sound, static_cast<long>(written.size()));
  const long stream_start = (first_sound - reference_lead) / 2;  // in frames
  ASSERT_GT(samples.size(), 50u);
  // The device's buffer is at most a quarter of the 200 ms one; the file may
  // lag the device by what the C library still buffers.
  const long device_buffer = mix_rate * 200 / 1000 / 4;
  const long file_lag = 4096 / 4;
  long checked_playing = 0;
  for (const Sample& s : samples) {
    const long consumed_low = static_cast<long>(s.before_ms) * mix_rate / 1000;
    const long consumed_high = (static_cast<long>(s.after_ms) + 1) * mix_rate / 1000;
    const long stream_frames_in_file = s.file_frames - stream_start;
    EXPECT_LE(consumed_low, stream_frames_in_file + file_lag)
        << "position " << s.before_ms << " ms ahead of what reached the device";
    if (s.after_ms < length_ms) {
      EXPECT_LE(stream_frames_in_file, consumed_high + 2 * device_buffer)
          << "position " << s.after_ms << " ms behind what reached the device";
      checked_playing += s.after_ms > 0;
    }
  }
  EXPECT_GT(checked_playing, 20);
}

TEST_F(SoundLibrary, PositionIsZeroUntilPlaybackThenFollowsRealTime) {
  const auto& mp3 = tone({mix_rate, 2, 3.0, 440.0});
  init_disk();
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);
  std::this_thread::sleep_for(milliseconds(200));  // the device runs, the stream does not
  EXPECT_EQ(sound_stream_position_ms(stream), 0u);
  EXPECT_EQ(sound_stream_position_ms(nullptr), 0u);

  const auto play_time = Clock::now();
  ASSERT_GE(sound_stream_play(sound_any_channel, stream), 0);
  ASSERT_GT(wait_for_position(stream, 1, 2000), 0u);
  const long first_heard = elapsed_ms_since(play_time);
  EXPECT_LT(first_heard, 500) << "the first position came " << first_heard << " ms after the start";

  // Over 1.5 s of the wall clock the position moves 1.5 s, within the device's
  // step (one buffer) and the scheduling of its thread on a busy machine.
  const uint32_t p0 = sound_stream_position_ms(stream);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(milliseconds(1500));
  const uint32_t p1 = sound_stream_position_ms(stream);
  const long wall = elapsed_ms_since(t0);
  EXPECT_NEAR(static_cast<double>(p1 - p0), static_cast<double>(wall), 0.2 * wall + 100.0)
      << "position moved " << p1 - p0 << " ms in " << wall << " ms";
  // SDL's disk driver waits whole milliseconds between pulls (11 ms for the
  // 11.6 ms that 512 frames last), so on a quiet machine it takes the sound up
  // to 5.6 % faster than real time; the position follows what it took.
  const double pull_ms = 512.0 * 1000.0 / mix_rate;
  const double disk_pace = pull_ms / std::floor(pull_ms);
  EXPECT_LE(p1, elapsed_ms_since(play_time) * disk_pace + 50.0) << "ahead of the wall clock";
}

TEST_F(SoundLibrary, AStreamPlaysOnceAndFreesItsChannelAtItsEnd) {
  const auto& short_tone = tone({mix_rate, 2, 0.3, 440.0});
  const auto& other_tone = tone({mix_rate, 2, 0.3, 550.0});
  init_disk(-1, 1);  // one channel only
  const auto size = static_cast<uint32_t>(short_tone.size());
  SoundStream* first = sound_stream_open_memory(short_tone.data(), size);
  SoundStream* second =
      sound_stream_open_memory(other_tone.data(), static_cast<uint32_t>(other_tone.size()));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  EXPECT_EQ(sound_stream_play(1, first), -1);  // no channel 1
  EXPECT_EQ(sound_last_error(), SoundError::invalid_param);
  EXPECT_EQ(sound_stream_play(sound_any_channel, nullptr), -1);
  ASSERT_EQ(sound_stream_play(sound_any_channel, first), 0);
  EXPECT_EQ(sound_stream_play(sound_any_channel, first), -1);
  EXPECT_EQ(sound_last_error(), SoundError::already_played);
  EXPECT_EQ(sound_stream_play(sound_any_channel, second), -1);
  EXPECT_EQ(sound_last_error(), SoundError::no_free_channel);

  const uint32_t length_ms =
      frames_to_ms(decode_reference(short_tone, mix_rate).size() / 2, mix_rate);
  ASSERT_EQ(wait_for_position(first, length_ms, 5000), length_ms);
  EXPECT_EQ(sound_stream_play(sound_any_channel, first), -1) << "an ended stream played again";
  EXPECT_EQ(sound_stream_play(0, second), 0) << "the ended stream still holds its channel";
  EXPECT_GT(wait_for_position(second, 1, 2000), 0u);
  EXPECT_TRUE(sound_stream_close(first));
  EXPECT_TRUE(sound_stream_close(second));
  EXPECT_FALSE(sound_stream_close(nullptr));
}

// Two streams on two channels: the device receives their sum, each from the
// device buffer in which it was started.
TEST_F(SoundLibrary, MixesStreamsOnSeveralChannels) {
  const auto& low = tone({mix_rate, 2, 0.6, 220.0});
  const auto& high = tone({mix_rate, 2, 0.6, 880.0});
  const auto low_samples = decode_reference(low, mix_rate);
  const auto high_samples = decode_reference(high, mix_rate);
  const std::string file = init_disk();
  SoundStream* a = sound_stream_open_memory(low.data(), static_cast<uint32_t>(low.size()));
  SoundStream* b =
      sound_stream_open_memory(high.data(), static_cast<uint32_t>(high.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(sound_stream_play(sound_any_channel, a), 0);
  std::this_thread::sleep_for(milliseconds(120));
  ASSERT_EQ(sound_stream_play(sound_any_channel, b), 1);
  const uint32_t b_length = frames_to_ms(high_samples.size() / 2, mix_rate);
  ASSERT_EQ(wait_for_position(b, b_length, 5000), b_length);
  std::this_thread::sleep_for(milliseconds(100));
  sound_close();

  const auto written = read_raw_samples(file);
  // Each stream starts on a device buffer's edge: try every placement of the
  // two on 64-frame steps until one explains the output exactly.
  auto sample_at = [](const std::vector<int16_t>& s, long i) -> int32_t {
    return i >= 0 && i < static_cast<long>(s.size()) ? s[static_cast<size_t>(i)] : 0;
  };
  bool explained = false;
  const long step = 128;  // 64 frames
  for (long a_start = 0; a_start < static_cast<long>(written.size()) && !explained;
       a_start += step) {
    if (sample_at(written, a_start - 1) != 0) break;  // sound before the first stream
    for (long b_start = a_start + step; b_start < static_cast<long>(written.size()) && !explained;
         b_start += step) {
      bool match = true;
      for (long i = a_start; i < static_cast<long>(written.size()) && match; ++i) {
        const int32_t sum =
            sample_at(low_samples, i - a_start) + sample_at(high_samples, i - b_start);
        const int32_t clamped = std::clamp(sum, -32768, 32767);
        match = written[static_cast<size_t>(i)] == clamped;
      }
      explained = match;
    }
  }
  EXPECT_TRUE(explained) << "the output is not the sum of the two streams";
}

TEST_F(SoundLibrary, OpensOnlyMpegAudioFromMemory) {
  const auto& mp3 = tone({mix_rate, 2, 0.2, 440.0});
  const std::vector<unsigned char> zeros(8192, 0);
  const std::string text_string(8192, 'x');
  const std::vector<unsigned char> text(text_string.begin(), text_string.end());
  init_disk();
  struct Case {
    const char* what;
    const unsigned char* data;
    uint32_t size;
    SoundError error;
  };
  const auto size = static_cast<uint32_t>(mp3.size());
  for (const Case& c :
       {Case{"zeros", zeros.data(), 8192, SoundError::unsupported_format},
        Case{"text", text.data(), 8192, SoundError::unsupported_format},
        Case{"null data", nullptr, size, SoundError::invalid_param},
        Case{"no bytes", mp3.data(), 0, SoundError::invalid_param}}) {
    EXPECT_EQ(sound_stream_open_memory(c.data, c.size), nullptr) << c.what;
    EXPECT_EQ(sound_last_error(), c.error) << c.what;
  }
  SoundStream* stream = sound_stream_open_memory(mp3.data(), size);
  EXPECT_NE(stream, nullptr);
  EXPECT_EQ(sound_last_error(), SoundError::none);
  EXPECT_TRUE(sound_stream_close(stream));
}

// The device goes away mid-stream (the disk driver's file is a pipe whose
// reader leaves): the stream's position keeps the device's pace or stops, and
// closing neither hangs nor crashes.
TEST_F(SoundLibrary, ADeviceThatVanishesDuringPlaybackLeavesTheShowSilent) {
  signal(SIGPIPE, SIG_IGN);  // a write to the abandoned pipe must fail, not kill
  const auto& mp3 = tone({mix_rate, 2, 1.5, 440.0});
  const std::string fifo = temp_file("device.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<long> bytes_heard{0};
  std::atomic<bool> stream_started{false};
  std::thread listener([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    char block[4096];
    // Listens until the stream has played a little, then unplugs.
    for (;;) {
      const ssize_t n = read(fd, block, sizeof block);
      if (n <= 0) break;
      bytes_heard += n;
      if (stream_started && bytes_heard > 44100 * 4 / 2) break;
    }
    close(fd);
  });
  use_sdl_driver("disk", fifo);
  const bool opened = sound_init(mix_rate, 64);
  if (!opened) {
    // Unblock the listener before failing.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  ASSERT_TRUE(opened);
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);
  ASSERT_GE(sound_stream_play(sound_any_channel, stream), 0);
  stream_started = true;
  listener.join();
  const uint32_t at_unplug = sound_stream_position_ms(stream);
  const uint32_t length_ms = frames_to_ms(decode_reference(mp3, mix_rate).size() / 2, mix_rate);
  ASSERT_GT(bytes_heard.load(), 0);
  ASSERT_LT(at_unplug, length_ms) << "the device left only after the stream's end";

  std::this_thread::sleep_for(milliseconds(length_ms + 500));
  const uint32_t later = sound_stream_position_ms(stream);
  std::this_thread::sleep_for(milliseconds(300));
  const uint32_t last = sound_stream_position_ms(stream);
  EXPECT_GE(later, at_unplug);
  EXPECT_LE(later, length_ms);
  EXPECT_EQ(last, later) << "the position still moves after the stream's length";
  EXPECT_TRUE(sound_stream_close(stream));
  sound_close();
}

// Damage in the middle of the music, far longer than one frame: the device
// still receives the music after it, to the undamaged decoding's last sample.
TEST_F(SoundLibrary, TheMusicAfterDamageStillPlays) {
  const auto& clean = tone({mix_rate, 2, 2.0, 440.0});
  const auto reference = decode_reference(clean, mix_rate);
  const auto& damaged = keep(with_junk_in_the_middle(clean, 16384));
  const std::string file = init_disk();
  SoundStream* stream =
      sound_stream_open_memory(damaged.data(), static_cast<uint32_t>(damaged.size()));
  ASSERT_NE(stream, nullptr);
  ASSERT_GE(sound_stream_play(sound_any_channel, stream), 0);
  // Played to its end: the position stops moving.
  uint32_t last = 0;
  for (int still = 0, rounds = 0; still < 40 && rounds < 1000; ++rounds) {
    std::this_thread::sleep_for(milliseconds(10));
    const uint32_t now = sound_stream_position_ms(stream);
    still = now == last && now > 0 ? still + 1 : 0;
    last = now;
  }
  const uint32_t full_ms = frames_to_ms(reference.size() / 2, mix_rate);
  EXPECT_GE(last + 60, full_ms) << "the stream ended at " << last << " ms of " << full_ms;
  sound_close();

  const auto written = read_raw_samples(file);
  const long tail = mix_rate;  // the last half second, in samples
  const auto tail_begin = reference.end() - tail;
  const auto found = std::search(written.begin(), written.end(), tail_begin, tail_begin + 64);
  ASSERT_NE(found, written.end()) << "the music after the damage never reached the device";
  ASSERT_GE(written.end() - found, tail);
  EXPECT_TRUE(std::equal(tail_begin, reference.end(), found)) << "the end of the music differs";
}

// sound_close keeps the settings: the same device opens again.
TEST_F(SoundLibrary, InitAfterCloseOpensTheChosenDeviceAgain) {
  use_sdl_driver("dummy");
  ASSERT_EQ(sound_device_count(), 1);
  ASSERT_TRUE(sound_set_device(0));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(sound_init(mix_rate, 64));
    EXPECT_EQ(sound_last_error(), SoundError::none);
    sound_close();
  }
}

// Close ends every thread the library started (device and decoders) and the
// library can start again afterwards; AddressSanitizer checks the memory.
TEST_F(SoundLibrary, CloseReleasesEverythingAndTheLibraryStartsAgain) {
  const auto& mp3 = tone({mix_rate, 2, 2.0, 440.0});
  const auto size = static_cast<uint32_t>(mp3.size());
  use_sdl_driver("dummy");
  std::thread([] {}).join();  // a sanitizer starts its helper thread at the first thread
  const int threads_before = thread_count();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(sound_device_count(), 1);
    ASSERT_TRUE(sound_init(mix_rate, 64));
    SoundStream* playing = sound_stream_open_memory(mp3.data(), size);
    SoundStream* waiting = sound_stream_open_memory(mp3.data(), size);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_GT(thread_count(), threads_before + 2);  // the device and two decoders
    ASSERT_GE(sound_stream_play(sound_any_channel, playing), 0);
    EXPECT_GT(wait_for_position(playing, 1, 2000), 0u);
    if (round == 0) {
      EXPECT_TRUE(sound_stream_close(playing));  // the other stays open for close
    }
    sound_close();
    EXPECT_EQ(thread_count(), threads_before);
    EXPECT_EQ(sound_device_name(0), nullptr);
  }
}

}  // namespace
