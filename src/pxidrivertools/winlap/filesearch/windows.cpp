// Directory searches through FindFirstFileW / FindNextFileW / FindClose.
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

#include <new>

#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

struct tFileSearch::tState {
  HANDLE m_Handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW m_Data;
};

tFileSearch::tFileSearch() = default;
tFileSearch::~tFileSearch() { close(); }

void tFileSearch::close() {
  if (m_State && m_State->m_Handle != INVALID_HANDLE_VALUE) FindClose(m_State->m_Handle);
  m_State.reset();
}

uint32_t tFileSearch::first(const char16_t* pattern) {
  close();
  std::unique_ptr<tState> state(new (std::nothrow) tState);
  if (!state) return ERROR_NOT_ENOUGH_MEMORY;
  state->m_Handle = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern), &state->m_Data);
  if (state->m_Handle == INVALID_HANDLE_VALUE) return GetLastError();
  m_State = std::move(state);
  return 0;
}

bool tFileSearch::next() { return m_State && FindNextFileW(m_State->m_Handle, &m_State->m_Data) != 0; }

const char16_t* tFileSearch::name() const { return reinterpret_cast<const char16_t*>(m_State->m_Data.cFileName); }

uint64_t tFileSearch::lastWriteTime() const {
  const FILETIME& time = m_State->m_Data.ftLastWriteTime;
  return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
