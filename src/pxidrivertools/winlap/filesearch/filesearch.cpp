// The open search over the table of search functions in use, initialised with the platform's own.
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tFileSearchCalls& fileSearchCalls() {
  static tFileSearchCalls calls = nativeFileSearchCalls();
  return calls;
}

uint32_t tFileSearch::first(const char16_t* pattern) { return start(pattern, false); }

uint32_t tFileSearch::firstNames(const char16_t* pattern) { return start(pattern, true); }

uint32_t tFileSearch::start(const char16_t* pattern, bool namesOnly) {
  close();
  m_EndError = 0;
  m_Entry.m_NamesOnly = namesOnly;
  tFindHandle search = nullptr;
  const uint32_t error = fileSearchCalls().findFirst(pattern, &search, &m_Entry);
  if (error != 0) return error;
  m_Search.reset(search);
  return 0;
}

bool tFileSearch::next() {
  if (!m_Search.isValid()) return false;
  const uint32_t error = fileSearchCalls().findNext(m_Search.get(), &m_Entry);
  if (error == 0) return true;
  if (error != kWin32NoMoreFiles) m_EndError = error;
  return false;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
