// Memory that the GL driver frees between frames must stay with the process,
// so that the next frame reuses it instead of faulting in fresh pages.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

// A frame's worth of the driver's working memory: large enough that the C
// library's defaults would map it on its own and unmap it at the free.
constexpr size_t frame_block = 8 * 1024 * 1024;

}  // namespace

TEST(FreedMemory, AFreedLargeBlockStaysWithTheProcessForTheNextFrame) {
  platform_keep_freed_memory();
  for (int frame = 0; frame < 3; ++frame) {
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(frame_block);
    ASSERT_NE(block, nullptr);
    std::memset(block, frame, frame_block);  // touched, as the driver does
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblkhd, before.hblkhd) << "the block was mapped on its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.fordblks, frame_block) << "the freed block went back to the system";
    EXPECT_GE(after.arena, before.arena);
  }
}
