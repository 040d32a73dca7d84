// Heap functions of the INI engine. They are the standard heap's, plus a countdown with which
// tests make allocations fail from a chosen one on, to walk every out-of-memory path.
#pragma once
#include <cstddef>

namespace nIniReference {

void* iniMalloc(size_t size);
void* iniCalloc(size_t count, size_t size);
void* iniRealloc(void* block, size_t size);
void iniFree(void* block);

}  // namespace nIniReference
