#include <gtest/gtest.h>

#include "runtime/render_resources.h"

// This binary never starts the scenes, so the generator is still at its start state.
TEST(DemoRand, FirstNumbersOfTheSharedSequence) {
  ASSERT_EQ(demo_rand_state(), 1u);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(demo_rand(), value);
  // Every number is bits 16..30 of the state just computed.
  for (int i = 0; i < 1000; ++i) {
    const int r = demo_rand();
    EXPECT_EQ(static_cast<uint32_t>(r), (demo_rand_state() >> 16) & 0x7fffu);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
  }
}
