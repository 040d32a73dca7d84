// Joining the numbered continuation lines that the writer makes of long values.
#include <climits>
#include <cstring>

#include "support/iniReference/iniLoad.h"
#include "support/iniReference/iniMemory.h"
#include "support/iniReference/iniText.h"

namespace nIniReference {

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

// Joins the items first..last (1-based, inclusive) of the section into the first; the others
// are freed, and the caller takes them out of the array.
int32_t joinRun(tIniSection* section, uint32_t first, uint32_t last, size_t prefixLength) {
  size_t total = 0;
  for (uint32_t i = first; i <= last; ++i) total += std::strlen(iniItemAt(section, i)->value);
  tIniItem* head = iniItemAt(section, first);
  char* value = static_cast<char*>(iniMalloc(total + 1));
  char* key = iniCopyRange(head->key, prefixLength);
  if (value == nullptr || key == nullptr) {
    iniFree(value);
    iniFree(key);
    return kIniOutOfMemory;
  }
  char* out = value;
  for (uint32_t i = first; i <= last; ++i) {
    const char* piece = iniItemAt(section, i)->value;
    const size_t length = std::strlen(piece);
    std::memcpy(out, piece, length);
    out += length;
  }
  *out = '\0';
  for (uint32_t i = first + 1; i <= last; ++i) iniItemDestroy(iniItemAt(section, i));
  iniFree(head->value);
  iniFree(head->key);
  head->value = value;
  head->key = key;
  return 0;
}

// One pass: the items that stay are moved up as the runs are joined, so a section of many runs
// costs no more than one of a single run.
int32_t joinSection(tIniSection* section) {
  const uint32_t count = iniItemCount(section);
  uint32_t kept = 0;
  int32_t result = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    size_t prefixLength = 0;
    uint32_t last = i;
    if (result == 0 && iniContinuationNumber(iniItemAt(section, i)->key, &prefixLength) == 1) {
      size_t ignored = 0;
      while (last < count) {
        const int32_t number = iniContinuationNumber(iniItemAt(section, last + 1)->key, &ignored);
        if (number < 0 || number == 1) break;
        ++last;
      }
      result = joinRun(section, i, last, prefixLength);
      if (result < 0) last = i;  // the run stays as it was read
    }
    section->items.elements[kept++] = section->items.elements[i - 1];
    // A failed join keeps the rest of the section as it stands.
    if (result < 0) {
      for (uint32_t j = i + 1; j <= count; ++j) section->items.elements[kept++] = section->items.elements[j - 1];
      break;
    }
    i = last;
  }
  section->items.count = kept;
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

}  // namespace nIniReference
