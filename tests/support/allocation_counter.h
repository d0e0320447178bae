#pragma once

// Replaces the global operator new/delete with malloc-based versions that count every
// allocation, so a test or benchmark can check what a stretch of frames allocated:
//   long before = engine::test::AllocationCount(); ...; EXPECT_EQ(AllocationCount() - before, 0);
// Include it in exactly one source file of a program (the replacements are definitions).

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; GCC cannot see that through inlined containers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace engine::test {

inline std::atomic<long> gAllocationCount{0};

// Heap allocations made by the program so far.
inline long AllocationCount() {
  return gAllocationCount.load(std::memory_order_relaxed);
}

}  // namespace engine::test

void* operator new(std::size_t size) {
  engine::test::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
