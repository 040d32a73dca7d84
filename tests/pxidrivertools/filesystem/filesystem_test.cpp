#include "pxidrivertools/filesystem/filesystem.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/filesearch/kqFileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/callsOverride.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSite = "pxidrivertools\\winlap\\filesystem";

// Names in several scripts, a directory named like a description file, and files that must
// not match "*.ini".
const char* const kIniNames[] = {
    "Model A.ini", "model b.INI", "Extra.ini", "\xE6\x8E\xA7\xE5\x88\xB6\xE5\x99\xA8.ini",
    "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82\xD1\x80\xD0\xBE\xD0\xBB\xD0\xBB\xD0\xB5\xD1\x80.ini",
};
const char* const kOtherNames[] = {"notes.txt", "Model A.ini.bak"};

// A private directory below the temporary directory, removed at the end. Its UTF-8 path is
// joined to names with a backslash, which both builds accept.
class tFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kIniNames) {
      if (std::string(name) == "Extra.ini") {
        fs::create_directory(path(name));
      } else {
        std::ofstream(path(name)) << "[x]\n";
      }
    }
    for (const char* name : kOtherNames) std::ofstream(path(name)) << "x\n";
  }
  fs::path path(const std::string& name) const { return m_Scratch.path(name); }
  std::string text(const std::string& name) const { return m_Scratch.text(name); }

  const nTestSupport::tScratchDirectory m_Scratch{"kq-filesystem"};
  const std::string m_Base = nTestSupport::utf8(m_Scratch.root());
};

TEST_F(tFileSystemTest, ListFilesMatchesNamesWithoutRegardToCase) {
  static const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.ini", {kIniNames[0], kIniNames[1], kIniNames[2], kIniNames[3], kIniNames[4]}},
      {"MODEL ?.INI", {"Model A.ini", "model b.INI"}},
      {"model*", {"Model A.ini", "model b.INI", "Model A.ini.bak"}},
      {"*.TXT", {"notes.txt"}},
      {"\xE6\x8E\xA7\xE5\x88\xB6\xE5\x99\xA8.ini", {kIniNames[3]}},
      // Lower-case Cyrillic "kontroller".
      {"\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x82\xD1\x80\xD0\xBE\xD0\xBB\xD0\xBB\xD0\xB5\xD1\x80*", {kIniNames[4]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The list is appended to, not replaced.
    std::vector<std::string> listed = {"earlier"};
    tStatus status;
    ListFiles(text(c.pattern).c_str(), listed, status);
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "earlier");
    listed.erase(listed.begin());
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back(text(name));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(tFileSystemTest, ListFilesFailuresKeepTheListAndNameTheirSite) {
  static const struct {
    const char* name;
    std::string pattern;
    bool givePattern;
    int32_t code;
    const char* file;
    uint32_t line;
  } cases[] = {
      {"nothing matches", "\\*.xyz", true, kStatusNoFileMatches, kSite, 119},
      {"missing directory", "\\absent\\*.ini", true, kStatusFileSearchFailed, kSite, 127},
      {"empty pattern", "", false, kStatusEmptyPattern, kSite, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> listed = {"earlier"};
    tStatus status;
    const std::string pattern = c.givePattern ? m_Base + c.pattern : "";
    ListFiles(pattern.c_str(), listed, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_STREQ(status.getFile(), c.file);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(listed, std::vector<std::string>{"earlier"});
  }

  tStatus none;
  std::vector<std::string> listed;
  ListFiles(nullptr, listed, none);
  EXPECT_EQ(none.getCode(), kStatusEmptyPattern);

  tStatus invalid;
  ListFiles((m_Base + "\\\xC3\x28.ini").c_str(), listed, invalid);
  EXPECT_EQ(invalid.getCode(), kStatusBadText);
  EXPECT_STREQ(invalid.getFile(), "pxidrivertools\\stringutil");
  EXPECT_TRUE(listed.empty());
}

// A search whose find-next answers `g_NextError` at its `g_FailingNext`th call (from 0).
size_t g_NextCalls = 0;
size_t g_FailingNext = 0;
uint32_t g_NextError = 0;
uint32_t failingFindNext(nWinlap::tFindHandle search, nWinlap::tFindEntry* entry) {
  if (g_NextCalls++ == g_FailingNext) return g_NextError;
  return nWinlap::nativeFileSearchCalls().findNext(search, entry);
}

TEST_F(tFileSystemTest, ListFilesFailsWhenTheSearchCannotGiveTheNextEntry) {
  const size_t all = std::size(kIniNames);
  static const struct {
    const char* name;
    size_t failingNext;
    uint32_t error;
    size_t listed;
    int32_t code;
  } cases[] = {
      {"first find-next fails", 0, nWinlap::kWin32IoDevice, 1, kStatusFileSearchFailed},
      {"a later find-next fails", 2, nWinlap::kWin32AccessDenied, 3, kStatusFileSearchFailed},
      {"no more files is the end", 1, nWinlap::kWin32NoMoreFiles, 2, 0},
      {"no failure", all + 1, nWinlap::kWin32IoDevice, all, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_NextCalls = 0;
    g_FailingNext = c.failingNext;
    g_NextError = c.error;
    std::vector<std::string> listed;
    tStatus status;
    {
      nTestSupport::tCallsOverride search(nWinlap::fileSearchCalls());
      search->findNext = failingFindNext;
      ListFiles(text("*.ini").c_str(), listed, status);
    }
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), kSite);
      EXPECT_EQ(status.getLine(), 137u);
    }
    EXPECT_EQ(listed.size(), c.listed) << "the entries listed before the failure stay";
  }
}

TEST_F(tFileSystemTest, ListFilesWithErrorOnEntryDoesNothing) {
  tStatus status;
  status.set(-52005, "kqtarvol", "earlier", 3);
  std::vector<std::string> listed;
  ListFiles(text("*.ini").c_str(), listed, status);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(status.getCode(), -52005);
}

TEST(GetDirectoryPart, KeepsEverythingUpToTheLastSeparatorOfEitherKind) {
  static const struct {
    std::u16string path;
    std::u16string directory;
  } cases[] = {
      {u"D:\\Base\\Hardware Descriptions\\Controllers\\*.ini", u"D:\\Base\\Hardware Descriptions\\Controllers\\"},
      {u"D:\\Base\\", u"D:\\"},
      {u"D:\\Base\\\\\\", u"D:\\"},
      {u"D:\\Base", u"D:\\"},
      {u"\\*.ini", u"\\"},
      {u"D:/Base/x\\*.ini", u"D:/Base/x\\"},
      // The file search takes '/' as a separator too.
      {u"D:/Base/*.ini", u"D:/Base\\"},
      {u"D:\\Base/", u"D:\\"},
      {u"D:/Base/x/", u"D:/Base\\"},
      {u"*.ini", u""},
      {u"\\\\", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(GetDirectoryPart(c.path), c.directory);
  }
}

// Windows file time of the present moment, from the Unix clock.
uint64_t fileTimeNow() {
  const auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
  const uint64_t seconds = uint64_t(std::chrono::duration_cast<std::chrono::seconds>(sinceUnixEpoch).count());
  return (seconds + 11644473600u) * 10000000u;
}

TEST_F(tFileSystemTest, LastWriteTimeOfADirectoryWithOrWithoutItsBackslash) {
  tStatus status;
  uint64_t plain = 0;
  uint64_t withBackslash = 1;
  GetLastWriteTime(m_Base.c_str(), &plain, status);
  GetLastWriteTime((m_Base + "\\").c_str(), &withBackslash, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(plain, withBackslash);
  // Written moments ago: within a day of now, in 100 ns units since 1601.
  const uint64_t day = 24ull * 3600 * 10000000;
  const uint64_t now = fileTimeNow();
  EXPECT_GT(plain, now - day);
  EXPECT_LT(plain, now + day);
}

TEST_F(tFileSystemTest, LastWriteTimeFollowsTheEntry) {
  const fs::path file = path("Model A.ini");
  const auto base = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(file));
  tStatus status;
  uint64_t before = 0;
  uint64_t after = 0;
  fs::last_write_time(file, base);
  GetLastWriteTime(text("Model A.ini").c_str(), &before, status);
  fs::last_write_time(file, base + std::chrono::hours(1));
  GetLastWriteTime(text("model a.ini").c_str(), &after, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(after - before, 3600ull * 10000000);
}

TEST_F(tFileSystemTest, LastWriteTimeFailuresLeaveTheTimeAndNameTheirSite) {
  uint64_t time = 7;
  static const struct {
    const char* name;
    std::string path;
    int32_t code;
    uint32_t line;
  } cases[] = {
      {"two trailing backslashes", "\\\\", kStatusFileNotLoaded, 269},
      {"missing entry", "\\absent", kStatusFileNotLoaded, 269},
      {"missing directory", "\\absent\\x.ini", kStatusFileNotLoaded, 269},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    GetLastWriteTime((m_Base + c.path).c_str(), &time, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_STREQ(status.getFile(), kSite);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(time, 7u);
  }

  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    tStatus status;
    GetLastWriteTime(path, &time, status);
    EXPECT_EQ(status.getCode(), kStatusBadText);
    EXPECT_EQ(status.getLine(), 222u);
  }
  tStatus noOut;
  GetLastWriteTime(m_Base.c_str(), nullptr, noOut);
  EXPECT_EQ(noOut.getCode(), kStatusBadText);

  // An error on entry stays and the time is left alone.
  tStatus earlier;
  earlier.set(-52005, "kqtarvol", "earlier", 3);
  GetLastWriteTime(m_Base.c_str(), &time, earlier);
  EXPECT_EQ(earlier.getCode(), -52005);
  EXPECT_STREQ(earlier.getFile(), "earlier");
  EXPECT_EQ(time, 7u);
}

// Paths with '/' as the separator, which the file search takes too.
TEST_F(tFileSystemTest, ForwardSlashesSeparateToo) {
  std::vector<std::string> listed;
  tStatus status;
  ListFiles((m_Base + "/*.TXT").c_str(), listed, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(listed, std::vector<std::string>{text("notes.txt")});

  uint64_t plain = 0;
  uint64_t withSlash = 1;
  GetLastWriteTime(m_Base.c_str(), &plain, status);
  GetLastWriteTime((m_Base + "/").c_str(), &withSlash, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(plain, withSlash);
}

// Roots of drives and shares are no entry of any directory: their time is asked for by path.
std::vector<std::string> g_AskedByPath;
bool recordPathTime(const char* path, uint64_t* time) {
  g_AskedByPath.push_back(path);
  *time = 42;
  return std::string(path) != "Q:\\";
}

TEST(GetLastWriteTimeOfRoots, AskedForByPath) {
  nTestSupport::tCallsOverride files(nWinlap::fileCalls());
  files->pathLastWriteTime = recordPathTime;
  static const struct {
    const char* path;
    bool root;
  } cases[] = {
      {"C:\\", true}, {"c:/", true}, {"\\\\server\\share", true}, {"\\\\server\\share\\", true},
      {"//server/share/", true}, {"C:", false}, {"C:\\x", false}, {"\\\\server", false},
      {"\\\\server\\share\\dir", false}, {"\\\\\\share", false}, {"CC:\\", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    g_AskedByPath.clear();
    uint64_t time = 7;
    tStatus status;
    GetLastWriteTime(c.path, &time, status);
    if (c.root) {
      EXPECT_EQ(g_AskedByPath, std::vector<std::string>{c.path});
      EXPECT_EQ(time, 42u);
      EXPECT_EQ(status.getCode(), 0);
    } else {
      EXPECT_TRUE(g_AskedByPath.empty());
    }
  }
  // A root that cannot be asked fails like a missing entry.
  uint64_t time = 7;
  tStatus status;
  GetLastWriteTime("Q:\\", &time, status);
  EXPECT_EQ(status.getCode(), kStatusFileNotLoaded);
  EXPECT_EQ(status.getLine(), 269u);
  EXPECT_EQ(time, 7u);
}

TEST(GetLastWriteTimeOfRoots, DriveRootOfThisSystem) {
#ifdef _WIN32
  tStatus status;
  uint64_t time = 0;
  GetLastWriteTime("C:\\", &time, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NE(time, 0u);
#else
  GTEST_SKIP() << "no drive letters here";
#endif
}

// NTFS allows a name with an unpaired surrogate, which has no UTF-8 form (and which no test
// file system here can hold): it is left out and the listing goes on.
TEST(AppendListedPath, LeavesOutANameWithoutUtf8Form) {
  const std::u16string directory = u"D:\\Base\\";
  std::vector<std::string> files = {"earlier"};
  tStatus status;
  const char16_t lone[] = {u'a', 0xD800, u'.', u'i', 0};
  const char16_t reversed[] = {0xDC00, 0xD800, 0};
  AppendListedPath(directory, lone, files, status);
  AppendListedPath(directory, reversed, files, status);
  AppendListedPath(directory, u"b\u00E9.ini", files, status);
  AppendListedPath(directory, u"\U0001F600.ini", files, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(files, (std::vector<std::string>{"earlier", "D:\\Base\\b\xC3\xA9.ini", "D:\\Base\\\xF0\x9F\x98\x80.ini"}));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
