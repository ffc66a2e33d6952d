// "No sound" over a music layer: the fake layer below sees nothing of it, and
// everything else reaches it unchanged.
#include "app/no_sound_music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_music.h"

namespace {

// Any bytes will do: the fake layer only notes their address and size, so the test can check that
// both are handed on as they came.
const unsigned char some_bytes[] = {1, 2, 3};

TEST(NoSoundMusic, OtherDriversAndEveryCallGoToTheLayerBelow) {
  FakeMusicScript fake;
  fake.devices = {"a", "b"};
  // The fake answers position reads from this list in turn, so the two reads below see 0 and then
  // 7. That shows each read reaches the layer below rather than a kept value.
  fake.positions = {0, 7};
  // Scripted in order: init(1) fails and init(-1) succeeds, so both answers are seen to pass
  // through unchanged.
  fake.init_answers = {false, true};
  fake.failure = "the device is missing or in use";
  const MusicInterface& music = with_no_sound(fake_music(fake));
  EXPECT_EQ(music.device_count(), 2);
  EXPECT_STREQ(music.device_name(1), "b");
  EXPECT_FALSE(music.init(1));
  EXPECT_STREQ(music.failure(), "the device is missing or in use");
  EXPECT_TRUE(music.init(-1));
  music.open(some_bytes, sizeof some_bytes);
  EXPECT_EQ(fake.opened_bytes, some_bytes) << "the bytes handed on as they came";
  EXPECT_EQ(fake.opened_size, sizeof some_bytes);
  EXPECT_TRUE(music.start());
  EXPECT_EQ(music.position(), 0u);
  EXPECT_EQ(music.position(), 7u);
  EXPECT_FALSE(music.ended());
  EXPECT_EQ(music.lost(), nullptr);
  music.silence();
  music.stop();
  // The whole log, in order, shows the wrapper adds no call of its own and drops none; "failure"
  // appears once because it was read once.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"device_count", "device_name 1", "init 1",
                                                  "failure", "init -1", "open", "start", "position",
                                                  "position", "ended", "lost", "silence", "stop"}));
}

TEST(NoSoundMusic, NoSoundTouchesNothingBelowAndRunsOnTheClock) {
  FakeMusicScript fake;
  const MusicInterface& music = with_no_sound(fake_music(fake));
  // music_no_sound is taken by the wrapper itself, and none of the calls from here to stop reach
  // the fake.
  EXPECT_TRUE(music.init(music_no_sound));
  music.open(some_bytes, sizeof some_bytes);
  EXPECT_EQ(music.position(), 0u);
  EXPECT_FALSE(music.ended());
  EXPECT_TRUE(music.start());
  EXPECT_GE(music.position(), 1u);
  // Once started, "No sound" counts as ended, so the show keeps the system clock it started on.
  EXPECT_TRUE(music.ended());
  EXPECT_EQ(music.lost(), nullptr);
  EXPECT_STREQ(music.failure(), "");
  music.silence();
  EXPECT_EQ(music.position(), 0u) << "silenced: position reads 0";
  music.stop();
  EXPECT_TRUE(fake.calls.empty());
  // After "No sound", a device again.
  EXPECT_TRUE(music.init(0));
  // After "No sound", a real index goes below again as a plain init.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"init 0"});
}

}  // namespace
