// What the waveOut output tells as played, from a device's counter and the
// buffers it returns: plain arithmetic, tried here natively against model
// devices whose true position is known at every moment.
#include "sound/win32/played_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A device playing from moment 0 in real time (moments in frames, so the true
// position at moment T is T) that looks at its buffers every `tick` frames:
// it returns each buffer at the first look after the buffer's end, the return
// noticed `notice` frames later. Its counter is what it played plus
// `counter_lead` (what its own mixer holds beyond it), but never more than
// what it was given (`queued` buffers ahead of the returned ones).
struct ModelDevice {
  uint32_t buffer;
  int64_t tick;
  int64_t notice;
  int64_t counter_lead;
  int queued;
  int64_t stops_at = INT64_MAX;  // it stops playing here (stalls)
};

struct Reading {
  uint64_t told;
  int64_t truth;
};

// Readings every 37 frames over four seconds, after the first half second.
std::vector<Reading> read_model(const ModelDevice& device) {
  std::vector<Reading> readings;
  std::vector<DeviceReturn> latest;  // newest last
  uint64_t returned = 0;
  int64_t next_look = device.tick;
  for (int64_t now = 0; now < 44100 * 4; now += 37) {
    const int64_t playing = std::min(now, device.stops_at);
    // The looks up to now, in order, each returning the buffers played by then.
    while (next_look + device.notice <= now) {
      const int64_t played_then = std::min(next_look, device.stops_at);
      while (static_cast<int64_t>(returned + device.buffer) <= played_then) {
        returned += device.buffer;
        latest.push_back({returned, next_look + device.notice});
        if (latest.size() > played_frames_returns_kept) latest.erase(latest.begin());
      }
      next_look += device.tick;
    }
    if (now < 22050) continue;
    const uint64_t given = returned + uint64_t{device.buffer} * device.queued;
    const uint64_t counter = device.counter_lead < 0
                                 ? UINT64_MAX
                                 : std::min<uint64_t>(playing + device.counter_lead, given);
    readings.push_back({played_frames(counter, returned, latest.data(),
                                      static_cast<int>(latest.size()), now, device.buffer),
                        playing});
  }
  return readings;
}

int64_t worst_error(const std::vector<Reading>& readings) {
  int64_t worst = 0;
  for (const Reading& r : readings)
    worst = std::max(worst, std::abs(static_cast<int64_t>(r.told) - r.truth));
  return worst;
}

struct DeviceCase {
  const char* name;
  ModelDevice device;
  int64_t within;  // frames
};

TEST(PlayedFrames, FollowsWhatIsPlayedOnDevicesThatCountOrReturnLate) {
  const DeviceCase cases[] = {
      // A device whose counter is exact: believed as it is.
      {"exact counter", {512, 1, 0, 0, 17}, 0},
      // A mixer that counts what it took, 100 ms ahead, and returns buffers on
      // a 10 ms timer of its own: the counter is not believed, the returns
      // are, within 1.5 ms.
      {"counter 100 ms ahead, 10 ms timer", {512, 441, 10, 4410, 17}, 66},
      {"counter 100 ms ahead, 5 ms timer", {512, 220, 10, 4410, 17}, 66},
      {"counter 100 ms ahead, 10 ms timer, small buffers", {64, 441, 10, 4410, 138}, 66},
      // The same mixer, given fewer buffers than it holds: its counter is
      // what it was given.
      {"counter = what was given, 10 ms timer", {512, 441, 10, 4410, 4}, 66},
      // No counter at all: the returns alone.
      {"no counter, 10 ms timer", {512, 441, 10, -1, 17}, 66},
      // Returns noticed late, by up to two milliseconds more.
      {"returns noticed 2 ms late", {512, 441, 88, 4410, 17}, 66 + 88},
  };
  for (const DeviceCase& c : cases) {
    const std::vector<Reading> readings = read_model(c.device);
    ASSERT_FALSE(readings.empty());
    EXPECT_LE(worst_error(readings), c.within) << c.name;
  }
}

TEST(PlayedFrames, StandsStillSoonAfterADeviceStopsReturningBuffers) {
  struct StallCase {
    ModelDevice device;
    uint64_t overshoot;  // frames told past the stop, at most
  };
  // Past the stop by at most one buffer and the longest wait between returns:
  // with looks every 10 ms, two looks when one returned nothing; with
  // returns as each buffer ends, one buffer.
  const StallCase cases[] = {{{512, 441, 10, 4410, 17}, 512 + 882},
                             {{64, 441, 10, 4410, 138}, 64 + 441},
                             {{512, 1, 0, 4410, 17}, 512 + 512}};
  for (StallCase c : cases) {
    c.device.stops_at = 44100 * 2;
    const std::vector<Reading> readings = read_model(c.device);
    uint64_t most = 0, last = 0;
    for (const Reading& r : readings) {
      if (r.truth < c.device.stops_at) continue;
      most = std::max(most, r.told);
      last = r.told;
    }
    EXPECT_LE(most, static_cast<uint64_t>(c.device.stops_at) + c.overshoot) << c.device.buffer;
    // Its counter went on, 100 ms ahead; what is told stands still, near the stop.
    EXPECT_GE(last + c.device.buffer, static_cast<uint64_t>(c.device.stops_at)) << c.device.buffer;
  }
}

TEST(PlayedFrames, NeverBelowTheReturnedBuffers) {
  // A return from long ago (its bound says less than the returned buffers):
  // those are played whatever the bounds say.
  const DeviceReturn old_return{512, -1000000};
  EXPECT_EQ(played_frames(UINT64_MAX, 5120, &old_return, 1, -999000, 512), 5120u);
  // No returns yet: nothing told as played, whatever the counter says.
  EXPECT_EQ(played_frames(4410, 0, nullptr, 0, 300, 512), 0u);
}

TEST(PlayedFrames, MomentsOnTheCounterInFrames) {
  // Ten million ticks a second (wine's counter), a week up: exact.
  const int64_t week = int64_t{7} * 24 * 3600;
  EXPECT_EQ(ticks_to_frames(week * 10000000 + 5000000, 10000000, 44100), week * 44100 + 22050);
  // A counter at 3 579 545 Hz (older machines): one second is the rate.
  EXPECT_EQ(ticks_to_frames(3579545, 3579545, 48000), 48000);
}

}  // namespace
