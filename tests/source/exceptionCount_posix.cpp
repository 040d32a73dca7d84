// Counts the exceptions thrown by code linked into the program: the linker sends its calls of
// __cxa_allocate_exception here (-Wl,--wrap=__cxa_allocate_exception).
#include <atomic>
#include <cstddef>

#include "source/exceptionCount.h"

namespace {
std::atomic<long> gAllocated{0};
}

extern "C" void* __real___cxa_allocate_exception(std::size_t size) noexcept;
extern "C" void* __wrap___cxa_allocate_exception(std::size_t size) noexcept {
  ++gAllocated;
  return __real___cxa_allocate_exception(size);
}

namespace nKqTalvoren_16_2 {
namespace nExceptionCount {

bool available() { return true; }
long allocated() { return gAllocated.load(); }

}  // namespace nExceptionCount
}  // namespace nKqTalvoren_16_2
