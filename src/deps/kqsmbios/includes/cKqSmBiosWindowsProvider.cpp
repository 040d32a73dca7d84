// Reading the raw SMBIOS block through the firmware table call and keeping a copy of its
// structure table. The block's own table length is believed only as far as the call returned
// bytes: a header claiming more yields a copy of what is there, never a read past it.
#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "pxidrivertools/winlap/firmware/kqFirmware.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {

namespace {

constexpr const char* kSiteFile = "deps\\kqsmbios\\includes\\ckqsmbioswindowsprovider";
constexpr uint32_t kLineNoSize = 48;
constexpr uint32_t kLineReadFailed = 69;

// Offsets in the raw block header.
constexpr uint32_t kHeaderMajor = 1;
constexpr uint32_t kHeaderMinor = 2;
constexpr uint32_t kHeaderLength = 4;

cKqSmBiosWindowsProvider g_SmBiosProvider;

}  // namespace

cKqSmBiosWindowsProvider::cKqSmBiosWindowsProvider(tRawBlockSource source) : m_Source(std::move(source)) {}

cKqSmBiosWindowsProvider::~cKqSmBiosWindowsProvider() = default;

uint32_t cKqSmBiosWindowsProvider::readBlock(uint8_t* buffer, uint32_t bufferSize) {
  if (m_Source) return m_Source(buffer, bufferSize);
  return nWinlap::getSystemFirmwareTable(nWinlap::kFirmwareProviderRsmb, 0, buffer, bufferSize);
}

void cKqSmBiosWindowsProvider::loadTable(tStatus& status) {
  if (status.isError()) return;
  if (!lockUsable(status)) return;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  dropTable();

  const uint32_t required = readBlock(nullptr, 0);
  if (required == 0) {
    status.set(kStatusSmbiosUnreadable, kSiteFile, kLineNoSize);
    return;
  }
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[required]);
  if (!block) {
    setOutOfMemory(status);
    return;
  }
  // A changed size means the table changed between the calls; a block without its full
  // header holds no table at all.
  const uint32_t returned = readBlock(block.get(), required);
  if (returned != required || returned < nWinlap::kRawSmbiosHeaderSize) {
    status.set(kStatusSmbiosUnreadable, kSiteFile, kLineReadFailed);
    return;
  }

  std::snprintf(m_Version, kVersionChars, "%u.%u", static_cast<unsigned>(block[kHeaderMajor]),
                static_cast<unsigned>(block[kHeaderMinor]));

  const uint32_t declared = static_cast<uint32_t>(block[kHeaderLength]) |
                            static_cast<uint32_t>(block[kHeaderLength + 1]) << 8 |
                            static_cast<uint32_t>(block[kHeaderLength + 2]) << 16 |
                            static_cast<uint32_t>(block[kHeaderLength + 3]) << 24;
  const uint32_t size = std::min(declared, returned - nWinlap::kRawSmbiosHeaderSize);
  std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[size]);
  if (!table) {
    setOutOfMemory(status);
    return;
  }
  if (size != 0) std::memcpy(table.get(), block.get() + nWinlap::kRawSmbiosHeaderSize, size);
  m_Table = std::move(table);
  m_TableSize = size;
}

cKqSmBiosWindowsProvider& getSmBiosProvider() { return g_SmBiosProvider; }

}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
