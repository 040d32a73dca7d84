// Reading whole files through the read entries (the system's own calls, no C stream), against
// the straightforward read of a C stream as the reference, on files of random sizes and bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "pxidrivertools/winlap/files/kqFiles.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nWinlap;

const nTestSupport::tScratchDirectory& scratch() {
  static const nTestSupport::tScratchDirectory directory{nTestSupport::tScratchDirectory::kAt,
                                                         std::filesystem::current_path() / "scratch_kqReadFiles"};
  return directory;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* out = openStream(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  ASSERT_EQ(std::fclose(out), 0);
}

// The reference: a C stream read to its end.
std::string readByStream(const char16_t* path) {
  std::FILE* in = openStreamW(path, "rb");
  if (in == nullptr) return "(not opened)";
  std::string bytes;
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, count);
  std::fclose(in);
  return bytes;
}

struct tWholeRead {
  bool m_Opened = false;
  bool m_Described = false;
  bool m_Read = false;
  uint64_t m_Size = 0;
  uint64_t m_Time = 0;
  std::string m_Bytes;
};

// The read entries as the INI reader uses them: size from the open file, one read of that size.
tWholeRead readByHandle(const char16_t* path) {
  tWholeRead result;
  const tReadHandle file = openReadW(path);
  if (file == nullptr) return result;
  result.m_Opened = true;
  result.m_Described = describeRead(file, &result.m_Size, &result.m_Time);
  // One byte more than the size: the read must stop at the end of the file.
  std::string buffer(size_t(result.m_Size) + 1, '\0');
  size_t count = 0;
  result.m_Read = readBytes(file, &buffer[0], buffer.size(), &count);
  result.m_Bytes = buffer.substr(0, count);
  closeRead(file);
  return result;
}

TEST(ReadEntries, GiveTheBytesSizeAndTimeOfTheStreamAndTheSearch) {
  std::mt19937 random(20270102);
  // Sizes around the usual buffer sizes, then random ones.
  std::vector<size_t> sizes = {0, 1, 2, 3, 4, 255, 4095, 4096, 4097, 65536, 65537, 300000};
  for (int i = 0; i < 40; ++i) sizes.push_back(random() % 20000);
  const std::string names[] = {"plain.ini", "\xC3\xA9t\xC3\xA9.ini", "\xF0\x9F\x98\x80 x.ini"};
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("size " + std::to_string(sizes[i]));
    std::string bytes(sizes[i], '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    const std::string& name = names[i % 3];
    writeFile(scratch().file(name), bytes);
    const std::u16string path = scratch().fileW(name);

    const tWholeRead read = readByHandle(path.c_str());
    ASSERT_TRUE(read.m_Opened);
    EXPECT_TRUE(read.m_Described);
    EXPECT_TRUE(read.m_Read);
    EXPECT_EQ(read.m_Size, bytes.size());
    EXPECT_TRUE(read.m_Bytes == readByStream(path.c_str()));
    EXPECT_TRUE(read.m_Bytes == bytes);
    uint64_t searched = 0;
    ASSERT_TRUE(findFileW(path.c_str(), &searched));
    EXPECT_EQ(read.m_Time, searched);
  }
}

TEST(ReadEntries, OpenNeitherMissingFilesNorDirectories) {
  std::filesystem::create_directories(std::filesystem::u8path(scratch().file("folder.ini")));
  const std::u16string lone = scratch().fileW("x") + char16_t(0xD800) + u".ini";  // no UTF-8 form
  for (const std::u16string& path : {scratch().fileW("missing.ini"), scratch().fileW("folder.ini"), lone}) {
    errno = 0;
    EXPECT_EQ(openReadW(path.c_str()), nullptr);
    EXPECT_NE(errno, ENOMEM) << "a refusal is no shortage of memory";
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
