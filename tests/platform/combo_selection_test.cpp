// Which sound device the drop-down list with its edit field counts as selected.
#include "platform/fltk/combo_selection.h"

#include <gtest/gtest.h>

namespace {

TEST(ComboSelection, FollowsThePickedEntryAndTheTypedText) {
  const std::vector<std::string> devices = {"Speakers", "Speakers", "USB Headset", "usb dock"};
  struct Row {
    const char* text;
    int picked;
    int expected;
  };
  const Row rows[] = {
      {"Speakers", 0, 0},
      {"Speakers", 1, 1},  // two devices of one name: the picked one counts
      {"USB Headset", 2, 2},
      {"USB Headset", 0, 2},  // typed over the pick: the first entry that starts so
      {"usb", -1, 2},         // letter case ignored, first match wins
      {"USB D", -1, 3},
      {"Spe", 2, 0},
      {"", 0, -1},            // the field emptied: nothing selected
      {"Headphones", 1, -1},  // no entry starts with it
      {"Speakers and more", 0, -1},
      {"Speakers", 7, 0},  // a pick out of range is ignored
  };
  for (const Row& row : rows) {
    EXPECT_EQ(combo_selection(devices, row.text, row.picked), row.expected)
        << '"' << row.text << "\" picked " << row.picked;
  }
}

TEST(ComboSelection, AnEmptyListSelectsNothing) {
  EXPECT_EQ(combo_selection({}, "", -1), -1);
  EXPECT_EQ(combo_selection({}, "anything", 0), -1);
}

}  // namespace
