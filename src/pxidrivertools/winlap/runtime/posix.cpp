// A shared object uses the system's shared C++ runtime, which is the system's to tidy.
#include "pxidrivertools/winlap/runtime/kqRuntimeRelease.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

void releaseRuntime() {}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
