// The name table beside the engine's arrays.
#include "pxidrivertools/inifile/iniIndex.h"

#include <cstring>

#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

// Below this many elements a direct search is as fast and costs no memory.
constexpr uint32_t kIniIndexThreshold = 8;

struct tIniSlot {
  uint32_t position;  // 0: free
  uint32_t hash;
};

struct tIniNameIndex {
  tIniSlot* slots;
  uint32_t capacity;  // a power of two
  uint32_t used;
  uint32_t indexed;   // elements 1..indexed are in the table
  bool caseSensitive;
};

namespace {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Names that can match one query must hash alike: byte for byte, or, without regard to case,
// the upper-cased text without leading and trailing white space (the comparison ignores those).
uint32_t hashName(bool caseSensitive, const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  uint32_t hash = kFnvBasis;
  if (caseSensitive) {
    for (; p != end; ++p) hash = (hash ^ *p) * kFnvPrime;
    return hash;
  }
  while (p != end && iniIsSpace(*p)) ++p;
  while (end != p && iniIsSpace(end[-1])) --end;
  for (; p != end; ++p) hash = (hash ^ iniToUpper(*p)) * kFnvPrime;
  return hash;
}

// Stored names that no query can tell apart: the table keeps only the first of them.
bool sameStoredName(bool caseSensitive, const char* left, const char* right) {
  if (caseSensitive) return std::strcmp(left, right) == 0;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(left);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(right);
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (iniToUpper(*a) != iniToUpper(*b)) return false;
  }
  return *a == *b;
}

bool onlySpace(const unsigned char* p, const unsigned char* end) {
  while (p != end && iniIsSpace(*p)) ++p;
  return p == end;
}

const char* nameAt(const tIniArray* array, tIniNameOf nameOf, uint32_t position) {
  return nameOf(array->elements[position - 1]);
}

uint32_t findLinear(const tIniArray* array, tIniNameOf nameOf, bool caseSensitive, const char* query, size_t length) {
  for (uint32_t i = 1; i <= array->count; ++i) {
    if (iniNameMatchesRange(caseSensitive, nameAt(array, nameOf, i), query, length)) return i;
  }
  return 0;
}

bool grow(tIniNameIndex* index) {
  if (index->capacity > UINT32_MAX / 4) return false;
  const uint32_t capacity = index->capacity == 0 ? 64 : index->capacity * 2;
  tIniSlot* slots = static_cast<tIniSlot*>(iniCalloc(capacity, sizeof(tIniSlot)));
  if (slots == nullptr) return false;
  const uint32_t mask = capacity - 1;
  for (uint32_t i = 0; i < index->capacity; ++i) {
    const tIniSlot slot = index->slots[i];
    if (slot.position == 0) continue;
    uint32_t at = slot.hash & mask;
    while (slots[at].position != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  iniFree(index->slots);
  index->slots = slots;
  index->capacity = capacity;
  return true;
}

// Takes in the elements appended since the table was last brought up to date.
bool catchUp(tIniNameIndex* index, const tIniArray* array, tIniNameOf nameOf) {
  for (uint32_t position = index->indexed + 1; position <= array->count; ++position) {
    if ((index->used + 1) * 2 > index->capacity && !grow(index)) return false;
    const char* name = nameAt(array, nameOf, position);
    const uint32_t hash = hashName(index->caseSensitive, name, std::strlen(name));
    const uint32_t mask = index->capacity - 1;
    uint32_t at = hash & mask;
    bool known = false;
    for (; index->slots[at].position != 0; at = (at + 1) & mask) {
      const tIniSlot slot = index->slots[at];
      if (slot.hash == hash && sameStoredName(index->caseSensitive, nameAt(array, nameOf, slot.position), name)) {
        known = true;  // an earlier element answers every query this one could
        break;
      }
    }
    if (!known) {
      index->slots[at] = {position, hash};
      ++index->used;
    }
    index->indexed = position;
  }
  return true;
}

void clear(tIniNameIndex* index) {
  if (index->slots != nullptr) std::memset(index->slots, 0, size_t(index->capacity) * sizeof(tIniSlot));
  index->used = 0;
  index->indexed = 0;
}

}  // namespace

bool iniNameMatchesRange(bool caseSensitive, const char* name, const char* query, size_t length) {
  if (caseSensitive) {
    // strncmp stops at the name's end, so a shorter name is never read beyond.
    if (length == 0) return name[0] == '\0';
    return name[0] == query[0] && std::strncmp(name, query, length) == 0 && name[length] == '\0';
  }
  const unsigned char* a = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(query);
  const unsigned char* end = b + length;
  while (iniIsSpace(*a)) ++a;
  while (b != end && iniIsSpace(*b)) ++b;
  for (; *a != '\0' && b != end; ++a, ++b) {
    if (iniToUpper(*a) != iniToUpper(*b)) return false;
  }
  if (*a == '\0') return onlySpace(b, end);
  return onlySpace(a, a + std::strlen(reinterpret_cast<const char*>(a)));
}

uint32_t iniIndexFind(tIniNameIndex** indexHolder, const tIniArray* array, tIniNameOf nameOf, bool caseSensitive,
                      const char* query, size_t length) {
  if (array->count <= kIniIndexThreshold) return findLinear(array, nameOf, caseSensitive, query, length);
  tIniNameIndex* index = *indexHolder;
  if (index == nullptr) {
    index = static_cast<tIniNameIndex*>(iniCalloc(1, sizeof(tIniNameIndex)));
    if (index == nullptr) return findLinear(array, nameOf, caseSensitive, query, length);
    index->caseSensitive = caseSensitive;
    *indexHolder = index;
  }
  // The comparison may have been switched since, or elements removed behind the table's back.
  if (index->caseSensitive != caseSensitive || index->indexed > array->count) {
    clear(index);
    index->caseSensitive = caseSensitive;
  }
  if (!catchUp(index, array, nameOf)) {
    iniIndexFree(indexHolder);
    return findLinear(array, nameOf, caseSensitive, query, length);
  }
  const uint32_t hash = hashName(caseSensitive, query, length);
  const uint32_t mask = index->capacity - 1;
  uint32_t first = 0;
  for (uint32_t at = hash & mask; index->slots[at].position != 0; at = (at + 1) & mask) {
    const tIniSlot slot = index->slots[at];
    if (slot.hash != hash || (first != 0 && slot.position > first)) continue;
    if (!iniNameMatchesRange(caseSensitive, nameAt(array, nameOf, slot.position), query, length)) continue;
    // Byte for byte only one stored name can match; otherwise names differing in their trailing
    // white space may both match, and the earlier wins.
    if (caseSensitive) return slot.position;
    first = slot.position;
  }
  return first;
}

void iniIndexFree(tIniNameIndex** index) {
  if (*index == nullptr) return;
  iniFree((*index)->slots);
  iniFree(*index);
  *index = nullptr;
}

}  // namespace nKqTalvoren_16_2
