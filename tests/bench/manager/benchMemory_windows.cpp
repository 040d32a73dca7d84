// Memory figures on Windows: a walk of the C runtime's heap and the peak of private commit.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <malloc.h>
#include <psapi.h>

#include "bench/manager/benchMemory.h"

namespace nKqTalvoren_16_2 {
namespace nBenchManager {

size_t heapInUse() {
  size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}

size_t peakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakPagefileUsage;
}

}  // namespace nBenchManager
}  // namespace nKqTalvoren_16_2
