/*
 * Walks all 256 byte values through is_quit_key; only 27, 'q' and 'Q' may quit.
 */
#include <gtest/gtest.h>

#include "show/frame.h"

namespace {

TEST(Keys, OnlyEscapeAndQQuit) {
  for (int key = 0; key < 256; ++key) {
    const bool quits = key == 27 || key == 'q' || key == 'Q';
    EXPECT_EQ(is_quit_key(static_cast<unsigned char>(key)), quits) << "key " << key;
  }
}

}  // namespace
