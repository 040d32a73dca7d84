// The SMBIOS provider: a private copy of the machine's SMBIOS structure table and the lookups
// that answer single strings of single structures, addressed by an item code. The parser works
// on the copy only, so it runs the same on any platform and on any memory block; how the table is
// obtained is left to the derived class's loadTable.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "err/tStatus.h"
#include "pxidrivertools/win32status/kqWin32Status.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {

// Item code: bits 0-7 field offset in the formatted area, 8-15 structure type, 16-19 field class.
constexpr uint32_t kItemManufacturer = 0x104;  // System Information, Manufacturer
constexpr uint32_t kItemProductName = 0x105;   // System Information, Product Name
constexpr uint32_t kItemVersion = 0xF0001;     // the provider's own value: the SMBIOS version text

constexpr uint32_t kFieldClassString = 0x0;
constexpr uint32_t kFieldClassProvider = 0xF;

inline uint8_t itemOffset(uint32_t item) { return static_cast<uint8_t>(item); }
inline uint8_t itemType(uint32_t item) { return static_cast<uint8_t>(item >> 8); }
inline uint32_t itemClass(uint32_t item) { return (item >> 16) & 0xF; }

class cKqSmBiosProvider {
 public:
  static constexpr uint32_t kVersionChars = 256;
  static constexpr uint32_t kMaxStringChars = 128;

  cKqSmBiosProvider() { createCriticalSection(m_Lock, m_LockStatus); }
  virtual ~cKqSmBiosProvider();
  cKqSmBiosProvider(const cKqSmBiosProvider&) = delete;
  cKqSmBiosProvider& operator=(const cKqSmBiosProvider&) = delete;

  // (Re)reads the table. Implementations hold m_Lock while they replace the copy.
  virtual void loadTable(tStatus& status) = 0;

  // Copies the addressed string with its NUL into buffer. size is the buffer's capacity in;
  // when that is too small it receives the required size (-240051) and nothing is copied, so
  // callers ask first with no buffer and size 0. Reads the table first if there is no copy.
  void getString(uint32_t item, char* buffer, uint32_t* size, tStatus& status);

  // The first structure of a type; structure points into the copy (valid until the next load).
  void findStructure(uint8_t type, const uint8_t*& structure, tStatus& status) const;

  // Verifies that the structure and the field that item addresses lie inside the table.
  void checkField(const uint8_t* structure, uint32_t item, tStatus& status) const;

  bool hasTable() const;
  uint32_t getTableSize() const;
  std::string getVersion() const;

 protected:
  // Drops the copy and the version; called with m_Lock held.
  void dropTable();

  std::unique_ptr<uint8_t[]> m_Table;
  uint32_t m_TableSize = 0;
  char m_Version[kVersionChars] = {};

  // Hosts may call from any thread: the lock keeps one load at a time and no lookup on a copy
  // being replaced. It is taken last, after the list lock, and never held while calling out
  // other than to read the firmware. The platform's recursive lock, not std::recursive_mutex:
  // the product DLL is built with the win32 thread model, which has none. Its creation cannot
  // fail on the supported systems; if it did, every lookup fails with the creation's status.
  tStatus m_LockStatus;
  mutable nWinlap::tCriticalSection m_Lock;

  // False, with the lock's failure in status, when the lock could not be created.
  bool lockUsable(tStatus& status) const;

 private:
  void getProviderValue(uint32_t item, char* buffer, uint32_t* size, tStatus& status) const;
  // Offset of the string-set string that number names, or -1 with the status set.
  int64_t locateString(uint64_t setStart, uint8_t number, tStatus& status) const;
};

}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
