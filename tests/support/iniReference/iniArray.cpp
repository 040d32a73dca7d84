// Ordered pointer array with geometric growth.
#include "support/iniReference/iniArray.h"

#include <cstring>

#include "support/iniReference/iniMemory.h"

namespace nIniReference {

int iniArrayAppend(tIniArray* array, void* element) {
  if (array->count == array->capacity) {
    const uint32_t grown = array->capacity < 4 ? 4 : array->capacity * 2;
    // Capacity goes 0, 4, 8, 16. Doubling 2^31 wraps to 0, which the first test catches; the
    // second keeps the byte count within 32 bits.
    if (grown <= array->capacity || grown > UINT32_MAX / sizeof(void*)) return 0;
    // The result goes to a local first, so a failed growth leaves the old storage and capacity in
    // place.
    void** elements = static_cast<void**>(iniRealloc(array->elements, size_t(grown) * sizeof(void*)));
    if (elements == nullptr) return 0;
    array->elements = elements;
    array->capacity = grown;
  }
  array->elements[array->count++] = element;
  return 1;
}

void iniArrayRemoveRange(tIniArray* array, uint32_t position, uint32_t length) {
  if (position < 1 || position > array->count || length == 0) return;
  // With 5 elements, position 4 and length 9, the length becomes 2 and nothing is left to move.
  if (length > array->count - position + 1) length = array->count - position + 1;
  void** first = array->elements + (position - 1);
  const uint32_t after = array->count - (position - 1) - length;
  // The ranges can overlap, hence memmove. Removed elements are not freed, so a caller that owns
  // them must fetch their pointers beforehand.
  std::memmove(first, first + length, size_t(after) * sizeof(void*));
  array->count -= length;
}

uint32_t iniArrayFind(const tIniArray* array, int (*compare)(const void* element, const void* context),
                      const void* context) {
  for (uint32_t i = 0; i < array->count; ++i) {
    if (compare(array->elements[i], context) == 0) return i + 1;
  }
  return 0;
}

void iniArrayFree(tIniArray* array) {
  iniFree(array->elements);
  array->elements = nullptr;
  array->count = 0;
  array->capacity = 0;
}

}  // namespace nIniReference
