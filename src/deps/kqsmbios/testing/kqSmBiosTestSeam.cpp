// A block source behind the platform's firmware call table.
#include "deps/kqsmbios/testing/kqSmBiosTestSeam.h"

#include <mutex>
#include <utility>

#include "pxidrivertools/winlap/firmware/kqFirmware.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {
namespace nTestSeam {

namespace {

using tFirmwareCall = decltype(nWinlap::tFirmwareCalls::getSystemFirmwareTable);

struct tReplacement {
  std::mutex m_Lock;
  tRawBlockSource m_Source;
  tFirmwareCall m_Replaced = nullptr;  // the table's entry before the source was put there
};

tReplacement& replacement() {
  static tReplacement s_Replacement;
  return s_Replacement;
}

uint32_t serveSource(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize, uint32_t* win32Error) {
  tReplacement& r = replacement();
  tRawBlockSource source;
  tFirmwareCall replaced;
  {
    // Called outside the lock: a source may take its time, and several threads may ask at once.
    std::lock_guard<std::mutex> lock(r.m_Lock);
    source = r.m_Source;
    replaced = r.m_Replaced;
  }
  if (provider != nWinlap::kFirmwareProviderRsmb || !source) {
    return replaced(provider, tableId, buffer, bufferSize, win32Error);
  }
  const uint32_t result = source(static_cast<uint8_t*>(buffer), bufferSize);
  if (result == 0 && win32Error != nullptr) *win32Error = nWinlap::kWin32GenFailure;
  return result;
}

}  // namespace

tRawBlockSource replaceProcessBlockSource(tRawBlockSource source) {
  cKqSmBiosWindowsProvider& provider = getSmBiosProvider();
  // Under the provider's lock, so that no read of the provider sees the change half done.
  nWinlap::tCriticalSectionLock providerLock(provider.m_Lock);
  tReplacement& r = replacement();
  nWinlap::tFirmwareCalls& calls = nWinlap::firmwareCalls();
  {
    std::lock_guard<std::mutex> lock(r.m_Lock);
    if (calls.getSystemFirmwareTable != serveSource) r.m_Replaced = calls.getSystemFirmwareTable;
    std::swap(r.m_Source, source);
    calls.getSystemFirmwareTable = r.m_Source ? serveSource : r.m_Replaced;
  }
  provider.dropTable();
  return source;
}

}  // namespace nTestSeam
}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
