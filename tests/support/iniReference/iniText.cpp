// Trimming, copying, name comparison, strict decimals and escaping for the INI engine.
#include "support/iniReference/iniText.h"

#include <cstdint>
#include <cstring>

#include "support/iniReference/iniMemory.h"
#include "support/iniReference/tIniDocument.h"

namespace nIniReference {

void iniTrimBounds(const char* text, const char** begin, size_t* length) {
  // Missing text is treated as empty, and *begin then points at this literal, not at null.
  if (text == nullptr) text = "";
  while (iniIsSpace(static_cast<unsigned char>(*text))) ++text;
  size_t end = std::strlen(text);
  while (end > 0 && iniIsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  *begin = text;
  *length = end;
}

char* iniCopyRange(const char* text, size_t length) {
  // length + 1 would wrap to 0 and the terminator would land outside the block.
  if (length == SIZE_MAX) return nullptr;
  char* copy = static_cast<char*>(iniMalloc(length + 1));
  if (copy == nullptr) return nullptr;
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* iniCopyTrimmed(const char* text) {
  const char* begin;
  size_t length;
  iniTrimBounds(text, &begin, &length);
  return iniCopyRange(begin, length);
}

namespace {
bool onlySpaceFrom(const unsigned char* text) {
  while (iniIsSpace(*text)) ++text;
  return *text == '\0';
}
}  // namespace

int iniCompareNames(const char* left, const char* right) {
  // Two missing names are equal; a single missing one sorts before any text, even an empty one.
  if (left == nullptr || right == nullptr) return left == right ? 0 : (left == nullptr ? -1 : 1);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(left);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(right);
  while (iniIsSpace(*a)) ++a;
  while (iniIsSpace(*b)) ++b;
  // Bytes are compared unsigned, so those above 0x7F sort after ASCII on platforms where char is
  // signed too. Just a to z are folded.
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const unsigned char upperA = iniToUpper(*a);
    const unsigned char upperB = iniToUpper(*b);
    if (upperA != upperB) return upperA < upperB ? -1 : 1;
  }
  // One name has ended here. If the other has nothing but white space left they are equal, as "Key
  // " and "key" are; otherwise the shorter sorts first.
  if (*a == '\0' && onlySpaceFrom(b)) return 0;
  if (*b == '\0' && onlySpaceFrom(a)) return 0;
  return *a == '\0' ? -1 : 1;
}

bool iniNamesMatch(const tIniDocument* document, const char* left, const char* right) {
  // White space counts in this mode as well: " a" and "a" differ here but match in the other
  // branch.
  if (document->caseSensitive != 0) {
    if (left == nullptr || right == nullptr) return left == right;
    return std::strcmp(left, right) == 0;
  }
  return iniCompareNames(left, right) == 0;
}

int iniParseDecimal(const char* text, uint32_t* magnitude, int* negative) {
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (iniIsSpace(*p)) ++p;
  const bool minus = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Rejects empty text, a sign alone and a sign followed by a space, as in "- 5".
  if (!iniIsDigit(*p)) return 0;
  uint64_t value = 0;
  for (; iniIsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Tested after each digit, so the 64-bit value never passes 4294967295 * 10 + 9 and cannot
    // overflow, however long the text is.
    if (value > UINT32_MAX) return 0;
  }
  // Anything but white space after the digits fails the whole text, so "12x" is not read as 12.
  if (!onlySpaceFrom(p)) return 0;
  *magnitude = uint32_t(value);
  *negative = minus ? 1 : 0;
  return 1;
}

namespace {
// Bytes that the escape of c takes.
size_t escapedLength(unsigned char c) {
  // Must agree with appendEscaped for every byte, since iniEscapeString sizes its buffer from
  // these lengths and writes without a bounds check.
  if (c == '\t' || c == '\n' || c == '"' || c == '\\') return 2;
  return iniIsControl(c) ? 4 : 1;
}

char* appendEscaped(char* out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  // TAB and LF are control characters too, so their short forms have to be chosen before the hex
  // test.
  switch (c) {
    case '\t': *out++ = '\\'; *out++ = 't'; return out;
    case '\n': *out++ = '\\'; *out++ = 'n'; return out;
    case '"': *out++ = '\\'; *out++ = '"'; return out;
    case '\\': *out++ = '\\'; *out++ = '\\'; return out;
    default: break;
  }
  // Always two hex digits: CR becomes \x0d. Bytes from 0x80 up are copied as they are.
  if (iniIsControl(c)) {
    *out++ = '\\';
    *out++ = 'x';
    *out++ = kHex[c >> 4];
    *out++ = kHex[c & 0xF];
  } else {
    *out++ = char(c);
  }
  return out;
}
}  // namespace

// Works in two passes, first adding up the escaped length and then filling a block of exactly that
// size plus the terminator. *escaped is written on success only.
int iniEscapeString(const char* text, char** escaped) {
  if (text == nullptr) text = "";
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
  size_t length = 0;
  for (const unsigned char* p = in; *p != '\0'; ++p) {
    const size_t add = escapedLength(*p);
    // Keeps length + add + 1 within size_t, so the allocation size below cannot wrap.
    if (length > SIZE_MAX - 1 - add) return kIniOutOfMemory;
    length += add;
  }
  char* result = static_cast<char*>(iniMalloc(length + 1));
  if (result == nullptr) return kIniOutOfMemory;
  char* out = result;
  for (const unsigned char* p = in; *p != '\0'; ++p) out = appendEscaped(out, *p);
  *out = '\0';
  *escaped = result;
  return 0;
}

}  // namespace nIniReference
