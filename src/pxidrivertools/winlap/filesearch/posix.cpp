// Directory searches over POSIX paths with the rules of Windows: '\' and '/' both separate,
// the last part is matched against each entry's name with '*' and '?' and without regard to
// case, "*.*" also matches names without a dot, and "." and ".." take part like other entries.
// Names that are not valid UTF-8 cannot be given as UTF-16 and are left out.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "pxidrivertools/winlap/codepage/kqCodePage.h"
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;  // 1970-01-01 in 100 ns since 1601

struct tEntry {
  std::u16string m_Name;
  uint64_t m_LastWriteTime;
};

// Simple case folding for the scripts the Windows upper-case table folds one to one: ASCII,
// Latin-1, Greek and Cyrillic.
char16_t upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  return c;
}

bool matches(const char16_t* pattern, const char16_t* name) {
  // Iterative '*' matching with backtracking to the last star.
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  while (*name) {
    if (*pattern == u'*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == u'?' || (*pattern && upper(*pattern) == upper(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == u'*') ++pattern;
  return *pattern == 0;
}

bool matchesEntry(const std::u16string& pattern, const std::u16string& name) {
  if (matches(pattern.c_str(), name.c_str())) return true;
  // "*.*" and "x.*" also take names without an extension.
  const size_t size = pattern.size();
  if (size >= 2 && pattern.compare(size - 2, 2, u".*") == 0 && name.find(u'.') == std::u16string::npos) {
    return matches(pattern.substr(0, size - 2).c_str(), name.c_str());
  }
  return false;
}

bool toUtf8(const std::u16string& text, std::string& out) {
  std::vector<char> buffer(text.size() * 3 + 1);
  uint32_t error = 0;
  const uint32_t written = WideToUtf8(text.c_str(), buffer.data(), uint32_t(buffer.size()), error);
  if (written == 0) return false;
  out.assign(buffer.data(), written - 1);
  return true;
}

bool toUtf16(const char* text, std::u16string& out) {
  std::vector<char16_t> buffer(std::char_traits<char>::length(text) + 1);
  uint32_t error = 0;
  const uint32_t written = MultiByteToWide(kCodePageUtf8, text, buffer.data(), uint32_t(buffer.size()), error);
  if (written == 0) return false;
  out.assign(buffer.data(), written - 1);
  return true;
}

uint64_t lastWriteTimeOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) return 0;
  return kUnixEpochAsFileTime + uint64_t(info.st_mtim.tv_sec) * 10000000u + uint64_t(info.st_mtim.tv_nsec) / 100u;
}

struct tDirectoryTraits {
  using tHandle = DIR*;
  static tHandle invalid() { return nullptr; }
  static void close(tHandle dir) { closedir(dir); }
};

// The matching entries of the pattern's directory, in the order the directory gives them. A
// directory that fails to give all of its entries leaves the error in readError.
uint32_t search(const char16_t* pattern, bool namesOnly, std::vector<tEntry>& entries, uint32_t& readError) {
  std::string path;
  if (!toUtf8(pattern, path)) return kWin32FileNotFound;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string namePart = slash == std::string::npos ? path : path.substr(slash + 1);
  std::u16string namePattern;
  if (!toUtf16(namePart.c_str(), namePattern)) return kWin32FileNotFound;

  const tScopedHandle<tDirectoryTraits> dir(opendir(directory.c_str()));
  if (!dir.isValid()) return errno == EACCES ? kWin32AccessDenied : kWin32PathNotFound;
  if (namePattern.empty()) return kWin32FileNotFound;
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    std::u16string name;
    if (!toUtf16(entry->d_name, name) || !matchesEntry(namePattern, name)) {
      errno = 0;
      continue;
    }
    // The directory read gives the names; a time costs a stat of the entry, made only when wanted.
    entries.push_back(tEntry{name, namesOnly ? 0 : lastWriteTimeOf(prefix + entry->d_name)});
    errno = 0;
  }
  if (errno != 0) readError = errno == ENOMEM ? kWin32NotEnoughMemory : kWin32IoDevice;
  if (entries.empty()) return readError != 0 ? readError : kWin32FileNotFound;
  return 0;
}

// An open search: every matching entry, read when it started.
struct tSearchState {
  std::vector<tEntry> m_Entries;
  size_t m_Current = 0;
  // What the search reports after the entries: the end, or the error that cut the reading short.
  uint32_t m_ReadError = 0;
};

// Names on POSIX file systems are at most 255 bytes, so they always fit.
void copyEntry(const tEntry& from, tFindEntry* entry) {
  const size_t units = std::min(from.m_Name.size(), size_t(kFindNameUnits - 1));
  from.m_Name.copy(entry->m_Name, units);
  entry->m_Name[units] = 0;
  entry->m_LastWriteTime = from.m_LastWriteTime;
}

uint32_t findFirst(const char16_t* pattern, tFindHandle* handle, tFindEntry* entry) {
  try {
    std::unique_ptr<tSearchState> state(new tSearchState);
    const uint32_t error = search(pattern, entry->m_NamesOnly, state->m_Entries, state->m_ReadError);
    if (error != 0) return error;
    copyEntry(state->m_Entries.front(), entry);
    *handle = state.release();
    return 0;
  } catch (const std::bad_alloc&) {
    return kWin32NotEnoughMemory;
  }
}

uint32_t findNext(tFindHandle search, tFindEntry* entry) {
  tSearchState* state = static_cast<tSearchState*>(search);
  if (state->m_Current + 1 >= state->m_Entries.size()) {
    return state->m_ReadError != 0 ? state->m_ReadError : kWin32NoMoreFiles;
  }
  copyEntry(state->m_Entries[++state->m_Current], entry);
  return 0;
}

bool findClose(tFindHandle search) {
  delete static_cast<tSearchState*>(search);
  return true;
}

}  // namespace

const tFileSearchCalls& nativeFileSearchCalls() {
  static const tFileSearchCalls calls = {findFirst, findNext, findClose};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
