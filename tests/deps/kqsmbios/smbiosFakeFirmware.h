// A firmware table that tests control, for the SMBIOS provider's block source: it serves a raw
// block with the size protocol of the firmware table call, can fail or change between calls,
// and counts how often it is called. tScopedProcessFirmware puts it behind the process-wide
// provider for one scope (link kq_kqsmbios_testseam).
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "deps/kqsmbios/testing/kqSmBiosTestSeam.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosTest {

class tFakeFirmware {
 public:
  explicit tFakeFirmware(std::vector<uint8_t> block = {}) : m_Block(std::move(block)) {}

  std::vector<uint8_t> m_Block;
  int m_FailingCalls = 0;           // this many next calls return 0, as an unreadable table
  size_t m_GrowAfterSizeQuery = 0;  // bytes the table gains right after a size query
  std::function<void()> m_OnSizeQuery;
  std::atomic<int> m_Calls{0};

  nKQSMBIOS_1_1::tRawBlockSource source() {
    return [this](uint8_t* buffer, uint32_t bufferSize) -> uint32_t {
      ++m_Calls;
      if (m_FailingCalls > 0) {
        --m_FailingCalls;
        return 0;
      }
      const uint32_t needed = static_cast<uint32_t>(m_Block.size());
      if (buffer == nullptr || bufferSize < needed) {
        if (m_OnSizeQuery) m_OnSizeQuery();
        m_Block.resize(m_Block.size() + m_GrowAfterSizeQuery, 0);
        return needed;
      }
      if (needed != 0) std::memcpy(buffer, m_Block.data(), needed);
      return needed;
    };
  }
};

// A source that serves a fixed block, as a fuzzer or a one-off test needs it.
inline nKQSMBIOS_1_1::tRawBlockSource memoryBlockSource(std::vector<uint8_t> block) {
  return [block = std::move(block)](uint8_t* buffer, uint32_t bufferSize) -> uint32_t {
    const uint32_t needed = static_cast<uint32_t>(block.size());
    if (buffer != nullptr && bufferSize >= needed && needed != 0) std::memcpy(buffer, block.data(), needed);
    return needed;
  };
}

// The process-wide provider reads firmware for the scope, from a fresh start; afterwards it
// reads its former source again, also from a fresh start.
class tScopedProcessFirmware {
 public:
  explicit tScopedProcessFirmware(tFakeFirmware& firmware)
      : m_Previous(nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource(firmware.source())) {}
  ~tScopedProcessFirmware() { nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource(std::move(m_Previous)); }
  tScopedProcessFirmware(const tScopedProcessFirmware&) = delete;
  tScopedProcessFirmware& operator=(const tScopedProcessFirmware&) = delete;

 private:
  nKQSMBIOS_1_1::tRawBlockSource m_Previous;
};

}  // namespace nSmbiosTest
}  // namespace nKqTalvoren_16_2
