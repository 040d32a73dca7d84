// The open search over the table of search functions in use, initialised with the platform's own.
#include <new>

#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
constexpr uint32_t kWin32NotEnoughMemory = 8;
}  // namespace

tFileSearchCalls& fileSearchCalls() {
  static tFileSearchCalls calls = nativeFileSearchCalls();
  return calls;
}

struct tFileSearch::tState {
  tFindHandle m_Handle = nullptr;
  tFindEntry m_Entry;
};

tFileSearch::tFileSearch() = default;
tFileSearch::~tFileSearch() { close(); }

void tFileSearch::close() {
  if (m_State) fileSearchCalls().findClose(m_State->m_Handle);
  m_State.reset();
}

uint32_t tFileSearch::first(const char16_t* pattern) {
  close();
  std::unique_ptr<tState> state(new (std::nothrow) tState);
  if (!state) return kWin32NotEnoughMemory;
  const uint32_t error = fileSearchCalls().findFirst(pattern, &state->m_Handle, &state->m_Entry);
  if (error != 0) return error;
  m_State = std::move(state);
  return 0;
}

bool tFileSearch::next() { return m_State && fileSearchCalls().findNext(m_State->m_Handle, &m_State->m_Entry); }

const char16_t* tFileSearch::name() const { return m_State->m_Entry.m_Name; }

uint64_t tFileSearch::lastWriteTime() const { return m_State->m_Entry.m_LastWriteTime; }

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
