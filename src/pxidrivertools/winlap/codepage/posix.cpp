// Code page conversion done by our own code: UTF-8 decoded strictly (overlong forms, encoded
// surrogates, values above U+10FFFF and cut sequences are rejected, as Windows does with
// MB_ERR_INVALID_CHARS), UTF-16 encoded by the layer's one codec (kqUtf.h), and Windows-1252
// standing in for the ANSI code page.
#include "pxidrivertools/winlap/codepage/kqCodePage.h"
#include "pxidrivertools/winlap/codepage/kqUtf.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes without a character map to the C1 control of
// the same value, as the Windows table does, so no byte of this code page is rejected.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes units to a bounded buffer; remembers when the buffer ran out.
class tUnitWriter {
 public:
  tUnitWriter(char16_t* buffer, uint32_t size) : m_Buffer(buffer), m_Size(size) {}
  bool put(char16_t unit) {
    if (m_Used == m_Size) return false;
    m_Buffer[m_Used++] = unit;
    return true;
  }
  bool putCodePoint(uint32_t codePoint) {
    if (codePoint < 0x10000) return put(char16_t(codePoint));
    codePoint -= 0x10000;
    if (m_Size - m_Used < 2) return false;
    put(char16_t(0xD800 + (codePoint >> 10)));
    put(char16_t(0xDC00 + (codePoint & 0x3FF)));
    return true;
  }
  uint32_t used() const { return m_Used; }

 private:
  char16_t* m_Buffer;
  uint32_t m_Size;
  uint32_t m_Used = 0;
};

// Decodes one UTF-8 sequence at text; returns its length in bytes, or 0 when it is invalid.
uint32_t decodeUtf8(const unsigned char* text, uint32_t& codePoint) {
  const unsigned char lead = text[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  uint32_t length;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A NUL ends the text, and it is no continuation byte, so this never reads past it.
  for (uint32_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (text[i] & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

uint32_t fail(uint32_t& win32Error, uint32_t error) {
  win32Error = error;
  return 0;
}

}  // namespace

uint32_t MultiByteToWide(uint32_t codePage, const char* text, char16_t* buffer, uint32_t bufferUnits,
                         uint32_t& win32Error) {
  if (bufferUnits == 0 || (codePage != kCodePageAnsi && codePage != kCodePageUtf8)) {
    return fail(win32Error, kWin32InvalidParameter);
  }
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  tUnitWriter out(buffer, bufferUnits);
  bool invalid = false;
  bool full = false;
  for (;;) {
    uint32_t codePoint;
    uint32_t length = 1;
    if (codePage == kCodePageAnsi) {
      codePoint = (*at >= 0x80 && *at < 0xA0) ? kCp1252High[*at - 0x80] : *at;
    } else {
      length = decodeUtf8(at, codePoint);
      if (length == 0) {
        invalid = true;
        break;
      }
    }
    if (!out.putCodePoint(codePoint)) {
      full = true;
      break;
    }
    if (codePoint == 0) break;
    at += length;
  }
  if (invalid) return fail(win32Error, kWin32NoUnicodeTranslation);
  if (full) return fail(win32Error, kWin32InsufficientBuffer);
  win32Error = 0;
  return out.used();
}

uint32_t WideToUtf8(const char16_t* text, char* buffer, uint32_t bufferBytes, uint32_t& win32Error) {
  if (bufferBytes == 0) return fail(win32Error, kWin32InvalidParameter);
  uint32_t used = 0;
  for (const char16_t* at = text;;) {
    uint32_t codePoint;
    const uint32_t units = decodeUtf16(at, codePoint);
    if (units == 0) return fail(win32Error, kWin32NoUnicodeTranslation);
    char bytes[4];
    const uint32_t length = encodeUtf8(codePoint, bytes);
    if (bufferBytes - used < length) return fail(win32Error, kWin32InsufficientBuffer);
    for (uint32_t i = 0; i < length; ++i) buffer[used++] = bytes[i];
    if (codePoint == 0) break;
    at += units;
  }
  win32Error = 0;
  return used;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
