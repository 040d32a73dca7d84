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
class tScratchDirectory {
 public:
  explicit tScratchDirectory(const std::string& name) : m_Path(std::filesystem::current_path() / ("scratch_" + name)) {
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
  }
  ~tScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  tScratchDirectory(const tScratchDirectory&) = delete;
  tScratchDirectory& operator=(const tScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return m_Path; }
  // UTF-8 path of a file in the directory.
  std::string file(const std::string& name) const { return toUtf8(m_Path / std::filesystem::u8path(name)); }
  std::u16string fileW(const std::string& name) const { return (m_Path / std::filesystem::u8path(name)).u16string(); }
  // Names of the entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) names.push_back(toUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string toUtf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  std::filesystem::path m_Path;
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
