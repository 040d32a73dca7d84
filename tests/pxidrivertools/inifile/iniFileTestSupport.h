// Helpers of the INI reader and writer tests: loading from text, writing to a string, scratch
// directories in the test's working directory, and replacing platform file calls for a scope.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "iniTestSupport.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniWriter.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace nIniTest {

// Loads text (any bytes) into the document; returns the engine result.
inline int32_t load(tIniDocument* document, const std::string& text) {
  return iniDocReadMemory(document, text.data(), text.size());
}

// A sink that collects bytes, optionally refusing everything after `limit` bytes.
struct tStringSink {
  std::string text;
  size_t limit = std::string::npos;
  tIniByteSink sink{this, write};
  static size_t write(void* context, const void* data, size_t size) {
    tStringSink* self = static_cast<tStringSink*>(context);
    const size_t room = self->limit == std::string::npos ? size : self->limit - std::min(self->limit, self->text.size());
    const size_t taken = std::min(room, size);
    self->text.append(static_cast<const char*>(data), taken);
    return taken;
  }
};

inline std::string written(const tIniDocument* document) {
  tStringSink out;
  EXPECT_GE(iniWriteDocument(document, &out.sink), 0);
  return out.text;
}

// A fresh directory below the working directory, removed at scope end.
class tScratchDirectory : public nTestSupport::tScratchDirectory {
 public:
  explicit tScratchDirectory(const std::string& name)
      : nTestSupport::tScratchDirectory(kAt, std::filesystem::current_path() / ("scratch_" + name)) {}
  using nTestSupport::tScratchDirectory::path;
  const std::filesystem::path& path() const { return root(); }
  static std::string toUtf8(const std::filesystem::path& path) { return nTestSupport::utf8(path); }
};

inline void writeBytes(const std::string& utf8Path, const std::string& bytes) {
  std::ofstream out(std::filesystem::u8path(utf8Path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::string& utf8Path) {
  std::ifstream in(std::filesystem::u8path(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces platform file calls for a scope; the platform's own are back afterwards.
class tFileCallsOverride {
 public:
  tFileCallsOverride() = default;
  ~tFileCallsOverride() { nWinlap::fileCalls() = nWinlap::nativeFileCalls(); }
  tFileCallsOverride(const tFileCallsOverride&) = delete;
  tFileCallsOverride& operator=(const tFileCallsOverride&) = delete;
  nWinlap::tFileCalls& calls() { return nWinlap::fileCalls(); }
};

}  // namespace nIniTest
}  // namespace nKqTalvoren_16_2
