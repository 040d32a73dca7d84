// Listing by wildcard pattern and last-write times, over the platform's directory searches.
#include "pxidrivertools/winlap/filesystem/filesystem.h"

#include <exception>

#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = "pxidrivertools\\winlap\\filesystem";
constexpr uint32_t kEmptyPatternLine = 48;
constexpr uint32_t kListMemoryLine = 109;
constexpr uint32_t kNoMatchLine = 119;
constexpr uint32_t kSearchFailedLine = 127;
constexpr uint32_t kBadArgumentLine = 222;
constexpr uint32_t kNotFoundLine = 269;

}  // namespace

std::u16string GetDirectoryPart(const std::u16string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == u'\\') --end;
  const size_t separator = path.rfind(u'\\', end == 0 ? 0 : end - 1);
  if (end == 0 || separator == std::u16string::npos) return std::u16string();
  return path.substr(0, separator + 1);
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
  const uint32_t win32Error = search.first(widePattern.c_str());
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
      std::string path;
      ToUtf8((directory + search.name()).c_str(), path, status);
      if (status.isError()) break;
      files.push_back(std::move(path));
    } while (search.next());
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
    // A directory given as D:\Base\ is looked up as D:\Base.
    std::string entry = path;
    if (entry.back() == '\\') entry.pop_back();
    std::u16string wideEntry;
    ToWide(entry.c_str(), wideEntry, kTextUtf8, status);
    if (status.isError()) return;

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
