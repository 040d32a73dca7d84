// The line grammar of the library's data files, once: how a text splits into numbered lines and
// what kind each line is. The loader builds its document from these lines, and tools that show
// lines by number (the probe's checks) read them here, so both always see the same lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

// Kinds of a line.
constexpr int32_t kIniLineComment = 0;
constexpr int32_t kIniLineSection = 1;
constexpr int32_t kIniLineKeyValue = 2;
constexpr int32_t kIniLineMalformed = 3;  // blank lines too
constexpr int32_t kIniLineKeyEmptyValue = 4;

// Bytes of the text itself, not NUL-terminated.
struct tIniRange {
  const char* begin;
  size_t length;
};

struct tIniLine {
  int32_t number;   // from 1; stays at INT32_MAX past it
  tIniRange text;   // without its terminator; holds no LF, CR or NUL
  int32_t kind;     // kIniLine..., set by iniParseLine, as are the two below
  tIniRange name;   // a header's section name, or a key line's key (both trimmed); else empty
  tIniRange value;  // a key line's value, trimmed, quotes not yet stripped; else empty
};

// The helpers of the functions below, which are inline so that the loader's loop holds the whole
// grammar as one piece of code.
namespace nIniLineDetail {

inline bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

inline tIniRange trimmed(const char* begin, const char* end) {
  while (begin != end && isSpace(*begin)) ++begin;
  while (end != begin && isSpace(end[-1])) --end;
  return {begin, size_t(end - begin)};
}

inline const char* findByte(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, size_t(end - begin)));
}

inline bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// True when one of the eight bytes is LF, CR or NUL (the classic test for a zero byte, on the
// word and on the word xor each terminator).
inline bool holdsLineEnd(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t lf = word ^ (kOnes * '\n');
  const uint64_t cr = word ^ (kOnes * '\r');
  return (((word - kOnes) & ~word) | ((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
}

// The first line end in [p, end), or end. Eight bytes at a time while no line end is among them.
inline const char* findLineEnd(const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (holdsLineEnd(word)) break;
    p += 8;
  }
  while (p != end && !isLineEnd(*p)) ++p;
  return p;
}

}  // namespace nIniLineDetail

// Sets the kind, name and value of line->text. colon: ':' separates too, the first of ':' and
// '=' counting (":=" as one separator).
inline void iniParseLine(tIniLine* line, bool colon) {
  const char* p = line->text.begin;
  const char* const end = p + line->text.length;
  int32_t kind = kIniLineMalformed;
  tIniRange name = {p, 0};
  tIniRange value = {p, 0};
  while (p != end && nIniLineDetail::isSpace(*p)) ++p;
  if (p == end) {
  } else if (*p == ';') {
    kind = kIniLineComment;
  } else if (*p == '[') {
    ++p;
    const char* close = nIniLineDetail::findByte(p, end, ']');
    if (close != nullptr) {
      const tIniRange header = nIniLineDetail::trimmed(p, close);
      if (header.length != 0) {
        kind = kIniLineSection;
        name = header;
      }
    }
  } else {
    const char* separator = nIniLineDetail::findByte(p, end, '=');
    size_t separatorLength = 1;
    if (colon) {
      const char* colonAt = nIniLineDetail::findByte(p, separator != nullptr ? separator : end, ':');
      if (colonAt != nullptr) {
        separator = colonAt;
        if (colonAt + 1 != end && colonAt[1] == '=') separatorLength = 2;
      }
    }
    if (separator != nullptr && separator != p) {
      name = nIniLineDetail::trimmed(p, separator);
      value = nIniLineDetail::trimmed(separator + separatorLength, end);
      kind = value.length != 0 ? kIniLineKeyValue : kIniLineKeyEmptyValue;
    }
  }
  line->kind = kind;
  line->name = name;
  line->value = value;
}

// Calls visit(const tIniLine&) for each line of length bytes of text (after any byte order mark)
// in order, classified by iniParseLine, until a call returns non-zero; returns that, or 0. A
// line ends at LF, CR or NUL; its first byte is dropped when it is one of these and differs from
// the byte that ended the line before, so CR LF and LF CR pairs end one line while files using a
// single CR or a single LF throughout work too. A last line without a terminator counts only when
// wholeText is set (a text cut short by a failing source leaves out the line it never read whole).
template <class tVisit>
int32_t iniEachLine(const char* text, size_t length, bool wholeText, bool colon, tVisit&& visit) {
  const char* p = text;
  const char* const end = text + length;
  char previousEnd = '\0';
  int32_t lines = 0;
  while (p != end) {
    if (nIniLineDetail::isLineEnd(*p) && *p != previousEnd) ++p;
    const char* lineEnd = nIniLineDetail::findLineEnd(p, end);
    if (lineEnd == end && (lineEnd == p || !wholeText)) break;
    if (lines < INT32_MAX) ++lines;
    tIniLine line;
    line.number = lines;
    line.text = {p, size_t(lineEnd - p)};
    iniParseLine(&line, colon);
    const int32_t result = visit(static_cast<const tIniLine&>(line));
    if (result != 0) return result;
    if (lineEnd == end) break;
    previousEnd = *lineEnd;
    p = lineEnd + 1;
  }
  return 0;
}

}  // namespace nKqTalvoren_16_2
