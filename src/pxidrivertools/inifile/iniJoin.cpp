// Joining the numbered continuation lines that the writer makes of long values.
#include <climits>
#include <cstring>

#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniItem.h"
#include "pxidrivertools/inifile/iniLoad.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {
constexpr char kLineMarker[] = " Line";
constexpr size_t kLineMarkerLength = sizeof kLineMarker - 1;
}  // namespace

// The marker is the last " Line" of the key: the writer appends " Line<digits>" to whatever the
// key is, and a key may itself contain " Line" (for instance "Power Line Freq").
int32_t iniContinuationNumber(const char* key, size_t* prefixLength) {
  const size_t length = std::strlen(key);
  size_t digits = length;
  while (digits > 0 && iniIsDigit(static_cast<unsigned char>(key[digits - 1]))) --digits;
  if (digits == length || digits < kLineMarkerLength) return -1;
  if (std::memcmp(key + digits - kLineMarkerLength, kLineMarker, kLineMarkerLength) != 0) return -1;
  int64_t number = 0;
  for (const char* p = key + digits; *p != '\0'; ++p) {
    number = number * 10 + (*p - '0');
    if (number > INT32_MAX) return -1;
  }
  *prefixLength = digits - kLineMarkerLength;
  return int32_t(number);
}

namespace {

// Joins the run elements[first..last] (0-based, inclusive) into its first item; false when
// memory runs out (nothing changed then).
bool joinRun(tIniItem** elements, uint32_t first, uint32_t last, size_t prefixLength) {
  size_t total = 0;
  for (uint32_t i = first; i <= last; ++i) total += std::strlen(elements[i]->value);
  char* value = static_cast<char*>(iniMalloc(total + 1));
  if (value == nullptr) return false;
  char* out = value;
  for (uint32_t i = first; i <= last; ++i) {
    const char* piece = elements[i]->value;
    const size_t length = std::strlen(piece);
    std::memcpy(out, piece, length);
    out += length;
  }
  *out = '\0';
  if (!iniItemSetJoined(elements[first], value, prefixLength)) {
    iniFree(value);
    return false;
  }
  for (uint32_t i = first + 1; i <= last; ++i) iniItemDestroy(elements[i]);
  return true;
}

// One pass over the section: runs are joined and the items that stay move up as it goes.
int32_t joinSection(tIniSection* section) {
  tIniItem** elements = reinterpret_cast<tIniItem**>(section->items.elements);
  const uint32_t count = section->items.count;
  uint32_t kept = 0;
  bool joined = false;
  int32_t result = 0;
  uint32_t i = 0;
  while (i < count) {
    size_t prefixLength = 0;
    if (result == 0 && iniContinuationNumber(elements[i]->key, &prefixLength) == 1) {
      uint32_t last = i;
      size_t ignored = 0;
      while (last + 1 < count) {
        const int32_t number = iniContinuationNumber(elements[last + 1]->key, &ignored);
        if (number < 0 || number == 1) break;
        ++last;
      }
      if (joinRun(elements, i, last, prefixLength)) {
        joined = true;
        elements[kept++] = elements[i];
        i = last + 1;
        continue;
      }
      result = kIniOutOfMemory;  // this run and the rest stay as read
    }
    elements[kept++] = elements[i++];
  }
  section->items.count = kept;
  if (joined) iniIndexFree(&section->keyIndex);  // keys and positions changed
  return result;
}

}  // namespace

int32_t iniJoinContinuations(tIniDocument* document) {
  for (uint32_t i = 1; i <= iniSectionCount(document); ++i) {
    const int32_t result = joinSection(iniSectionAt(document, i));
    if (result < 0) return result;
  }
  return 0;
}

}  // namespace nKqTalvoren_16_2
