// Open file descriptors, the allocator's live bytes (the sanitizer's allocator when one runs,
// else the C library's) and the anonymous resident memory of /proc/self/status.
#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "soak/processFigures.h"

// Weak, so the program also links without a sanitizer runtime; the symbol's address is then null,
// and each use below tests it before relying on it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace kqtest {

namespace {

uint64_t openDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return 0;
  uint64_t count = 0;
  while (const dirent* entry = readdir(directory)) {
    // Skips "." and ".."; descriptors are named by number. With 0, 1 and 2 open, the directory's
    // own makes count 4 and the result 3.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(directory);
  return count - 1;  // the one opendir holds
}

uint64_t liveHeapBytes() {
  return __sanitizer_get_current_allocated_bytes != nullptr ? __sanitizer_get_current_allocated_bytes()
                                                            : mallinfo2().uordblks;
}

uint64_t anonymousResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // Gives 1 only when the label matched and a number was read; other lines leave kib alone, so
    // without an RssAnon line the result is 0.
    if (std::sscanf(line, "RssAnon: %llu kB", &kib) == 1) break;
  }
  std::fclose(status);
  // The kernel's kB is 1024 bytes: 2048 kB gives 2097152.
  return kib * 1024;
}

}  // namespace

tProcessFigures processFigures() {
  tProcessFigures figures;
  figures.m_Handles = openDescriptors();
  figures.m_HeapBytes = liveHeapBytes();
  figures.m_PrivateBytes = anonymousResidentBytes();
  return figures;
}

// Tests the same symbol as liveHeapBytes, so both agree on which allocator is running.
bool privateBytesFollowHeap() { return __sanitizer_get_current_allocated_bytes == nullptr; }

std::string heapBytesSource() {
  return __sanitizer_get_current_allocated_bytes != nullptr ? "the sanitizer allocator's allocated bytes"
                                                            : "mallinfo2 uordblks";
}
}  // namespace kqtest
