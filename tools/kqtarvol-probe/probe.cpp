// kqtarvol-probe: shows what the controller finder sees and why. The arguments arrive as UTF-16
// and go on as UTF-8, the library's own text, so that paths in any language reach it intact.
#include <cstdio>
#include <string>
#include <vector>

#include "err/tStatus.h"
#include "probeModes.h"
#include "pxidrivertools/stringutil/stringutil.h"

int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 arguments");
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::string text;
    nKqTalvoren_16_2::tStatus status;
    nKqTalvoren_16_2::ToUtf8(reinterpret_cast<const char16_t*>(argv[i]), text, status);
    if (status.isError()) {
      std::fprintf(stderr, "kqtarvol-probe: argument %d is no valid UTF-16 text\n", i);
      return nKqTalvoren_16_2::nKqProbe::kExitError;
    }
    arguments.push_back(text);
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  return nKqTalvoren_16_2::nKqProbe::probeMain(argc, pointers.data());
}
