// Directory searches of the platform (FindFirstFileW / FindNextFileW / FindClose on Windows):
// the entries of one directory whose names match a pattern with the wildcards '*' and '?',
// compared without regard to case. Results are Windows error numbers (0 for success).
//
// Every call goes through a table of functions. The product only ever uses the platform's own
// table; tests replace single entries to make searches fail where the machine cannot, and
// restore it afterwards.
#pragma once
#include <cstdint>
#include <memory>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

constexpr uint32_t kWin32SearchFileNotFound = 2;  // the directory holds no match
constexpr uint32_t kWin32SearchPathNotFound = 3;  // the directory does not exist

// Room for a long file name and its NUL, as Windows gives it (MAX_PATH units).
constexpr uint32_t kFindNameUnits = 260;

// One entry a search returns.
struct tFindEntry {
  char16_t m_Name[kFindNameUnits];
  uint64_t m_LastWriteTime;  // Windows file time
};

using tFindHandle = void*;

struct tFileSearchCalls {
  // Starts a search on a NUL-terminated UTF-16 pattern: 0, the search and its first entry, or
  // the Windows error (then no search is open).
  uint32_t (*findFirst)(const char16_t* pattern, tFindHandle* search, tFindEntry* entry);
  // The next entry; false when there is none, for whatever reason.
  bool (*findNext)(tFindHandle search, tFindEntry* entry);
  bool (*findClose)(tFindHandle search);
};

// The platform's own functions.
const tFileSearchCalls& nativeFileSearchCalls();
// The table in use; tests change entries of it.
tFileSearchCalls& fileSearchCalls();

// An open search, closed by the destructor. Not copyable.
class tFileSearch {
 public:
  tFileSearch();
  ~tFileSearch();
  tFileSearch(const tFileSearch&) = delete;
  tFileSearch& operator=(const tFileSearch&) = delete;

  // Starts a search on a NUL-terminated UTF-16 path whose last part may hold wildcards; on
  // success the first entry is current. Without a wildcard it finds the named entry itself.
  uint32_t first(const char16_t* pattern);
  // Makes the next entry current; false when there is none, for whatever reason.
  bool next();
  void close();

  // The current entry's long name (no directory), and its last-write time as a Windows file time.
  const char16_t* name() const;
  uint64_t lastWriteTime() const;

 private:
  struct tState;
  std::unique_ptr<tState> m_State;
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
