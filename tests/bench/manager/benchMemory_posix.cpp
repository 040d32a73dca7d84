// Memory figures on Linux: glibc's allocator statistics and the resident high-water mark.
#include <malloc.h>

#include <fstream>
#include <string>

#include "bench/manager/benchMemory.h"

namespace nKqTalvoren_16_2 {
namespace nBenchManager {

size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

size_t peakMemory() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return size_t(std::stoull(line.substr(6))) * 1024;
  }
  return 0;
}

}  // namespace nBenchManager
}  // namespace nKqTalvoren_16_2
