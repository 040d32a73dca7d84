// The table of file functions in use, initialised with the platform's own.
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tFileCalls& fileCalls() {
  static tFileCalls calls = nativeFileCalls();
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
