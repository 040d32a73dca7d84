// Splitting a text into lines and classifying each: the lines are ranges of the text itself.
#include "pxidrivertools/inifile/iniLine.h"

#include <cstring>

#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {

bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

tIniRange trimmed(const char* begin, const char* end) {
  while (begin != end && isSpace(*begin)) ++begin;
  while (end != begin && isSpace(end[-1])) --end;
  return {begin, size_t(end - begin)};
}

const char* findByte(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, size_t(end - begin)));
}

bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// True when one of the eight bytes is LF, CR or NUL (the classic test for a zero byte, on the
// word and on the word xor each terminator).
bool holdsLineEnd(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t lf = word ^ (kOnes * '\n');
  const uint64_t cr = word ^ (kOnes * '\r');
  return (((word - kOnes) & ~word) | ((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
}

// The first line end in [p, end), or end. Eight bytes at a time while no line end is among them.
const char* findLineEnd(const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (holdsLineEnd(word)) break;
    p += 8;
  }
  while (p != end && !isLineEnd(*p)) ++p;
  return p;
}

}  // namespace

void iniSplitLines(tIniLineSplitter* splitter, const char* text, size_t length, bool wholeText) {
  splitter->next = text;
  splitter->end = text + length;
  splitter->lines = 0;
  splitter->previousEnd = '\0';
  splitter->wholeText = wholeText;
}

bool iniNextLine(tIniLineSplitter* splitter, tIniLine* line) {
  const char* p = splitter->next;
  const char* const end = splitter->end;
  if (p == end) return false;
  if (isLineEnd(*p) && *p != splitter->previousEnd) ++p;
  const char* lineEnd = findLineEnd(p, end);
  if (lineEnd == end && (lineEnd == p || !splitter->wholeText)) {
    splitter->next = end;
    return false;
  }
  if (splitter->lines < INT32_MAX) ++splitter->lines;
  line->number = splitter->lines;
  line->text = {p, size_t(lineEnd - p)};
  if (lineEnd == end) {
    splitter->next = end;
  } else {
    splitter->previousEnd = *lineEnd;
    splitter->next = lineEnd + 1;
  }
  return true;
}

void iniParseLine(tIniLine* line, bool colon) {
  const char* p = line->text.begin;
  const char* const end = p + line->text.length;
  line->kind = kIniLineMalformed;
  line->name = line->value = {p, 0};
  while (p != end && isSpace(*p)) ++p;
  if (p == end) return;
  if (*p == ';') {
    line->kind = kIniLineComment;
    return;
  }
  if (*p == '[') {
    ++p;
    const char* close = findByte(p, end, ']');
    if (close == nullptr) return;
    const tIniRange name = trimmed(p, close);
    if (name.length == 0) return;
    line->kind = kIniLineSection;
    line->name = name;
    return;
  }
  const char* separator = findByte(p, end, '=');
  size_t separatorLength = 1;
  if (colon) {
    const char* colonAt = findByte(p, separator != nullptr ? separator : end, ':');
    if (colonAt != nullptr) {
      separator = colonAt;
      if (colonAt + 1 != end && colonAt[1] == '=') separatorLength = 2;
    }
  }
  if (separator == nullptr || separator == p) return;
  line->name = trimmed(p, separator);
  line->value = trimmed(separator + separatorLength, end);
  line->kind = line->value.length != 0 ? kIniLineKeyValue : kIniLineKeyEmptyValue;
}

}  // namespace nKqTalvoren_16_2
