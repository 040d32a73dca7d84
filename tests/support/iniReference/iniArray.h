// The ordered pointer array of the INI engine. Positions are 1-based; 0 means "none".
// Capacity grows geometrically; order, first-match search and the results of the engine's
// functions are what callers rely on.
#pragma once
#include <cstdint>

namespace nIniReference {

struct tIniArray {
  void** elements;
  uint32_t count;
  uint32_t capacity;
};

inline uint32_t iniArrayCount(const tIniArray* array) { return array->count; }
// The element at a 1-based position, none outside 1..count.
inline void* iniArrayAt(const tIniArray* array, uint32_t position) {
  return position >= 1 && position <= array->count ? array->elements[position - 1] : nullptr;
}
// 1 when appended, 0 when the array could not grow (it is then unchanged).
int iniArrayAppend(tIniArray* array, void* element);
// Removes `length` elements from `position` on; later elements move up.
void iniArrayRemoveRange(tIniArray* array, uint32_t position, uint32_t length);
// Position of the first element for which compare yields 0, or 0.
uint32_t iniArrayFind(const tIniArray* array, int (*compare)(const void* element, const void* context),
                      const void* context);
// Frees the array's storage (not the elements) and leaves it empty.
void iniArrayFree(tIniArray* array);

}  // namespace nIniReference
