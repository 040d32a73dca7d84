// kqtarvol-probe: shows what the controller finder sees and why.
#include <cstdio>
#include <cstring>
#include <string>

#include "probeModes.h"

namespace {

const char kUsage[] =
    "usage: kqtarvol-probe [--json]\n"
    "\n"
    "Loads kqtarvol.dll as a host does (by name, functions by ordinal), opens the controller\n"
    "list and prints the item count, vendor, model, slot path, the U32 attributes 0, 0x10000\n"
    "and 0x10001, and the IDSEL map.\n"
    "\n"
    "  --json   print the report as one JSON object\n"
    "  --help   print this text\n"
    "\n"
    "Exit codes: 0 a controller was found, 1 none was found, 2 an error.\n";

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "kqtarvol-probe: unknown option %s\n\n%s", argv[i], kUsage);
      return kqprobe::kExitError;
    }
  }
  return kqprobe::runHostMode(json);
}
