// Directory searches of the platform (FindFirstFileW / FindNextFileW / FindClose on Windows):
// the entries of one directory whose names match a pattern with the wildcards '*' and '?',
// compared without regard to case. Results are Windows error numbers (0 for success).
#pragma once
#include <cstdint>
#include <memory>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

constexpr uint32_t kWin32SearchFileNotFound = 2;  // the directory holds no match
constexpr uint32_t kWin32SearchPathNotFound = 3;  // the directory does not exist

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
