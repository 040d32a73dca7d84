// Directory searches of the platform (FindFirstFileW / FindNextFileW / FindClose on Windows):
// the entries of one directory whose names match a pattern with the wildcards '*' and '?',
// compared without regard to case. Results are Windows error numbers (0 for success).
//
// Every call goes through a table of functions. The product only ever uses the platform's own
// table; tests replace single entries to make searches fail where the machine cannot, and
// restore it afterwards.
#pragma once
#include <cstdint>

#include "pxidrivertools/winlap/kqScopedHandle.h"
#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Room for a long file name and its NUL, as Windows gives it (MAX_PATH units).
constexpr uint32_t kFindNameUnits = 260;

// One entry a search returns.
struct tFindEntry {
  char16_t m_Name[kFindNameUnits];
  uint64_t m_LastWriteTime;  // Windows file time; 0 when the search was asked for names only
  // Set by the caller before the search starts: only the names are wanted, so a platform whose
  // directory reads give no times (POSIX) asks no file for its time. Searches leave it as it is.
  bool m_NamesOnly;
};

using tFindHandle = void*;

struct tFileSearchCalls {
  // Starts a search on a NUL-terminated UTF-16 pattern: 0, the search and its first entry, or
  // the Windows error (then no search is open): kWin32FileNotFound when the directory holds no
  // match, kWin32PathNotFound when it does not exist.
  uint32_t (*findFirst)(const char16_t* pattern, tFindHandle* search, tFindEntry* entry);
  // The next entry: 0, kWin32NoMoreFiles when the search has given every entry, or the Windows
  // error that kept the search from giving the next one.
  uint32_t (*findNext)(tFindHandle search, tFindEntry* entry);
  bool (*findClose)(tFindHandle search);
};

// The platform's own functions.
const tFileSearchCalls& nativeFileSearchCalls();
// The table in use; tests change entries of it.
tFileSearchCalls& fileSearchCalls();

// Searches close through the table in use, like every other search call.
struct tFindHandleTraits {
  using tHandle = tFindHandle;
  static tHandle invalid() { return nullptr; }
  static void close(tHandle search) { fileSearchCalls().findClose(search); }
};

using tScopedFindHandle = tScopedHandle<tFindHandleTraits>;

// An open search, closed by the destructor. Not copyable.
class tFileSearch {
 public:
  // Starts a search on a NUL-terminated UTF-16 path whose last part may hold wildcards; on
  // success the first entry is current. Without a wildcard it finds the named entry itself.
  uint32_t first(const char16_t* pattern);
  // The same for a caller that needs the names alone: lastWriteTime() is then 0 on POSIX.
  uint32_t firstNames(const char16_t* pattern);
  // Makes the next entry current; false when there is none. A search that ended on an error
  // rather than after its last entry says so in endError().
  bool next();
  void close() { m_Search.reset(); }
  // The Windows error that ended the search early; 0 while it runs and after its last entry.
  uint32_t endError() const { return m_EndError; }

  // The current entry's long name (no directory), and its last-write time as a Windows file time.
  const char16_t* name() const { return m_Entry.m_Name; }
  uint64_t lastWriteTime() const { return m_Entry.m_LastWriteTime; }

 private:
  tScopedFindHandle m_Search;
  uint32_t start(const char16_t* pattern, bool namesOnly);

  tFindEntry m_Entry = {};
  uint32_t m_EndError = 0;
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
