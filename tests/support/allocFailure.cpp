/*
 * Replaces the program's operator new and delete and supplies the linker's __wrap_ versions of
 * malloc, calloc and realloc, so that one chosen allocation fails. Each allocating entry point
 * asks nextAllocationFails, directly or through the form it forwards to, before memory comes from
 * a __real_ function. The counter, target and flags are plain globals without locking. Arm, run
 * the code, disarm, then read the failure flag, which stays until the next arming.
 */
#include "support/allocFailure.h"

#include <cstdlib>
#include <new>

namespace kqtest {
namespace {

bool gArmed = false;
size_t gFailAt = 0;
size_t gSeen = 0;
bool gFailed = false;
tAllocationFilter gFilter = nullptr;
bool gInFilter = false;

// True when this allocation is the one to fail. operator new below takes its memory from the
// real malloc, so each allocation is counted once.
bool nextAllocationFails() {
  if (gArmed && !gFailed && gFilter != nullptr) {
    // An allocation made by the filter itself comes back in here; without this test it would call
    // the filter again without end.
    if (gInFilter) return false;
    gInFilter = true;
    const bool counts = gFilter();
    gInFilter = false;
    if (!counts) return false;
  }
  // Numbers start at 0: with k = 1 the first allocation gets 0 and succeeds, the second gets 1 and
  // fails.
  const size_t number = gSeen++;
  if (gArmed && number == gFailAt) {
    gFailed = true;
    return true;
  }
  return false;
}

}  // namespace

void failAllocationNumber(size_t k) {
  gArmed = true;
  gFailAt = k;
  gSeen = 0;
  gFailed = false;
}

void stopFailingAllocations() { gArmed = false; }
size_t allocationsSeen() { return gSeen; }
bool injectedFailureHappened() { return gFailed; }
void setAllocationFilter(tAllocationFilter filter) { gFilter = filter; }

}  // namespace kqtest

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);

void* __wrap_malloc(size_t size) { return kqtest::nextAllocationFails() ? nullptr : __real_malloc(size); }
void* __wrap_calloc(size_t count, size_t size) {
  return kqtest::nextAllocationFails() ? nullptr : __real_calloc(count, size);
}
void* __wrap_realloc(void* pointer, size_t size) {
  return kqtest::nextAllocationFails() ? nullptr : __real_realloc(pointer, size);
}
}

void* operator new(size_t size) {
  if (kqtest::nextAllocationFails()) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhaustion, so size 0 asks for 1 byte.
  if (void* p = __real_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (kqtest::nextAllocationFails()) return nullptr;
  return __real_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
