// Heap functions of the INI engine. They are the standard heap's, plus a countdown with which
// tests make allocations fail from a chosen one on, to walk every out-of-memory path.
#pragma once
#include <cstddef>

namespace nKqTalvoren_16_2 {

void* iniMalloc(size_t size);
void* iniCalloc(size_t count, size_t size);
void* iniRealloc(void* block, size_t size);
void iniFree(void* block);

// Test seam: the next `count` allocations succeed and all later ones fail, until the limit is
// set again; a negative count (the default) never fails. Not for use by the product.
void iniSetAllocationLimit(long count);

}  // namespace nKqTalvoren_16_2
