#include "bench/alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator under its internal names: the replacements below count
// and hand every request to it, so memory from any allocator entry point can be
// freed through any other, as usual.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(size_t alignment, size_t size);
// The bounds of this program's code, from the linker.
extern const char __executable_start[];
extern const char etext[];
}

namespace {

std::atomic<uint64_t> ours{0};
std::atomic<uint64_t> library{0};
// operator new counts itself and calls malloc: that malloc is not counted again.
thread_local bool inside_new = false;

void count(const void* caller) {
  const char* at = static_cast<const char*>(caller);
  if (at >= __executable_start && at < etext) {
    ours.fetch_add(1, std::memory_order_relaxed);
  } else {
    library.fetch_add(1, std::memory_order_relaxed);
  }
}

void* counted_new(size_t size, const void* caller) {
  count(caller);
  inside_new = true;
  void* p = __libc_malloc(size == 0 ? 1 : size);
  inside_new = false;
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationCounts allocation_counts() {
  return {ours.load(std::memory_order_relaxed), library.load(std::memory_order_relaxed)};
}

void reset_allocation_counts() {
  ours.store(0, std::memory_order_relaxed);
  library.store(0, std::memory_order_relaxed);
}

extern "C" {

void* malloc(size_t size) {
  if (!inside_new) count(__builtin_return_address(0));
  return __libc_malloc(size);
}

void* calloc(size_t count_, size_t size) {
  count(__builtin_return_address(0));
  return __libc_calloc(count_, size);
}

void* realloc(void* pointer, size_t size) {
  // Growing a block is an allocation as far as a frame's cost goes.
  count(__builtin_return_address(0));
  return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

}  // extern "C"

void* operator new(size_t size) { return counted_new(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return counted_new(size, __builtin_return_address(0)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  count(__builtin_return_address(0));
  inside_new = true;
  void* p = __libc_malloc(size == 0 ? 1 : size);
  inside_new = false;
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void* operator new(size_t size, std::align_val_t align) {
  count(__builtin_return_address(0));
  void* p = __libc_memalign(static_cast<size_t>(align), size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size, std::align_val_t align) {
  count(__builtin_return_address(0));
  void* p = __libc_memalign(static_cast<size_t>(align), size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
