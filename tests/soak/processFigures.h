// What a leak per operation would make grow in the test process: its open handles (file
// descriptors natively), the bytes its heaps hold in live blocks, and its private memory.
#pragma once
#include <cstdint>
#include <string>

namespace kqtest {

struct tProcessFigures {
  uint64_t m_Handles = 0;
  uint64_t m_HeapBytes = 0;     // bytes in allocated heap blocks
  uint64_t m_PrivateBytes = 0;  // the process's private memory as the system counts it
};

tProcessFigures processFigures();

// How m_HeapBytes is counted, for the test's report.
std::string heapBytesSource();

// Whether private bytes follow what the heap holds: not under a sanitizer, whose allocator keeps
// freed blocks in quarantine.
bool privateBytesFollowHeap();

}  // namespace kqtest
