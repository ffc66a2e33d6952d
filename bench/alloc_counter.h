#pragma once
// Heap allocations counted by the benchmark itself: every malloc, calloc,
// realloc and operator new of the process goes through counters, split by who
// asked: our own code (the call comes from this program's code) or a library
// (Mesa, LLVM, the C++ library).
#include <cstdint>

struct AllocationCounts {
  uint64_t ours = 0;
  uint64_t library = 0;
};

AllocationCounts allocation_counts();
void reset_allocation_counts();
