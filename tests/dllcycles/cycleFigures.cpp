#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "dllcycles/cycleFigures.h"
#include "soak/processFigures.h"

namespace kqtest {

namespace {

// The private memory committed in the address space, region by region as the memory manager
// keeps it: what a kept allocation adds to, and the commit charge of private bytes on Windows.
// Wine's process counters report resident anonymous pages instead, which grow whenever a page
// reserved long ago is first touched (a signal stack, a deeper stack), so they move with the
// load of the machine rather than with what the process keeps.
uint64_t committedPrivateBytes() {
  uint64_t bytes = 0;
  const char* address = nullptr;
  MEMORY_BASIC_INFORMATION region = {};
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return bytes;
}

}  // namespace

tCycleFigures cycleFigures() {
  tCycleFigures figures;
  const DWORD index = TlsAlloc();
  figures.m_LowestFreeTls = index;
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  const tProcessFigures process = processFigures();
  figures.m_Handles = process.m_Handles;
  figures.m_PrivateBytes = committedPrivateBytes();
  figures.m_HeapBytes = process.m_HeapBytes;
  return figures;
}

std::string cycleFiguresText(const tCycleFigures& figures) {
  return "lowest free TLS index " + std::to_string(figures.m_LowestFreeTls) + ", " + std::to_string(figures.m_Handles) +
         " handles, " + std::to_string(figures.m_PrivateBytes) + " private bytes, " + std::to_string(figures.m_HeapBytes) + " bytes in heap blocks";
}

}  // namespace kqtest
