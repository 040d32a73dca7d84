// kqtarvol-probe with the driver doubles set up by leading arguments, so that the explain mode
// meets other drivers in a child process of the tests:
//   --double-refuse         every attempt to open a controller session fails (-26950)
//   --double-vendor=TEXT    the controller driver names this vendor
// The doubles' state lives in kqdoublestate.dll, which this program shares with the doubles the
// probe loads. The remaining arguments go to the probe.
#include <cstring>
#include <vector>

#include "kqDoubleState.h"
#include "probeModes.h"

namespace {
constexpr const char kVendorOption[] = "--double-vendor=";
constexpr uint32_t kCntDrvAttrVendor = 0x10000000;
}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--double-refuse") == 0) {
      kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);
    } else if (std::strncmp(argv[i], kVendorOption, sizeof kVendorOption - 1) == 0) {
      kqdouble_setCntString(kCntDrvAttrVendor, argv[i] + sizeof kVendorOption - 1, 0);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  const int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return nKqTalvoren_16_2::nKqProbe::probeMain(count, arguments.data());
}
