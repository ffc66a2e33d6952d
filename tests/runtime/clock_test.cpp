/*
 * Tests how set_elapsed_ms fills the shared demo state: elapsed_ms as given and time_angle as
 * elapsed times a factor of pi/2000 per millisecond, which is a quarter turn per second. Because
 * every test writes the one global `demo`, each sets its own elapsed time before checking it. The
 * DemoState tests use fresh instances for the starting values and for switch_scene raising
 * scene_changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "runtime/demo_state.h"

namespace {

// The show's clock hands in elapsed times across the whole 32-bit range (the
// timer's wrap is its business, show/show_clock.h): each sets elapsed_ms and
// time_angle exactly.
TEST(Clock, SetElapsedSetsBothFieldsAcrossTheWholeRange) {
  for (const uint32_t elapsed : {0u, 1u, 3000u, 0x200u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    set_elapsed_ms(elapsed);
    EXPECT_EQ(demo.elapsed_ms, elapsed);
    EXPECT_EQ(demo.time_angle, static_cast<double>(elapsed) * 0.0015707963267948967) << elapsed;
    EXPECT_EQ(demo.time_angle, time_angle_at(elapsed)) << elapsed;
  }
}

TEST(Clock, TimeAngleIsAQuarterTurnPerSecond) {
  set_elapsed_ms(1000);
  EXPECT_DOUBLE_EQ(demo.time_angle, std::numbers::pi / 2);
  set_elapsed_ms(4000);
  EXPECT_DOUBLE_EQ(demo.time_angle, 2 * std::numbers::pi);
  set_elapsed_ms(0);
  EXPECT_EQ(demo.time_angle, 0.0);
}

TEST(Clock, TimeAngleIsRecomputedNotAccumulated) {
  // Some 5900 calls; an angle built by adding to the last one would drift from the single product
  // checked below.
  for (uint32_t t = 0; t < 100000; t += 17) set_elapsed_ms(t);
  set_elapsed_ms(137200);
  EXPECT_EQ(demo.time_angle, 137200.0 * 0.0015707963267948967);
}

TEST(DemoStateInit, FieldsStartAtTheirInitialValues) {
  const DemoState fresh;
  EXPECT_EQ(fresh.sync_byte.load(), 0);
  EXPECT_EQ(fresh.elapsed_ms, 0u);
  EXPECT_EQ(fresh.time_angle, 0.0);
  EXPECT_EQ(fresh.current_scene, -1);
  EXPECT_TRUE(fresh.scene_changed);
}

TEST(DemoStateInit, SwitchSceneRaisesTheFlag) {
  DemoState s;
  s.scene_changed = false;
  s.switch_scene(3);
  EXPECT_EQ(s.current_scene, 3);
  EXPECT_TRUE(s.scene_changed);
}

}  // namespace
