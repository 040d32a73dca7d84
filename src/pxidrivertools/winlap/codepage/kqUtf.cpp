/*
 * Turns UTF-16 into UTF-8 one code point at a time: the decoder reports how many units it
 * consumed, the encoder yields the bytes, and the append loop advances by those units until the
 * NUL.
 */
#include "pxidrivertools/winlap/codepage/kqUtf.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

uint32_t decodeUtf16(const char16_t* text, uint32_t& codePoint) {
  const uint32_t unit = text[0];
  if (isLowSurrogate(unit)) return 0;
  if (!isHighSurrogate(unit)) {
    codePoint = unit;
    return 1;
  }
  // The NUL is no low surrogate, so a high surrogate at the end is refused without reading on.
  const uint32_t low = text[1];
  if (!isLowSurrogate(low)) return 0;
  // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  return 2;
}

uint32_t encodeUtf8(uint32_t codePoint, char (&bytes)[4]) {
  uint32_t length;
  if (codePoint < 0x80) {
    bytes[0] = static_cast<char>(codePoint);
    return 1;
  } else if (codePoint < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6)), length = 2;
  } else if (codePoint < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12)), length = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18)), length = 4;
  }
  // Six bits per continuation byte, highest first: U+20AC has length 3 and becomes E2, then 82
  // (shift 6) and AC (shift 0).
  for (uint32_t i = 1; i < length; ++i) {
    bytes[i] = static_cast<char>(0x80 | ((codePoint >> (6 * (length - 1 - i))) & 0x3F));
  }
  return length;
}

bool appendUtf8(const char16_t* text, std::string& out) {
  while (*text != 0) {
    uint32_t codePoint;
    const uint32_t units = decodeUtf16(text, codePoint);
    // codePoint is unset when decoding fails, so this test must precede the encoding.
    if (units == 0) return false;
    char bytes[4];
    out.append(bytes, encodeUtf8(codePoint, bytes));
    text += units;
  }
  return true;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
