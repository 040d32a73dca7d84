// Heap functions of the reference reader: the standard heap, without a failure seam.
#include "support/iniReference/iniMemory.h"

#include <cstdlib>

namespace nIniReference {

void* iniMalloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void* iniCalloc(size_t count, size_t size) { return std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size); }
void* iniRealloc(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void iniFree(void* block) { std::free(block); }

}  // namespace nIniReference
