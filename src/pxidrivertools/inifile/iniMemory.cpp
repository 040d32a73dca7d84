// The engine's heap, with the allocation countdown that tests use.
#include "pxidrivertools/inifile/iniMemory.h"

#include <atomic>
#include <cstdlib>

namespace nKqTalvoren_16_2 {

namespace {
std::atomic<long> g_AllocationsLeft{-1};

// True when the allocation may go ahead.
bool takeAllocation() {
  long left = g_AllocationsLeft.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) return false;
    if (g_AllocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
  return true;
}
}  // namespace

void* iniMalloc(size_t size) { return takeAllocation() ? std::malloc(size == 0 ? 1 : size) : nullptr; }
void* iniCalloc(size_t count, size_t size) {
  return takeAllocation() ? std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size) : nullptr;
}
void* iniRealloc(void* block, size_t size) { return takeAllocation() ? std::realloc(block, size == 0 ? 1 : size) : nullptr; }
void iniFree(void* block) { std::free(block); }

void iniSetAllocationLimit(long count) { g_AllocationsLeft.store(count, std::memory_order_relaxed); }

}  // namespace nKqTalvoren_16_2
