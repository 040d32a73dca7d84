// Handle count, live heap blocks of every heap of the process (HeapWalk) and the private
// (commit) bytes of the process memory counters. Where GetProcessHandleCount answers 0, as under
// Wine, the handles are counted in the system's handle table instead.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

#include <string>
#include <vector>

#include "soak/processFigures.h"

namespace kqtest {

namespace {

uint64_t liveHeapBytes() {
  std::vector<HANDLE> heaps(64);
  DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count > heaps.size()) {
    heaps.resize(count);
    count = GetProcessHeaps(count, heaps.data());
  }
  uint64_t bytes = 0;
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) bytes += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return bytes;
}

// SystemHandleInformation (16) of NtQuerySystemInformation: one entry per handle of every
// process.
struct tSystemHandle {
  ULONG m_ProcessId;
  BYTE m_ObjectType;
  BYTE m_Flags;
  USHORT m_Handle;
  PVOID m_Object;
  ACCESS_MASK m_Access;
};
struct tSystemHandles {
  ULONG m_Count;
  tSystemHandle m_Entries[1];
};
using tQuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

uint64_t handlesInSystemTable() {
  const auto query = reinterpret_cast<tQuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return 0;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<LONG>(0xC0000004L) && buffer.size() < (64u << 20)) {  // too small
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return 0;
    break;
  }
  const auto* table = reinterpret_cast<const tSystemHandles*>(buffer.data());
  uint64_t count = 0;
  for (ULONG i = 0; i < table->m_Count; ++i) {
    if (table->m_Entries[i].m_ProcessId == GetCurrentProcessId()) ++count;
  }
  return count;
}

}  // namespace

tProcessFigures processFigures() {
  tProcessFigures figures;
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) figures.m_Handles = handles;
  if (figures.m_Handles == 0) figures.m_Handles = handlesInSystemTable();
  figures.m_HeapBytes = liveHeapBytes();
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
    figures.m_PrivateBytes = counters.PagefileUsage;  // the commit charge: private bytes
  }
  return figures;
}

std::string heapBytesSource() { return "busy blocks of every process heap (HeapWalk)"; }

bool privateBytesFollowHeap() { return true; }

}  // namespace kqtest
