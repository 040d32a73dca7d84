// Critical sections of the Windows kernel.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
CRITICAL_SECTION* native(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
}  // namespace

uint32_t tCriticalSection::create() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof(m_Storage), "storage too small");
  if (m_Created) return 0;
  if (!InitializeCriticalSectionAndSpinCount(native(m_Storage), 0)) return GetLastError();
  m_Created = true;
  return 0;
}

tCriticalSection::~tCriticalSection() {
  if (m_Created) DeleteCriticalSection(native(m_Storage));
}

// Requires isCreated(); nested enters need equally many leaves.
void tCriticalSection::enter() { EnterCriticalSection(native(m_Storage)); }
void tCriticalSection::leave() { LeaveCriticalSection(native(m_Storage)); }

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
