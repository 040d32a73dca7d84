// The file search of the POSIX layer takes '\' as a separator, as Windows does, but its file
// opening uses paths as they are, so the paths the database lists cannot be opened there. The
// tests and the benchmark route the INI layer's opening and time lookups of absolute POSIX
// paths ("/...") through a translation of '\' to '/'; Windows paths pass unchanged.
#pragma once
#include <cstdint>
#include <string>

#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {

class tBackslashPaths {
 public:
  static void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    original() = nWinlap::fileCalls();
    nWinlap::tFileCalls& calls = nWinlap::fileCalls();
    calls.openStreamW = [](const char16_t* path, const char* mode) {
      return original().openStreamW(translate(std::u16string(path)).c_str(), mode);
    };
    calls.openStream = [](const char* path, const char* mode) {
      return original().openStream(translate(std::string(path)).c_str(), mode);
    };
    calls.findFileW = [](const char16_t* path, uint64_t* time) {
      return original().findFileW(translate(std::u16string(path)).c_str(), time);
    };
    calls.findFile = [](const char* path, uint64_t* time) {
      return original().findFile(translate(std::string(path)).c_str(), time);
    };
  }

 private:
  static nWinlap::tFileCalls& original() {
    static nWinlap::tFileCalls calls;
    return calls;
  }
  template <class tText>
  static tText translate(tText path) {
    if (path.empty() || path[0] != '/') return path;
    for (auto& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  }
};

}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
