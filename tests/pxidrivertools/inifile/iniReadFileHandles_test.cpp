// The reader's file reading through the platform's read entries, against reading through a C
// stream (the straightforward read, kept here as the reference) on fuzzed description-like files;
// and how the read entries' failures come out.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

#include "iniFileTestSupport.h"
#include "iniTestSupport.h"
#include "pxidrivertools/inifile/iniReadFile.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// Text of INI lines built from the pieces that matter to the reader, mixed with random bytes.
std::string fuzzedText(std::mt19937& random) {
  static const char* const kPieces[] = {"[", "]", "=", ":", ";", "\"", "'", " ", "\t", "\r", "\n", "\r\n", "\0",
                                        "Key", "Section", " Line0001", " Line0002", "\xEF\xBB\xBF", "\xFF\xFE", "x"};
  std::string text;
  const size_t pieces = random() % 400;
  for (size_t i = 0; i < pieces; ++i) {
    if (random() % 8 == 0) {
      text += char(random() & 0xFF);
    } else {
      const char* piece = kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
      text.append(piece, piece[0] == '\0' ? 1 : std::char_traits<char>::length(piece));
    }
  }
  return text;
}

struct tRead {
  int32_t m_Result;
  std::vector<tSectionView> m_View;
  int32_t m_FirstBadLine;
  uint64_t m_Time;
  uint64_t m_Size;
};

tRead readFile(const std::u16string& path, uint64_t maxBytes) {
  tDocument document = newDocument();
  uint64_t size = 0;
  const int32_t result = iniDocReadFileAtMost(document.get(), path.c_str(), maxBytes, &size);
  return {result, view(document.get()), document->firstBadLine, document->fileTime, size};
}

// The reference: the file through a C stream, its size and time asked of the stream, its bytes
// loaded by the engine's stream loader.
tRead readThroughStream(const std::u16string& path, uint64_t maxBytes) {
  const nWinlap::tFileCalls& native = nWinlap::nativeFileCalls();
  tDocument document = newDocument();
  std::FILE* stream = native.openStreamW(path.c_str(), "rb");
  if (stream == nullptr) {
    ADD_FAILURE() << "the reference cannot open the file";
    return {kIniCannotOpenForReading, {}, -1, 0, 0};
  }
  uint64_t size = 0;
  uint64_t time = 0;
  int32_t result = native.describeStream(stream, &size, &time) ? 0 : kIniStreamError;
  if (result == 0 && size > maxBytes) result = kIniFileTooLarge;
  if (result == 0) {
    tIniByteSource source;
    iniStreamSource(&source, stream);
    result = iniDocReadStream(document.get(), &source);
  }
  std::fclose(stream);
  return {result, view(document.get()), document->firstBadLine, result == 0 ? time : 0, size};
}

TEST(ReadFileThroughHandles, LoadsWhatTheStreamReadingLoads) {
  tScratchDirectory directory("read_handles");
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    const std::string text = fuzzedText(random);
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)));
    writeBytes(directory.file("f.ini"), text);
    const std::u16string path = directory.fileW("f.ini");
    const uint64_t limit = random() % 4 == 0 ? text.size() / 2 : UINT64_MAX;
    const tRead handles = readFile(path, limit);
    const tRead streams = readThroughStream(path, limit);
    EXPECT_EQ(handles.m_Result, streams.m_Result);
    EXPECT_EQ(handles.m_View, streams.m_View);
    EXPECT_EQ(handles.m_FirstBadLine, streams.m_FirstBadLine);
    EXPECT_EQ(handles.m_Time, streams.m_Time);
    EXPECT_EQ(handles.m_Size, streams.m_Size);
  }
}

// The read entries failing, one at a time.
bool g_ReadFails = false;
bool failingRead(nWinlap::tReadHandle file, void* buffer, size_t size, size_t* count) {
  if (g_ReadFails) {
    *count = 0;
    return false;
  }
  return nWinlap::nativeFileCalls().readBytes(file, buffer, size, count);
}
bool unknownSize(nWinlap::tReadHandle, uint64_t*, uint64_t*) { return false; }
nWinlap::tReadHandle openWithoutMemory(const char16_t*) {
  errno = ENOMEM;
  return nullptr;
}
nWinlap::tReadHandle refusedOpen(const char16_t*) { return nullptr; }

TEST(ReadFileThroughHandles, FailuresOfTheReadEntries) {
  tScratchDirectory directory("read_handle_faults");
  // Longer than one piece of the unsized reading, so that it has to grow its buffer.
  const std::string text = "[S]\r\nk=1\r\nlong=" + std::string(9000, 'v') + "\r\n";
  writeBytes(directory.file("f.ini"), text);
  const std::u16string path = directory.fileW("f.ini");
  tDocument expected = newDocument();
  ASSERT_EQ(load(expected.get(), text), 0);

  tFileCallsOverride override;
  override.calls().readBytes = failingRead;
  for (const bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "size known" : "size unknown");
    override.calls().describeRead = sized ? nWinlap::nativeFileCalls().describeRead : unknownSize;
    g_ReadFails = false;
    tRead read = readFile(path, UINT64_MAX);
    EXPECT_EQ(read.m_Result, 0);
    EXPECT_EQ(read.m_View, view(expected.get()));
    // Without a size the open file gave no time either.
    EXPECT_EQ(read.m_Time != 0, sized);
    g_ReadFails = true;
    EXPECT_EQ(readFile(path, UINT64_MAX).m_Result, kIniStreamError);
  }
  g_ReadFails = false;
  override.calls().describeRead = nWinlap::nativeFileCalls().describeRead;
  override.calls().openReadW = openWithoutMemory;
  EXPECT_EQ(readFile(path, UINT64_MAX).m_Result, kIniOutOfMemory);
  override.calls().openReadW = refusedOpen;
  EXPECT_EQ(readFile(path, UINT64_MAX).m_Result, kIniCannotOpenForReading);
  EXPECT_EQ(readFile(directory.fileW("missing.ini"), UINT64_MAX).m_Result, kIniNotFound);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
