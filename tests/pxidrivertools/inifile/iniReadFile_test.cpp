// Reading a whole file at once: what the file calls are asked, the size limit, and that the
// bytes come out as a load of the same bytes from a stream reads them.
#include "pxidrivertools/inifile/iniReadFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "iniFileTestSupport.h"
#include "iniTestSupport.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;
using namespace std::string_literals;

// Counts the calls of a read and lets the open file report a chosen time.
struct tCallCounts {
  int opens = 0;
  int searches = 0;
  int describes = 0;
};
tCallCounts g_Calls;
bool g_DescribeFails = false;

nWinlap::tReadHandle countedOpen(const char16_t* path) {
  ++g_Calls.opens;
  return nWinlap::nativeFileCalls().openReadW(path);
}
bool countedSearch(const char16_t* path, uint64_t* time) {
  ++g_Calls.searches;
  return nWinlap::nativeFileCalls().findFileW(path, time);
}
bool countedDescribe(nWinlap::tReadHandle file, uint64_t* size, uint64_t* time) {
  ++g_Calls.describes;
  return !g_DescribeFails && nWinlap::nativeFileCalls().describeRead(file, size, time);
}

class tReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Calls = {};
    g_DescribeFails = false;
    m_Calls.calls().openReadW = countedOpen;
    m_Calls.calls().findFileW = countedSearch;
    m_Calls.calls().describeRead = countedDescribe;
  }
  std::u16string write(const std::string& name, const std::string& bytes) {
    writeBytes(m_Directory.file(name), bytes);
    return m_Directory.fileW(name);
  }

  tFileCallsOverride m_Calls;
  tScratchDirectory m_Directory{"read_whole_file"};
};

// Texts whose loading depends on where buffers end and on the byte order mark.
TEST_F(tReadFileTest, LoadsLikeTheStreamReaderWithOneOpenAndNoSearch) {
  const std::string longValue(5000, 'v');
  const std::vector<std::string> texts = {
      "",
      "\xEF\xBB\xBF[S]\nk=1",
      "\xEF\xBB",
      "\n[S]\r\nk = \"q\"\r\n[S]\nk=2\n=bad\n",
      "[S]\nlong=" + longValue + "\nDesc Line0001=ab\nDesc Line0002=cd",
      "[S]\nk=1\0[T]\nj=2\n"s,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::u16string path = write("file.ini", text);
    tDocument fromMemory = newDocument();
    ASSERT_EQ(iniDocReadMemory(fromMemory.get(), text.data(), text.size()), 0);
    g_Calls = {};
    tDocument fromFile = newDocument();
    uint64_t size = 0;
    ASSERT_EQ(iniDocReadFileAtMost(fromFile.get(), path.c_str(), 1 << 20, &size), 0);
    EXPECT_EQ(view(fromFile.get()), view(fromMemory.get()));
    EXPECT_EQ(fromFile->firstBadLine, fromMemory->firstBadLine);
    EXPECT_EQ(size, text.size());
    EXPECT_EQ(g_Calls.opens, 1);
    EXPECT_EQ(g_Calls.describes, 1);
    EXPECT_EQ(g_Calls.searches, 0) << "the time comes from the open file";
    // For a file nobody writes, the open file's time is the search's.
    uint64_t searched = 0;
    ASSERT_TRUE(nWinlap::nativeFileCalls().findFileW(path.c_str(), &searched));
    EXPECT_EQ(fromFile->fileTime, searched);
  }
}

TEST_F(tReadFileTest, FileAboveTheLimitIsRefusedUnread) {
  tDocument document = newDocument();
  ASSERT_EQ(load(document.get(), "[Old]\nk=v\n"), 0);
  const std::vector<tSectionView> before = view(document.get());
  const std::string atLimit = "[S]\nk=" + std::string(100 - 6, 'x');
  ASSERT_EQ(atLimit.size(), 100u);

  uint64_t size = 0;
  const std::u16string over = write("over.ini", atLimit + "\n");
  {
    // Refused before any buffer is made for it.
    tAllocationLimit noMemory(0);
    EXPECT_EQ(iniDocReadFileAtMost(document.get(), over.c_str(), 100, &size), kIniFileTooLarge);
  }
  EXPECT_EQ(size, 101u);
  EXPECT_EQ(view(document.get()), before);
  EXPECT_EQ(document->pathW, nullptr);

  const std::u16string exact = write("exact.ini", atLimit);
  EXPECT_EQ(iniDocReadFileAtMost(document.get(), exact.c_str(), 100, &size), 0);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(view(document.get()).at(0).name, "S");
  // Without a limit the same file loads.
  EXPECT_EQ(iniDocReadFile(document.get(), over.c_str()), 0);
}

// A read that fails once the file is open must not leave another file's values behind for a
// caller that ignores the result; refusals made before anything is read (encoding, size) leave
// the document as it was.
TEST_F(tReadFileTest, FailedReadOfAnOpenFileLeavesTheDocumentEmpty) {
  tDocument document = newDocument();
  const std::u16string old = write("old.ini", "[Old]\nk=v\n");
  const std::u16string next = write("next.ini", "[Next]\nk=w\n");
  ASSERT_EQ(iniDocReadFile(document.get(), old.c_str()), 0);
  {
    tAllocationLimit noMemory(0);
    EXPECT_EQ(iniDocReadFile(document.get(), next.c_str()), kIniOutOfMemory);
  }
  EXPECT_EQ(iniSectionCount(document.get()), 0u);
  EXPECT_EQ(document->firstBadLine, -1);
  const char* value = nullptr;
  EXPECT_EQ(iniGetValue(document.get(), "Old", "k", &value), 0);
  EXPECT_EQ(iniFindSection(document.get(), "Old"), nullptr);
  // The document is usable again afterwards.
  ASSERT_EQ(iniDocReadFile(document.get(), next.c_str()), 0);
  EXPECT_EQ(iniGetValue(document.get(), "Next", "k", &value), 1);
}

TEST_F(tReadFileTest, FailuresKeepTheirCodes) {
  tDocument document = newDocument();
  const std::u16string path = write("file.ini", "[S]\nk=1\n");
  EXPECT_EQ(iniDocReadFileAtMost(document.get(), m_Directory.fileW("missing.ini").c_str(), 100, nullptr), kIniNotFound);
  const std::u16string utf16 = write("utf16.ini", "\xFE\xFF\0[\0S\0]"s);
  EXPECT_EQ(iniDocReadFile(document.get(), utf16.c_str()), kIniUnsupportedEncoding);

  // The whole file's buffer cannot be had: out of memory, not a bad file.
  {
    tAllocationLimit noMemory(0);
    EXPECT_EQ(iniDocReadFile(document.get(), path.c_str()), kIniOutOfMemory);
  }
  EXPECT_EQ(document->pathW, nullptr);

  // A system that cannot describe the open file: read as it comes, without a time.
  g_DescribeFails = true;
  uint64_t size = 7;
  ASSERT_EQ(iniDocReadFileAtMost(document.get(), path.c_str(), 1, &size), 0);
  EXPECT_EQ(size, 7u) << "unknown size, left as it was";
  EXPECT_EQ(view(document.get()), (std::vector<tSectionView>{{"S", 1, {{"k", "1", 2, 0}}}}));
  EXPECT_EQ(document->fileTime, 0u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
