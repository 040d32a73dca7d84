// The install paths of the hardware description files, read once from the registry and kept
// for the life of the process.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "pxidrivertools/win32status/kqWin32Status.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

namespace nKqTalvoren_16_2 {

// Where a cached path comes from, and the site lines of its failures.
struct tRegistryPathSource {
  const char* m_KeyPath;    // below HKEY_LOCAL_MACHINE
  const char* m_ValueName;
  uint32_t m_EmptyLine;     // the value holds no text
  uint32_t m_MemoryLine;    // the text cannot be cached
};

extern const tRegistryPathSource kInstallPathSource;
extern const tRegistryPathSource kChassisDescriptionPathSource;

// One registry text, read on the first call that finds the cache empty and never again once
// filled. A failed read, or a value without text, leaves it empty, so the next call reads again.
// The process-wide caches below are instances of this class.
class tRegistryPathCache {
 public:
  explicit tRegistryPathCache(const tRegistryPathSource& source) : m_Source(source) {
    createCriticalSection(m_Lock, m_LockStatus);
  }
  tRegistryPathCache(const tRegistryPathCache&) = delete;
  tRegistryPathCache& operator=(const tRegistryPathCache&) = delete;

  // The cached UTF-8 text, owned by the cache; an empty text when the status holds an error on
  // entry or the value cannot be read. An empty value sets -313315: a relative path would make
  // description files come from whatever directory the host runs in.
  const char* Get(tStatus& status);

 private:
  const tRegistryPathSource& m_Source;
  // The platform's own lock, not std::mutex: the product DLL is built with the win32 thread model,
  // which has no std::mutex.
  tStatus m_LockStatus;
  nWinlap::tCriticalSection m_Lock;
  std::string m_Text;
};

// Value "Path" of "SOFTWARE\Brannoc\Osterlund\CurrentVersion", expected to end with a backslash.
const char* GetInstallPath(tStatus& status);
// Value "ChassisDescriptionFilePath" of "SOFTWARE\PXISA\CurrentVersion".
const char* GetChassisDescriptionPath(tStatus& status);

// The process-wide caches behind the two functions above.
tRegistryPathCache& InstallPathCache();
tRegistryPathCache& ChassisDescriptionPathCache();

}  // namespace nKqTalvoren_16_2
