/*
 * Checks that the millisecond clock advances at least 60 and under 5000 across a 60 ms sleep;
 * unsigned subtraction also survives wraparound.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace {

TEST(ClockSource, MillisecondTimerIsMonotonicAndReal) {
  const uint32_t a = platform_clock_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const uint32_t b = platform_clock_ms();
  EXPECT_GE(b - a, 60u);
  EXPECT_LT(b - a, 5000u);
}

}  // namespace
