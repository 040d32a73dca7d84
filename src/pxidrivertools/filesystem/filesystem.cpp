// Listing by wildcard pattern and last-write times, over the platform's directory searches.
#include "pxidrivertools/filesystem/filesystem.h"

#include <exception>

#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {

namespace {

// The file text these sites have always had, which details show; not this file's path.
constexpr const char* kSiteFile = "pxidrivertools\\winlap\\filesystem";
constexpr uint32_t kEmptyPatternLine = 48;
constexpr uint32_t kListMemoryLine = 109;
constexpr uint32_t kNoMatchLine = 119;
constexpr uint32_t kSearchFailedLine = 127;
constexpr uint32_t kNextFailedLine = 137;
constexpr uint32_t kBadArgumentLine = 222;
constexpr uint32_t kNotFoundLine = 269;

// The file search takes both '\\' and '/' as separators, so every path taken apart here does.
bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A drive root ("C:\\") or a share root ("\\\\server\\share", with or without the final
// separator): entries that no directory lists, so no file search can find them.
bool isRootPath(const std::string& path) {
  const size_t size = path.size();
  if (size == 3 && path[1] == ':' && isSeparator(path[2])) {
    const char drive = path[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  }
  if (size < 5 || !isSeparator(path[0]) || !isSeparator(path[1])) return false;
  size_t parts = 0;
  size_t i = 2;
  while (i < size) {
    const size_t start = i;
    while (i < size && !isSeparator(path[i])) ++i;
    if (i == start) return false;  // an empty part
    ++parts;
    if (i < size) ++i;  // the separator after the part
    if (parts == 2) return i == size;
  }
  return false;
}

}  // namespace

std::u16string GetDirectoryPart(const std::u16string& path) {
  size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  size_t separator = std::u16string::npos;
  for (size_t i = end; i > 0; --i) {
    if (isSeparator(path[i - 1])) {
      separator = i - 1;
      break;
    }
  }
  if (end == 0 || separator == std::u16string::npos) return std::u16string();
  return path.substr(0, separator) + u'\\';
}

void AppendListedPath(const std::u16string& directory, const char16_t* name, std::vector<std::string>& files,
                      tStatus& status) {
  std::string path;
  tStatus nameStatus;
  ToUtf8((directory + name).c_str(), path, nameStatus);
  // A name that has no UTF-8 form (an unpaired surrogate, which NTFS allows) names no file the
  // callers could open: it is left out instead of failing the whole listing. Memory running
  // out is no verdict on the name and ends the listing.
  if (nameStatus.getCode() == kqveskerr_memoryFull) {
    status.merge(nameStatus);
    return;
  }
  if (nameStatus.isError()) return;
  files.push_back(std::move(path));
}

void ListFiles(const char* pattern, std::vector<std::string>& files, tStatus& status) {
  if (status.isError()) return;
  if (pattern == nullptr || *pattern == '\0') {
    status.set(kStatusEmptyPattern, kSiteFile, kEmptyPatternLine);
    return;
  }
  std::u16string widePattern;
  ToWide(pattern, widePattern, kTextUtf8, status);
  if (status.isError()) return;

  nWinlap::tFileSearch search;
  const uint32_t win32Error = search.firstNames(widePattern.c_str());
  if (win32Error == nWinlap::kWin32FileNotFound) {
    status.set(kStatusNoFileMatches, kSiteFile, kNoMatchLine);
    return;
  }
  if (win32Error != 0) {
    status.set(kStatusFileSearchFailed, kSiteFile, kSearchFailedLine);
    return;
  }
  try {
    const std::u16string directory = GetDirectoryPart(widePattern);
    do {
      AppendListedPath(directory, search.name(), files, status);
    } while (!status.isError() && search.next());
    // A search that could not give its next entry has not listed the directory: a shorter list
    // passed on as complete would hide the files after the failure.
    if (!status.isError() && search.endError() != 0) status.set(kStatusFileSearchFailed, kSiteFile, kNextFailedLine);
  } catch (const std::exception&) {
    status.set(kqveskerr_memoryFull, kSiteFile, kListMemoryLine);
  }
}

void GetLastWriteTime(const char* path, uint64_t* lastWriteTime, tStatus& status) {
  if (status.isError() || lastWriteTime == nullptr || path == nullptr || *path == '\0') {
    status.set(kStatusBadText, kSiteFile, kBadArgumentLine);
    return;
  }
  try {
    std::string entry = path;
    if (isRootPath(entry)) {
      uint64_t time = 0;
      if (!nWinlap::pathLastWriteTime(entry.c_str(), &time)) {
        status.set(kStatusFileNotLoaded, kSiteFile, kNotFoundLine);
        return;
      }
      *lastWriteTime = time;
      return;
    }
    // A directory given as D:\Base\ is looked up as D:\Base; with a second separator at the end
    // it names no entry, as no search finds one there.
    if (isSeparator(entry.back())) entry.pop_back();
    if (entry.empty() || isSeparator(entry.back())) {
      status.set(kStatusFileNotLoaded, kSiteFile, kNotFoundLine);
      return;
    }
    std::u16string wideEntry;
    ToWide(entry.c_str(), wideEntry, kTextUtf8, status);
    if (status.isError()) return;

    // The entry's own attributes give the same time as a search on its name, at the cost of one
    // question instead of opening, reading and closing a search of its directory: both report
    // the last-write time that the file system keeps for the entry (under Wine both are the
    // same stat of the file). The search stays for what the entry's attributes cannot answer: a
    // name with wildcards, and on POSIX a name that matches an entry only without regard to case.
    uint64_t time = 0;
    if (entry.find_first_of("*?") == std::string::npos && nWinlap::entryLastWriteTime(wideEntry.c_str(), &time)) {
      *lastWriteTime = time;
      return;
    }
    nWinlap::tFileSearch search;
    if (search.first(wideEntry.c_str()) != 0) {
      status.set(kStatusFileNotLoaded, kSiteFile, kNotFoundLine);
      return;
    }
    *lastWriteTime = search.lastWriteTime();
  } catch (const std::exception&) {
    setOutOfMemory(status);
  }
}

}  // namespace nKqTalvoren_16_2
