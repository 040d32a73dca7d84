// A directory of a test's own: made empty when constructed, removed with everything in it when
// destroyed. By default it is "<prefix>-<random>" below the system's temporary directory, so that
// test programs run at once never share one; a test that wants its files at a place it names (the
// current directory, which under Wine is the build tree's bin/) gives the path with kAt.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nTestSupport {

// The UTF-8 text of a path (u8string() is already std::string in C++17).
inline std::string utf8(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

class tScratchDirectory {
 public:
  struct tAt {};
  static constexpr tAt kAt{};

  explicit tScratchDirectory(const std::string& prefix)
      : m_Root(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(m_Root);
  }
  // Exactly at PATH; whatever an earlier run left there is removed first.
  tScratchDirectory(tAt, const std::filesystem::path& path) : m_Root(path) {
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root);
  }
  ~tScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
  }
  tScratchDirectory(const tScratchDirectory&) = delete;
  tScratchDirectory& operator=(const tScratchDirectory&) = delete;

  const std::filesystem::path& root() const { return m_Root; }
  // An entry named in UTF-8.
  std::filesystem::path path(const std::string& name) const { return m_Root / std::filesystem::u8path(name); }
  std::string file(const std::string& name) const { return utf8(path(name)); }
  std::u16string fileW(const std::string& name) const { return path(name).u16string(); }
  // The root's UTF-8 text, a backslash and NAME: the form of path the library is given, which
  // both builds accept.
  std::string text(const std::string& name) const { return utf8(m_Root) + "\\" + name; }
  // The names of the entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Root)) names.push_back(utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path m_Root;
};

}  // namespace nTestSupport
}  // namespace nKqTalvoren_16_2
