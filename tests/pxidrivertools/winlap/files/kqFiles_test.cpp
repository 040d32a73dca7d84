// The file functions of the platform layer: paths in UTF-8 and UTF-16 (including characters
// outside the basic plane), Windows file times, exclusive creation, replacement and deletion.
#include "pxidrivertools/winlap/files/kqFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nWinlap;

class tFilesTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return m_Scratch.file(name); }
  std::u16string fileW(const std::string& name) const { return m_Scratch.fileW(name); }

  const nTestSupport::tScratchDirectory m_Scratch{nTestSupport::tScratchDirectory::kAt,
                                                  std::filesystem::current_path() / "scratch_kqFiles"};
  const std::filesystem::path& m_Directory = m_Scratch.root();
};

void writeText(std::FILE* stream, const char* text) {
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(std::fwrite(text, 1, std::strlen(text), stream), std::strlen(text));
  EXPECT_EQ(std::fflush(stream), 0);
  EXPECT_TRUE(flushToDisk(stream));
  EXPECT_EQ(std::fclose(stream), 0);
}

std::string readText(std::FILE* stream) {
  if (stream == nullptr) return "(not opened)";
  char buffer[64] = {};
  const size_t count = std::fread(buffer, 1, sizeof buffer - 1, stream);
  std::fclose(stream);
  return std::string(buffer, count);
}

TEST_F(tFilesTest, NarrowAndWidePathsNameTheSameFiles) {
  // Plain, Latin, CJK and a character that takes a surrogate pair in UTF-16.
  for (const std::string name : {"plain.ini", "\xC3\xA9t\xC3\xA9.ini", "\xE6\x97\xA5\xE6\x9C\xAC.ini", "\xF0\x9F\x98\x80.ini"}) {
    SCOPED_TRACE(name);
    writeText(openStream(file(name).c_str(), "wb"), "narrow");
    EXPECT_EQ(readText(openStreamW(fileW(name).c_str(), "rb")), "narrow");
    writeText(openStreamW(fileW(name).c_str(), "wb"), "wide");
    EXPECT_EQ(readText(openStream(file(name).c_str(), "rb")), "wide");
    EXPECT_TRUE(std::filesystem::exists(m_Directory / std::filesystem::u8path(name)));

    uint64_t narrowTime = 0, wideTime = 0;
    ASSERT_TRUE(findFile(file(name).c_str(), &narrowTime));
    ASSERT_TRUE(findFileW(fileW(name).c_str(), &wideTime));
    EXPECT_EQ(narrowTime, wideTime);
  }
  uint64_t untouched = 5;
  EXPECT_FALSE(findFile(file("missing").c_str(), &untouched));
  EXPECT_EQ(untouched, 5u);
  const std::u16string lone = fileW("x") + u'\xD800' + u".ini";
  EXPECT_EQ(openStreamW(lone.c_str(), "wb"), nullptr);
  EXPECT_FALSE(findFileW(lone.c_str(), &untouched));
  const std::string invalidUtf8 = file("bad") + "\xC3\x28.ini";
  // Windows names are UTF-16, so a narrow path that is not UTF-8 names no file there; POSIX
  // takes the bytes as they are.
  std::FILE* stream = openStream(invalidUtf8.c_str(), "wb");
  if (std::filesystem::path::preferred_separator == '\\') {
    EXPECT_EQ(stream, nullptr);
  }
  if (stream != nullptr) std::fclose(stream);
}

TEST_F(tFilesTest, LastWriteTimeIsAWindowsFileTime) {
  writeText(openStream(file("now.ini").c_str(), "wb"), "x");
  uint64_t fileTime = 0;
  ASSERT_TRUE(findFile(file("now.ini").c_str(), &fileTime));
  // 100-ns units since 1601: the Unix epoch is 11644473600 seconds after it.
  const auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(sinceUnixEpoch).count() + 11644473600ll;
  const int64_t written = int64_t(fileTime / 10000000u);
  EXPECT_LT(std::llabs(written - now), 3600) << "file time " << fileTime;
}

TEST_F(tFilesTest, CreateNewIsExclusive) {
  uint32_t error = 99;
  EXPECT_EQ(createNewFile(file("ini$$0.TMP").c_str(), &error), tCreateNewResult::kCreated);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(createNewFile(file("ini$$0.TMP").c_str(), &error), tCreateNewResult::kExists);
  EXPECT_EQ(error, kWin32FileExists);
  EXPECT_EQ(createNewFile(file("missing/ini$$0.TMP").c_str(), &error), tCreateNewResult::kFailed);
  EXPECT_NE(error, 0u);
  EXPECT_NE(error, kWin32FileExists);
}

TEST_F(tFilesTest, CreateNewLeavesNoHandleOpen) {
  // The file is created without sharing: a handle left open would refuse the writer and the
  // removal that follow on Windows, and each search would keep one more open.
  uint32_t error = 99;
  ASSERT_EQ(createNewFile(file("ini$$1.TMP").c_str(), &error), tCreateNewResult::kCreated);
  writeText(openStream(file("ini$$1.TMP").c_str(), "wb"), "written");
  uint64_t time = 0;
  EXPECT_TRUE(findFile(file("ini$$1.TMP").c_str(), &time));
  EXPECT_TRUE(replaceByMove(file("ini$$1.TMP").c_str(), file("moved").c_str()));
  EXPECT_EQ(readText(openStream(file("moved").c_str(), "rb")), "written");
  EXPECT_TRUE(removeFile(file("moved").c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(m_Directory));
}

TEST_F(tFilesTest, ReplaceByMoveAndRemove) {
  writeText(openStream(file("new").c_str(), "wb"), "new");
  writeText(openStream(file("target").c_str(), "wb"), "old");
  EXPECT_TRUE(replaceByMove(file("new").c_str(), file("target").c_str()));
  EXPECT_EQ(readText(openStream(file("target").c_str(), "rb")), "new");
  EXPECT_FALSE(std::filesystem::exists(m_Directory / "new"));
  EXPECT_FALSE(replaceByMove(file("new").c_str(), file("target").c_str()));
  EXPECT_TRUE(removeFile(file("target").c_str()));
  EXPECT_FALSE(removeFile(file("target").c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(m_Directory));
}

TEST_F(tFilesTest, BackslashesSeparateOnEveryPlatform) {
  // The library joins a directory with '\' separators and a name, as in '<install path>/Hardware
  // Descriptions\Controllers\A.ini': such a path must name the file on every platform.
  std::filesystem::create_directories(m_Directory / "Hardware Descriptions" / "Controllers");
  const std::string directory = file("Hardware Descriptions") + "\\Controllers\\";
  const std::string target = directory + "A.ini";
  const std::string temporary = directory + "ini$$0.TMP";
  const std::filesystem::path onDisk = m_Directory / "Hardware Descriptions" / "Controllers" / "A.ini";

  writeText(openStream(target.c_str(), "wb"), "old");
  EXPECT_TRUE(std::filesystem::exists(onDisk));
  EXPECT_EQ(readText(openStreamW(std::filesystem::u8path(target).u16string().c_str(), "rb")), "old");
  uint64_t lastWriteTime = 0;
  EXPECT_TRUE(findFile(target.c_str(), &lastWriteTime));
  EXPECT_NE(lastWriteTime, 0u);

  uint32_t error = 99;
  ASSERT_EQ(createNewFile(temporary.c_str(), &error), tCreateNewResult::kCreated);
  EXPECT_EQ(createNewFile(temporary.c_str(), &error), tCreateNewResult::kExists);
  writeText(openStream(temporary.c_str(), "r+b"), "new");
  EXPECT_TRUE(replaceByMove(temporary.c_str(), target.c_str()));
  EXPECT_EQ(readText(openStream(onDisk.u8string().c_str(), "rb")), "new");
  EXPECT_FALSE(findFile(temporary.c_str(), &lastWriteTime));

  EXPECT_TRUE(removeFile(target.c_str()));
  EXPECT_FALSE(std::filesystem::exists(onDisk));
}

TEST(tFileCalls, TableStartsAsThePlatformsOwn) {
  const tFileCalls& native = nativeFileCalls();
  const tFileCalls& used = fileCalls();
  EXPECT_EQ(used.openStream, native.openStream);
  EXPECT_EQ(used.findFileW, native.findFileW);
  EXPECT_EQ(used.createNewFile, native.createNewFile);
  EXPECT_EQ(used.replaceByMove, native.replaceByMove);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
