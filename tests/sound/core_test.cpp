// The core of the sound library against two fake outputs that the test drives
// itself: which output is used, the settings kept across sound_close, and the
// stream position taken from the frames the output reports as heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "sound/backends.h"
#include "sound/mpg123/mpg123_decoder.h"
#include "tests/sound/mp3_fixture.h"

namespace {

constexpr int mix_rate = 44100;

// What a fake output was asked and what it answers.
struct FakeOutput {
  bool available = true;
  bool starts = true;  // false: its audio system cannot start (device_count -1)
  std::vector<std::string> devices{"first", "second"};
  std::vector<std::string> ids;  // each device's own identity; none when empty

  bool open = false;
  int opened_device = -99;
  uint32_t rate = 0;
  uint32_t period = 0;
  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  uint64_t heard = 0;
  const char* lost = nullptr;
  int releases = 0;
};

FakeOutput fakes[2];

template <int n>
struct Fake {
  static bool available() { return fakes[n].available; }
  static int device_count() {
    return fakes[n].starts ? static_cast<int>(fakes[n].devices.size()) : -1;
  }
  static const char* device_name(int i) {
    return i >= 0 && i < static_cast<int>(fakes[n].devices.size())
               ? fakes[n].devices[static_cast<size_t>(i)].c_str()
               : nullptr;
  }
  static const char* device_id(int i) {
    return i >= 0 && i < static_cast<int>(fakes[n].ids.size())
               ? fakes[n].ids[static_cast<size_t>(i)].c_str()
               : nullptr;
  }
  static SoundError open(int device, uint32_t rate, uint32_t period, SoundMixFunction mix,
                         void* user, uint32_t* obtained) {
    if (!fakes[n].starts) return SoundError::no_audio_driver;
    fakes[n].open = true;
    fakes[n].opened_device = device;
    fakes[n].rate = rate;
    fakes[n].period = period;
    fakes[n].mix = mix;
    fakes[n].mix_user = user;
    fakes[n].heard = 0;
    *obtained = period;
    return SoundError::none;
  }
  static uint64_t frames_heard() { return fakes[n].heard; }
  static const char* lost() { return fakes[n].lost; }
  static void close() { fakes[n].open = false; }
  static void release() {
    close();
    ++fakes[n].releases;
  }
};

const SoundOutput fake_outputs[2] = {
    {"fake0", Fake<0>::available, Fake<0>::device_count, Fake<0>::device_name, Fake<0>::open,
     Fake<0>::frames_heard, Fake<0>::lost, Fake<0>::close, Fake<0>::release, Fake<0>::device_id},
    {"fake1", Fake<1>::available, Fake<1>::device_count, Fake<1>::device_name, Fake<1>::open,
     Fake<1>::frames_heard, Fake<1>::lost, Fake<1>::close, Fake<1>::release, Fake<1>::device_id},
};

// Pulls `frames` from the open fake's mix as its device would; returns them.
std::vector<int16_t> pull(FakeOutput& fake, uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
  fake.mix(fake.mix_user, out.data(), frames);
  return out;
}

class SoundCore : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_close();
    fakes[0] = FakeOutput{};
    fakes[1] = FakeOutput{};
    sound_set_buffer_size(200);
    sound_set_device(sound_default_device);
  }
  void TearDown() override { sound_close(); }
  const std::vector<unsigned char>& tone(const ToneSpec& wanted) {
    return tones_.emplace_back(encode_tone_mp3(wanted));
  }

 private:
  std::list<std::vector<unsigned char>> tones_;
};

TEST_F(SoundCore, UsesTheFirstAvailableOutput) {
  struct Case {
    bool first_available, second_available;
    int expected_output;  // -1: none
  };
  for (const Case& c :
       {Case{true, true, 0}, Case{false, true, 1}, Case{true, false, 0}, Case{false, false, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.first_available << c.second_available);
    sound_close();
    fakes[0] = FakeOutput{};
    fakes[1] = FakeOutput{};
    fakes[0].available = c.first_available;
    fakes[1].available = c.second_available;
    fakes[0].devices = {"zero"};
    fakes[1].devices = {"one a", "one b"};
    if (c.expected_output < 0) {
      EXPECT_EQ(sound_device_count(), 0);
      EXPECT_EQ(sound_last_error(), SoundError::no_audio_driver);
      EXPECT_FALSE(sound_init(mix_rate, 64));
      EXPECT_EQ(sound_last_error(), SoundError::no_audio_driver);
      continue;
    }
    const FakeOutput& used = fakes[c.expected_output];
    ASSERT_EQ(sound_device_count(), static_cast<int>(used.devices.size()));
    EXPECT_STREQ(sound_device_name(0), used.devices[0].c_str());
    ASSERT_TRUE(sound_init(mix_rate, 64));
    EXPECT_TRUE(used.open);
    EXPECT_FALSE(fakes[1 - c.expected_output].open);
    EXPECT_EQ(used.opened_device, sound_default_device);
    EXPECT_EQ(used.rate, static_cast<uint32_t>(mix_rate));
  }
}

// A server that comes or goes between two listings: the next listing uses the
// output that is available then, and the one left is released.
TEST_F(SoundCore, AListingFollowsTheOutputsAvailability) {
  fakes[0].available = false;
  fakes[1].devices = {"b"};
  ASSERT_EQ(sound_device_count(), 1);
  EXPECT_STREQ(sound_device_name(0), "b");
  fakes[0].available = true;
  fakes[0].devices = {"a1", "a2", "a3"};
  ASSERT_EQ(sound_device_count(), 3);
  EXPECT_STREQ(sound_device_name(2), "a3");
  EXPECT_EQ(fakes[1].releases, 1);
  // While a device runs, the output in use stays.
  ASSERT_TRUE(sound_init(mix_rate, 64));
  fakes[0].available = false;
  EXPECT_EQ(sound_device_count(), 3);
  EXPECT_TRUE(fakes[0].open);
}

TEST_F(SoundCore, AnOutputWhoseSystemCannotStartListsNothing) {
  fakes[0].starts = false;
  EXPECT_EQ(sound_device_count(), 0);
  EXPECT_EQ(sound_last_error(), SoundError::no_audio_driver);
  EXPECT_FALSE(sound_init(mix_rate, 64));
  EXPECT_EQ(sound_last_error(), SoundError::no_audio_driver);
  fakes[0].starts = true;
  EXPECT_EQ(sound_device_count(), 2);
  EXPECT_TRUE(sound_init(mix_rate, 64));
}

// sound_close keeps the settings: the next sound_init opens the same device
// with the same buffer, also when the device list changed in between.
TEST_F(SoundCore, InitAfterCloseKeepsTheSettings) {
  ASSERT_TRUE(sound_set_buffer_size(100));
  ASSERT_EQ(sound_device_count(), 2);
  ASSERT_TRUE(sound_set_device(1));
  ASSERT_TRUE(sound_init(mix_rate, 64));
  EXPECT_EQ(fakes[0].opened_device, 1);
  const uint32_t period = fakes[0].period;
  sound_close();
  EXPECT_EQ(sound_device_name(0), nullptr);  // the list is gone with the close

  struct Case {
    std::vector<std::string> devices;  // the list at the next init
    bool opens;
    int device;  // the index opened
  };
  for (const Case& c :
       {Case{{"first", "second"}, true, 1}, Case{{"second", "new", "first"}, true, 0},
        Case{{"first"}, false, -99}, Case{{}, false, -99}}) {
    SCOPED_TRACE(c.devices.size());
    fakes[0].devices = c.devices;
    fakes[0].opened_device = -99;
    EXPECT_EQ(sound_init(mix_rate, 64), c.opens);
    EXPECT_EQ(sound_last_error(), c.opens ? SoundError::none : SoundError::device_open_failed);
    EXPECT_EQ(fakes[0].opened_device, c.device);
    if (c.opens) {
      EXPECT_EQ(fakes[0].period, period) << "the buffer size was not kept";
    }
    sound_close();
  }
  // A failed init leaves the library configured: the default device opens.
  EXPECT_TRUE(sound_set_device(sound_default_device));
  EXPECT_TRUE(sound_init(mix_rate, 64));
  EXPECT_EQ(fakes[0].opened_device, sound_default_device);
}

// A sound server that restarted while the dialog was open lists its sinks
// anew: every sound_init looks the chosen device up by its name in a fresh
// listing, never by the index of the list the viewer chose from.
TEST_F(SoundCore, EveryInitLooksTheChosenDeviceUpAgain) {
  ASSERT_EQ(sound_device_count(), 2);
  ASSERT_TRUE(sound_set_device(1));  // "second"
  struct Case {
    std::vector<std::string> devices;  // the output's list at this init
    bool opens;
    int device;
  };
  for (const Case& c : {Case{{}, false, -99}, Case{{"second"}, true, 0},
                        Case{{"x", "y", "second"}, true, 2}, Case{{"first"}, false, -99}}) {
    SCOPED_TRACE(c.devices.size());
    fakes[0].devices = c.devices;
    fakes[0].opened_device = -99;
    EXPECT_EQ(sound_init(mix_rate, 64), c.opens);
    EXPECT_EQ(fakes[0].opened_device, c.device);
    if (c.opens) sound_close();
  }
}

// A device unplugged while the list was shown: choosing it fails, and the
// list the viewer chooses from next is the one shown, whatever the failed
// init read. Every other device chosen then is the one that opens.
TEST_F(SoundCore, AFailedInitLeavesTheShownListAsItWas) {
  const std::vector<std::string> shown{"Alpha", "Bravo", "Charlie"};
  for (size_t gone = 0; gone < shown.size(); ++gone) {
    for (size_t chosen = 0; chosen < shown.size(); ++chosen) {
      if (chosen == gone) continue;
      SCOPED_TRACE(shown[gone] + " gone, " + shown[chosen] + " chosen");
      sound_close();
      fakes[0] = FakeOutput{};
      fakes[0].devices = shown;
      ASSERT_EQ(sound_device_count(), 3);
      fakes[0].devices.erase(fakes[0].devices.begin() + static_cast<long>(gone));
      ASSERT_TRUE(sound_set_device(static_cast<int>(gone)));
      EXPECT_FALSE(sound_init(mix_rate, 64));
      EXPECT_EQ(sound_last_error(), SoundError::device_open_failed);
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_STREQ(sound_device_name(static_cast<int>(i)), shown[i].c_str());
      }
      ASSERT_TRUE(sound_set_device(static_cast<int>(chosen)));
      ASSERT_TRUE(sound_init(mix_rate, 64));
      ASSERT_GE(fakes[0].opened_device, 0);
      EXPECT_EQ(fakes[0].devices[static_cast<size_t>(fakes[0].opened_device)], shown[chosen]);
    }
  }
}

// Devices the output calls alike are shown apart, and the one chosen is the
// one that opens: by the output's own identity where it has one (also when
// the list comes back in another order), else by their order in the list.
TEST_F(SoundCore, DevicesCalledAlikeAreToldApart) {
  struct Case {
    std::vector<std::string> devices, ids;
    std::vector<std::string> shown;  // the names the list shows
    std::vector<std::string> later_devices, later_ids;  // the listing at init
  };
  const Case cases[] = {
      {{"Twin", "Twin"}, {"sink_a", "sink_b"}, {"Twin", "Twin (2)"},
       {"Twin", "Twin"}, {"sink_b", "sink_a"}},
      {{"Twin", "Twin"}, {}, {"Twin", "Twin (2)"}, {"Twin", "Twin"}, {}},
      {{"Twin", "Other", "Twin", "Twin"}, {"a", "o", "b", "c"},
       {"Twin", "Other", "Twin (2)", "Twin (3)"},
       {"Twin", "Twin", "Twin", "Other"}, {"c", "b", "a", "o"}},
      // A device already called like a number given to another keeps its name.
      {{"Twin", "Twin", "Twin (2)"}, {"a", "b", "c"}, {"Twin", "Twin (3)", "Twin (2)"},
       {"Twin (2)", "Twin", "Twin"}, {"c", "b", "a"}},
  };
  for (const Case& c : cases) {
    for (size_t chosen = 0; chosen < c.devices.size(); ++chosen) {
      SCOPED_TRACE(::testing::Message() << c.devices.size() << " devices, " << c.ids.size()
                                        << " ids, choice " << chosen);
      sound_close();
      fakes[0] = FakeOutput{};
      fakes[0].devices = c.devices;
      fakes[0].ids = c.ids;
      ASSERT_EQ(sound_device_count(), static_cast<int>(c.devices.size()));
      for (size_t i = 0; i < c.shown.size(); ++i) {
        EXPECT_STREQ(sound_device_name(static_cast<int>(i)), c.shown[i].c_str());
      }
      ASSERT_TRUE(sound_set_device(static_cast<int>(chosen)));
      fakes[0].devices = c.later_devices;
      fakes[0].ids = c.later_ids;
      ASSERT_TRUE(sound_init(mix_rate, 64));
      const int opened = fakes[0].opened_device;
      ASSERT_GE(opened, 0);
      if (c.ids.empty()) {
        EXPECT_EQ(opened, static_cast<int>(chosen));
      } else {
        EXPECT_EQ(c.later_ids[static_cast<size_t>(opened)], c.ids[chosen]);
      }
    }
  }
}

// A sound server gone for good after its sinks were listed: its device is
// nowhere, and no other output's device plays instead (with or without another
// output to take over); the one gone is released, and a new listing shows
// what there is now. A server that comes back has the device again.
TEST_F(SoundCore, AnOutputGoneForGoodIsAnErrorNeverAnotherDevice) {
  for (const bool next_available : {true, false}) {
    SCOPED_TRACE(next_available ? "another output is there" : "no other output");
    sound_close();
    fakes[0] = FakeOutput{};
    fakes[1] = FakeOutput{};
    fakes[1].devices = {"other"};
    fakes[1].available = next_available;
    ASSERT_EQ(sound_device_count(), 2);
    ASSERT_TRUE(sound_set_device(1));
    fakes[0].available = false;
    EXPECT_FALSE(sound_init(mix_rate, 64));
    EXPECT_EQ(sound_last_error(), SoundError::output_gone);
    EXPECT_FALSE(fakes[0].open);
    EXPECT_FALSE(fakes[1].open);
    EXPECT_EQ(fakes[1].opened_device, -99) << "nothing opened on the other output";
    EXPECT_EQ(fakes[0].releases, 1);
    // Every try says the same while the server stays away.
    EXPECT_FALSE(sound_init(mix_rate, 64));
    EXPECT_EQ(sound_last_error(), SoundError::output_gone);
    // Back again: its device, found by its name.
    fakes[0].available = true;
    ASSERT_TRUE(sound_init(mix_rate, 64));
    EXPECT_TRUE(fakes[0].open);
    EXPECT_EQ(fakes[0].opened_device, 1);
    sound_close();
  }
  // Gone, and listed again: the other output's devices, which can be chosen.
  fakes[0].available = false;
  fakes[1].available = true;
  ASSERT_EQ(sound_device_count(), 1);
  EXPECT_STREQ(sound_device_name(0), "other");
  ASSERT_TRUE(sound_set_device(0));
  ASSERT_TRUE(sound_init(mix_rate, 64));
  EXPECT_TRUE(fakes[1].open);
  EXPECT_EQ(fakes[1].opened_device, 0);
}

// The device's loss is the output's word, only while a device is open; a
// stream has ended once all of it has been heard, not when it was mixed.
TEST_F(SoundCore, TellsTheDevicesLossAndTheStreamsEnd) {
  const auto& mp3 = tone({mix_rate, 2, 0.2, 440.0});
  const uint64_t length = decode_reference(mp3, mix_rate).size() / 2;
  ASSERT_TRUE(sound_set_buffer_size(2000));  // the whole tone decoded at once
  fakes[0].lost = "gone";
  EXPECT_EQ(sound_device_lost(), nullptr) << "nothing is open";
  fakes[0].lost = nullptr;
  ASSERT_TRUE(sound_init(mix_rate, 64));
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(sound_stream_ended(stream)) << "not played";
  ASSERT_EQ(sound_stream_play(sound_any_channel, stream), 0);
  FakeOutput& out = fakes[0];
  pull(out, 100);  // the stream starts at mix frame 0
  for (int i = 0; i < 100 && !sound_stream_ended(stream); ++i) {
    pull(out, 512);
    EXPECT_FALSE(sound_stream_ended(stream)) << "ended before a frame of it was heard";
  }
  // Mixed to its end: ended only once the listener has heard its last frame.
  for (const uint64_t heard : {uint64_t{0}, length - 1}) {
    out.heard = heard;
    EXPECT_FALSE(sound_stream_ended(stream)) << "heard " << heard;
  }
  out.heard = length;
  EXPECT_TRUE(sound_stream_ended(stream));
  EXPECT_FALSE(sound_stream_ended(nullptr));
  EXPECT_EQ(sound_device_lost(), nullptr);
  out.lost = "the sound server went away";
  EXPECT_STREQ(sound_device_lost(), "the sound server went away");
  // Closing the stream does not wait for the device, which stays open.
  EXPECT_TRUE(sound_stream_close(stream));
  EXPECT_TRUE(out.open);
}

// The position is what the listener has heard of the stream: the output's
// heard frames less the mix frames before the stream began, never more than
// the stream has given to the mix, in whole milliseconds.
TEST_F(SoundCore, PositionIsTheHeardPartOfTheStream) {
  const auto& mp3 = tone({mix_rate, 2, 1.0, 440.0});
  const auto reference = decode_reference(mp3, mix_rate);
  const uint64_t length = reference.size() / 2;
  // A buffer longer than the tone: it is all decoded when the stream opens, so
  // the test's pulls never wait for the decoder's thread.
  ASSERT_TRUE(sound_set_buffer_size(2000));
  ASSERT_TRUE(sound_init(mix_rate, 64));
  FakeOutput& out = fakes[0];
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  ASSERT_NE(stream, nullptr);

  const std::vector<int16_t> before = pull(out, 1000);  // mix frames 0..999: silence
  EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](int16_t s) { return s == 0; }));
  out.heard = 1000;
  EXPECT_EQ(sound_stream_position_ms(stream), 0u) << "not played yet";
  ASSERT_EQ(sound_stream_play(sound_any_channel, stream), 0);
  EXPECT_EQ(sound_stream_position_ms(stream), 0u) << "played, not yet mixed";

  const std::vector<int16_t> first = pull(out, 2048);  // the stream starts at mix frame 1000
  EXPECT_TRUE(std::equal(first.begin(), first.end(), reference.begin()));
  struct Case {
    uint64_t heard;
    uint32_t position_ms;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1000, 0}, Case{1001, 1}, Case{1044, 1}, Case{1045, 1}, Case{1000 + 89, 2},
        Case{1000 + 441, 10}, Case{1000 + 2048, 46}, Case{1000 + 2048 + 4410, 46}}) {
    out.heard = c.heard;
    EXPECT_EQ(sound_stream_position_ms(stream), c.position_ms) << "heard " << c.heard;
  }

  // The rest, in device-sized pulls, until the stream has ended.
  std::vector<int16_t> mixed(first);
  for (int i = 0; i < 200 && mixed.size() < reference.size() + 4096; ++i) {
    const auto more = pull(out, 512);
    mixed.insert(mixed.end(), more.begin(), more.end());
  }
  ASSERT_GE(mixed.size(), reference.size());
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), mixed.begin()));
  EXPECT_TRUE(std::all_of(mixed.begin() + static_cast<long>(reference.size()), mixed.end(),
                          [](int16_t s) { return s == 0; }));
  out.heard = 1000 + length - 1;
  EXPECT_EQ(sound_stream_position_ms(stream), frames_to_ms(length - 1, mix_rate));
  out.heard = 1000 + length + 100000;
  EXPECT_EQ(sound_stream_position_ms(stream), frames_to_ms(length, mix_rate))
      << "beyond the stream's end";
}

}  // namespace

SoundBackends sound_backends() {
  static const SoundOutput* const outputs[] = {&fake_outputs[0], &fake_outputs[1]};
  return SoundBackends{outputs, 2, &mpg123_memory_decoder};
}
