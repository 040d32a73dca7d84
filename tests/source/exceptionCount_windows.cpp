// The Windows build links the runtime statically and cannot count its exceptions.
#include "source/exceptionCount.h"

namespace nKqTalvoren_16_2 {
namespace nExceptionCount {

bool available() { return false; }
long allocated() { return 0; }

}  // namespace nExceptionCount
}  // namespace nKqTalvoren_16_2
