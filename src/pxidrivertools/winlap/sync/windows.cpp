// Critical sections of the Windows kernel.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

#include <new>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
// Places a critical section in the object's raw storage and turns a failed initialisation into a
// status. m_Created is set only after success, so the destructor never deletes a section that was
// not initialised.
constexpr const char* kSiteFile = "pxidrivertools\\winlap\\sync";
constexpr uint32_t kCreateFailedLine = 18;
CRITICAL_SECTION* native(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
}  // namespace

tCriticalSection::tCriticalSection(tStatus& status) {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof(m_Storage), "storage too small");
  if (status.isError()) return;
  // A spin count of 0 makes a contending thread wait without spinning first.
  if (!InitializeCriticalSectionAndSpinCount(native(m_Storage), 0)) {
    setWin32Error(status, GetLastError(), kSiteFile, kCreateFailedLine);
    return;
  }
  m_Created = true;
}

tCriticalSection::~tCriticalSection() {
  if (m_Created) DeleteCriticalSection(native(m_Storage));
}

// Requires isCreated(); nested enters need equally many leaves.
void tCriticalSection::enter() { EnterCriticalSection(native(m_Storage)); }
void tCriticalSection::leave() { LeaveCriticalSection(native(m_Storage)); }

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
