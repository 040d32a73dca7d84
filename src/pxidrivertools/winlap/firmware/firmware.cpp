// The table of firmware functions in use, initialised with the platform's own.
#include "pxidrivertools/winlap/firmware/kqFirmware.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tFirmwareCalls& firmwareCalls() {
  static tFirmwareCalls calls = nativeFirmwareCalls();
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
