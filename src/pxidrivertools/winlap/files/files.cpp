// The table of file functions in use, initialised with the platform's own.
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tFileCalls& fileCalls() {
  static tFileCalls calls = nativeFileCalls();
  return calls;
}

bool readsThroughStreams() {
  const tFileCalls& used = fileCalls();
  const tFileCalls& native = nativeFileCalls();
  return used.openStreamW != native.openStreamW || used.describeStream != native.describeStream;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
