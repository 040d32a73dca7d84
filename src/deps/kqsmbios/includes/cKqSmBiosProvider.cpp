// Lookups in the private copy of the SMBIOS structure table. The table is hostile input: every
// position is an offset checked against the copy's size before the byte there is read, and every
// walk moves forward, so no table can make a lookup read outside the copy or loop.
#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"

#include <algorithm>
#include <cstring>

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {

namespace {

constexpr const char* kSiteFile = "deps\\kqsmbios\\includes\\ckqsmbiosprovider";

// Lines of the status sites of this file, as the records name them.
constexpr uint32_t kLineLengthOutside = 174;
constexpr uint32_t kLineAreaOutside = 189;
constexpr uint32_t kLineUnknownFieldClass = 226;
constexpr uint32_t kLineFieldOutside = 235;
constexpr uint32_t kLineSizeMissing = 253;
constexpr uint32_t kLineVersionBufferMissing = 302;
constexpr uint32_t kLineVersionTooSmall = 314;
constexpr uint32_t kLineUnknownProviderItem = 325;
constexpr uint32_t kLineStringAbsent = 378;
constexpr uint32_t kLineSkipOutside = 394;
constexpr uint32_t kLineSkipAtEnd = 405;
constexpr uint32_t kLineStringOutside = 438;
constexpr uint32_t kLineStringTooLong = 462;
constexpr uint32_t kLineBufferMissing = 474;
constexpr uint32_t kLineTooSmall = 486;
constexpr uint32_t kLineUnknownClass = 497;
constexpr uint32_t kLineNoStructure = 860;

// Bits 20-31 of an item code carry nothing.
constexpr uint32_t kItemBits = 0xFFFFF;

// The two-call size protocol: a size below length (NUL included) receives the length.
void copyOut(const char* text, uint32_t length, char* buffer, uint32_t* size, tStatus& status,
             uint32_t tooSmallLine, uint32_t bufferMissingLine) {
  if (*size < length) {
    *size = length;
    status.set(kStatusSmbiosBufferTooSmall, kSiteFile, tooSmallLine);
  } else if (buffer == nullptr) {
    status.set(kqveskerr_invalidParameter, kSiteFile, bufferMissingLine);
  } else {
    std::memcpy(buffer, text, length);
  }
}

// Field widths by class for the bounds check; 0 for a class without fields.
uint32_t fieldWidth(uint32_t fieldClass) {
  switch (fieldClass) {
    case 0:
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return 0;
  }
}

}  // namespace

cKqSmBiosProvider::~cKqSmBiosProvider() = default;

void cKqSmBiosProvider::dropTable() {
  m_Table.reset();
  m_TableSize = 0;
  m_Version[0] = '\0';
}

bool cKqSmBiosProvider::lockUsable(tStatus& status) const {
  if (!m_LockStatus.isError()) return true;
  status.merge(m_LockStatus);
  return false;
}

bool cKqSmBiosProvider::hasTable() const {
  if (m_LockStatus.isError()) return false;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  return m_Table != nullptr;
}

uint32_t cKqSmBiosProvider::getTableSize() const {
  if (m_LockStatus.isError()) return 0;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  return m_TableSize;
}

std::string cKqSmBiosProvider::getVersion() const {
  if (m_LockStatus.isError()) return std::string();
  nWinlap::tCriticalSectionLock lock(m_Lock);
  return m_Version;
}

void cKqSmBiosProvider::getString(uint32_t item, char* buffer, uint32_t* size, tStatus& status) {
  if (status.isError()) return;
  if (size == nullptr) {
    status.set(kqveskerr_invalidParameter, kSiteFile, kLineSizeMissing);
    return;
  }
  if (!lockUsable(status)) return;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  // A failed load leaves no copy, so the next request reads again.
  if (!m_Table) {
    loadTable(status);
    if (status.isError()) return;
  }

  const uint32_t fieldClass = itemClass(item);
  if (fieldClass == kFieldClassProvider) {
    getProviderValue(item, buffer, size, status);
    return;
  }
  if (fieldClass != kFieldClassString) {
    status.set(kStatusSmbiosUnknownItem, kSiteFile, kLineUnknownClass);
    return;
  }

  const uint8_t* structure = nullptr;
  findStructure(itemType(item), structure, status);
  checkField(structure, item, status);
  if (status.isError()) return;

  const uint64_t start = static_cast<uint64_t>(structure - m_Table.get());
  const uint8_t number = m_Table[start + itemOffset(item)];
  if (number == 0) {
    if (buffer != nullptr && *size > 0) buffer[0] = '\0';
    status.set(kStatusSmbiosStringAbsent, kSiteFile, kLineStringAbsent);
    return;
  }

  const int64_t at = locateString(start + m_Table[start + 1], number, status);
  if (at < 0) return;
  const uint64_t position = static_cast<uint64_t>(at);
  const uint64_t window = std::min<uint64_t>(m_TableSize - position, kMaxStringChars + 1);
  const void* nul = std::memchr(&m_Table[position], 0, static_cast<size_t>(window));
  if (nul == nullptr) {
    status.set(kStatusSmbiosMalformed, kSiteFile, kLineStringTooLong);
    return;
  }
  const char* text = reinterpret_cast<const char*>(&m_Table[position]);
  const uint32_t length = static_cast<uint32_t>(static_cast<const char*>(nul) - text) + 1;
  copyOut(text, length, buffer, size, status, kLineTooSmall, kLineBufferMissing);
}

void cKqSmBiosProvider::getProviderValue(uint32_t item, char* buffer, uint32_t* size, tStatus& status) const {
  if ((item & kItemBits) != kItemVersion) {
    status.set(kStatusSmbiosUnknownItem, kSiteFile, kLineUnknownProviderItem);
    return;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(m_Version)) + 1;
  copyOut(m_Version, length, buffer, size, status, kLineVersionTooSmall, kLineVersionBufferMissing);
}

int64_t cKqSmBiosProvider::locateString(uint64_t setStart, uint8_t number, tStatus& status) const {
  uint64_t position = setStart;
  for (uint32_t skipped = 1; skipped < number; ++skipped) {
    if (position >= m_TableSize) {
      status.set(kStatusSmbiosMalformed, kSiteFile, kLineSkipOutside);
      return -1;
    }
    // A NUL here is the end of the set: it holds fewer strings than the number asks for.
    if (m_Table[position] == 0) {
      status.set(kStatusSmbiosMalformed, kSiteFile, kLineSkipAtEnd);
      return -1;
    }
    const void* nul = std::memchr(&m_Table[position], 0, static_cast<size_t>(m_TableSize - position));
    position = nul == nullptr ? m_TableSize : static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - m_Table.get()) + 1;
  }
  if (position >= m_TableSize || m_Table[position] == 0) {
    status.set(kStatusSmbiosMalformed, kSiteFile, kLineStringOutside);
    return -1;
  }
  return static_cast<int64_t>(position);
}

void cKqSmBiosProvider::findStructure(uint8_t type, const uint8_t*& structure, tStatus& status) const {
  if (status.isError()) return;
  if (!lockUsable(status)) return;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  // 64-bit offsets that only grow: the walk cannot wrap, and it advances at least two bytes
  // per structure, so every table ends it.
  const uint64_t end = m_TableSize;
  uint64_t position = 0;
  while (position < end) {
    // The first structure of the type wins; the end-of-table structure is not special.
    if (m_Table[position] == type) {
      structure = &m_Table[position];
      return;
    }
    // A type byte alone at the very end has no length to move on by.
    if (position + 1 >= end) break;
    position += m_Table[position + 1];
    while (position + 1 < end && (m_Table[position] != 0 || m_Table[position + 1] != 0)) ++position;
    position = position + 1 < end ? position + 2 : end;
  }
  status.set(kStatusSmbiosUnknownItem, kSiteFile, kLineNoStructure);
}

void cKqSmBiosProvider::checkField(const uint8_t* structure, uint32_t item, tStatus& status) const {
  if (status.isError()) return;
  if (!lockUsable(status)) return;
  nWinlap::tCriticalSectionLock lock(m_Lock);
  // Compared as addresses: a pointer from elsewhere is judged without arithmetic on it.
  const uintptr_t base = reinterpret_cast<uintptr_t>(m_Table.get());
  const uintptr_t at = reinterpret_cast<uintptr_t>(structure);
  const uint64_t start = (m_Table && at >= base) ? static_cast<uint64_t>(at - base) : UINT64_MAX;
  if (start >= m_TableSize || start + 1 >= m_TableSize) {
    status.set(kStatusSmbiosMalformed, kSiteFile, kLineLengthOutside);
    return;
  }
  const uint8_t length = m_Table[start + 1];
  if (start + length >= m_TableSize) {
    status.set(kStatusSmbiosMalformed, kSiteFile, kLineAreaOutside);
    return;
  }
  const uint32_t width = fieldWidth(itemClass(item));
  if (width == 0) {
    status.set(kStatusSmbiosMalformed, kSiteFile, kLineUnknownFieldClass);
    return;
  }
  if (itemOffset(item) + width > length) status.set(kStatusSmbiosUnknownItem, kSiteFile, kLineFieldOutside);
}

}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
