// The one list of scenes: every entry is the scene its number says, names
// find their scenes, the start-up order is the show's, and the timeline names
// only scenes of the table.
#include "show/scene_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "show/timeline.h"

namespace {

// Entry n must carry id n, a distinct non-null name and both callbacks, and must round-trip
// through scene_by_name and scene_name; the set catches two scenes sharing a name.
TEST(SceneTable, EntryNIsSceneNWithAUniqueNameAnActivationAndADraw) {
  std::set<std::string> names;
  for (int n = 0; n < scene_count; ++n) {
    const SceneEntry& scene = scene_table[n];
    EXPECT_EQ(scene.id, n);
    ASSERT_NE(scene.name, nullptr);
    EXPECT_TRUE(names.insert(scene.name).second) << "two scenes are called " << scene.name;
    EXPECT_NE(scene.activation, nullptr) << scene.name;
    EXPECT_NE(scene.draw, nullptr) << scene.name;
    EXPECT_EQ(scene_by_name(scene.name), n);
    EXPECT_STREQ(scene_name(n), scene.name);
  }
}

TEST(SceneTable, NamesAndNumbersOutsideTheTableFindNothing) {
  // Lookups are exact: empty, partial, differently cased, space-padded and prefixed names all give
  // -1.
  for (const char* name : {"", "cube", "Cube_Star", "cube_star ", "scene_cube_star"}) {
    EXPECT_EQ(scene_by_name(name), -1) << '"' << name << '"';
  }
  // Ids below zero, at scene_count or far past it give an empty string rather than null.
  for (int32_t id : {-1, scene_count, 1000}) EXPECT_STREQ(scene_name(id), "") << id;
}

TEST(SceneTable, TheNumbersAreTheShowsOwn) {
  const struct {
    const char* name;
    int32_t id;
  } expected[] = {
      {"plasma_tunnel", 0},  {"cube_star", 1},    {"fractal_morph", 2},   {"cube_creatures", 3},
      {"walking_figure", 4}, {"waving_sheet", 5}, {"closing_credits", 6}, {"cube_tunnel", 7},
  };
  for (const auto& e : expected) EXPECT_EQ(scene_by_name(e.name), e.id) << e.name;
}

TEST(SceneTable, StartUpOrderIsFractalWalkingTunnelCreditsCreatures) {
  const SceneId order[] = {scene_fractal_morph, scene_walking_figure, scene_cube_tunnel,
                           scene_closing_credits, scene_cube_creatures};
  ASSERT_EQ(scene_start_up_count, 5);
  for (int i = 0; i < scene_start_up_count; ++i) EXPECT_EQ(scene_start_up_order[i], order[i]);
}

// A scene appears in scene_start_up_order exactly once when its start_up hook is non-null and not
// at all otherwise, so the order holds no duplicates and no scene without a hook.
TEST(SceneTable, EveryStartUpRunsOnceAndOnlyScenesWithOneAreInTheOrder) {
  for (int n = 0; n < scene_count; ++n) {
    int listed = 0;
    for (SceneId id : scene_start_up_order) listed += id == n ? 1 : 0;
    EXPECT_EQ(listed, scene_table[n].start_up != nullptr ? 1 : 0) << scene_table[n].name;
  }
}

// Every row must name an id in 0..scene_count-1, and the set of ids seen must reach scene_count
// members, so each scene is shown at least once.
TEST(SceneTable, TheTimelineNamesOnlyScenesOfTheTableAndShowsEachOne) {
  std::set<int32_t> shown;
  for (const TimelineEntry& row : timeline) {
    ASSERT_GE(row.scene, 0);
    ASSERT_LT(row.scene, scene_count);
    shown.insert(row.scene);
  }
  EXPECT_EQ(shown.size(), static_cast<size_t>(scene_count));
}

}  // namespace
