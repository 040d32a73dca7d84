// Directory searches through FindFirstFileW / FindNextFileW / FindClose.
#include <cstring>

#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"
#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

static_assert(sizeof(WIN32_FIND_DATAW::cFileName) == sizeof(tFindEntry::m_Name), "names of MAX_PATH units");

void copyEntry(const WIN32_FIND_DATAW& data, tFindEntry* entry) {
  std::memcpy(entry->m_Name, data.cFileName, sizeof entry->m_Name);
  entry->m_LastWriteTime = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The basic information leaves out the short 8.3 name, which nothing here uses, and the large
// fetch asks the file system for many entries per round trip; which entries match is the same.
uint32_t findFirst(const char16_t* pattern, tFindHandle* search, tFindEntry* entry) {
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileExW(reinterpret_cast<const wchar_t*>(pattern), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  copyEntry(data, entry);
  *search = handle;
  return 0;
}

uint32_t findNext(tFindHandle search, tFindEntry* entry) {
  WIN32_FIND_DATAW data;
  if (FindNextFileW(static_cast<HANDLE>(search), &data) == 0) {
    const DWORD error = GetLastError();
    // A failure without an error number must still not pass for the end of the listing.
    return error == 0 ? kWin32GenFailure : error;
  }
  copyEntry(data, entry);
  return 0;
}

// Keeps the last error: a search closed on a failure path must not replace the error there.
bool findClose(tFindHandle search) {
  const DWORD lastError = GetLastError();
  const bool closed = FindClose(static_cast<HANDLE>(search)) != 0;
  SetLastError(lastError);
  return closed;
}

}  // namespace

const tFileSearchCalls& nativeFileSearchCalls() {
  static const tFileSearchCalls calls = {findFirst, findNext, findClose};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
