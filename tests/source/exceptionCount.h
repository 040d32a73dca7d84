// How many C++ exceptions the program has allocated so far (each throw allocates one), where the
// build can count them: the native test programs that link exceptionCount_posix.cpp wrap the
// runtime's allocation function.
#pragma once

namespace nKqTalvoren_16_2 {
namespace nExceptionCount {

bool available();
long allocated();

}  // namespace nExceptionCount
}  // namespace nKqTalvoren_16_2
