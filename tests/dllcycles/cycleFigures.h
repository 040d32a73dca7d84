// What a load and free of a library could leave behind in the process: the lowest free TLS
// index (a kept index moves it up for good), the handle count and the committed private bytes.
#pragma once
#include <cstdint>
#include <string>

namespace kqtest {

struct tCycleFigures {
  uint32_t m_LowestFreeTls = 0;
  uint64_t m_Handles = 0;
  uint64_t m_PrivateBytes = 0;
  uint64_t m_HeapBytes = 0;
};

tCycleFigures cycleFigures();

std::string cycleFiguresText(const tCycleFigures& figures);

}  // namespace kqtest
