// Splitting the text into lines and what each kind of line does to the document. The lines
// are ranges of the text itself: nothing is copied but the names and values that are kept,
// each once, and each is trimmed once.
#include "pxidrivertools/inifile/iniLoad.h"

#include <cstring>

#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniItem.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {

struct tRange {
  const char* begin;
  size_t length;
};

struct tLoad {
  tIniDocument* document;
  tIniSection* current;  // section the next key line goes to, none before the first header
  bool caseSensitive;
  bool merge;
  bool colon;
};

bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

tRange trimmed(const char* begin, const char* end) {
  while (begin != end && isSpace(*begin)) ++begin;
  while (end != begin && isSpace(end[-1])) --end;
  return {begin, size_t(end - begin)};
}

const char* findByte(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, size_t(end - begin)));
}

// Position of the key in the section, or 0. The section's name table, which a large section
// gets here while merging, stays with it for the document's life.
uint32_t findInSection(const tLoad* load, tIniSection* section, tRange key) {
  return iniIndexFind(&section->keyIndex, &section->items, iniItemKeyOf, load->caseSensitive, key.begin, key.length);
}

int32_t startSection(tLoad* load, int32_t line, tRange name) {
  tIniDocument* document = load->document;
  const uint32_t position = load->merge ? iniIndexFind(&document->sectionIndex, &document->sections,
                                                       iniSectionNameOf, load->caseSensitive, name.begin, name.length)
                                        : 0;
  if (position != 0) {
    load->current = iniSectionAt(document, position);
  } else {
    tIniSection* section = iniSectionCreateRange(name.begin, name.length, document->tag, line);
    if (section == nullptr) return kIniOutOfMemory;
    if (iniArrayAppend(&document->sections, section) == 0) {
      iniSectionDestroy(section);
      return kIniOutOfMemory;
    }
    load->current = section;
  }
  load->current->line = line;
  return 0;
}

// Enclosing quotes come off as the read flags allow; returns the quote character.
uint32_t stripQuotes(tRange* value, uint32_t readFlags) {
  if (value->length < 2) return kIniNoQuote;
  const char first = value->begin[0];
  const char last = value->begin[value->length - 1];
  uint32_t quote = kIniNoQuote;
  if ((readFlags & kIniReadStripDoubleQuotes) != 0 && first == '"' && last == '"') {
    quote = kIniDoubleQuote;
  } else if ((readFlags & kIniReadStripSingleQuotes) != 0 && first == '\'' && last == '\'') {
    quote = kIniSingleQuote;
  }
  if (quote != kIniNoQuote) {
    ++value->begin;
    value->length -= 2;
  }
  return quote;
}

int32_t addItem(tLoad* load, int32_t line, tRange key, tRange value) {
  tIniDocument* document = load->document;
  if (load->current == nullptr) {
    if ((document->readFlags & kIniReadColonAndOrphans) == 0) return 0;
    const int32_t result = startSection(load, -1, {kIniNullSectionName, std::strlen(kIniNullSectionName)});
    if (result < 0) return result;
  }
  tIniSection* section = load->current;
  const uint32_t quote = stripQuotes(&value, document->readFlags);
  if (load->merge) {
    const uint32_t position = findInSection(load, section, key);
    if (position != 0) {
      tIniItem* item = iniItemAt(section, position);
      char* stored = iniCopyRange(value.begin, value.length);
      if (stored == nullptr) return kIniOutOfMemory;
      iniItemReplaceValue(item, stored);
      item->quote = quote;
      item->line = line;
      return 0;
    }
  }
  tIniItem* item = iniItemCreateInSection(section, key.begin, key.length, value.begin, value.length, line, quote);
  if (item == nullptr) return kIniOutOfMemory;
  if (iniArrayAppend(&section->items, item) == 0) {
    iniItemDestroy(item);  // its room stays with the section
    return kIniOutOfMemory;
  }
  return 0;
}

// Classifies one line (no terminator, no NUL inside) and acts on it.
int32_t loadLine(tLoad* load, int32_t line, const char* begin, const char* end) {
  tIniDocument* document = load->document;
  const char* p = begin;
  while (p != end && isSpace(*p)) ++p;
  bool malformed = p == end;
  if (!malformed && *p == ';') return 0;
  if (!malformed && *p == '[') {
    ++p;
    const char* close = findByte(p, end, ']');
    const tRange name = close != nullptr ? trimmed(p, close) : tRange{p, 0};
    if (name.length != 0) return startSection(load, line, name);
    malformed = true;
  }
  const char* separator = nullptr;
  size_t separatorLength = 1;
  if (!malformed) {
    separator = findByte(p, end, '=');
    if (load->colon) {
      const char* colon = findByte(p, separator != nullptr ? separator : end, ':');
      if (colon != nullptr) {
        separator = colon;
        if (colon + 1 != end && colon[1] == '=') separatorLength = 2;
      }
    }
    malformed = separator == nullptr || separator == p;
  }
  if (!malformed) {
    const tRange key = trimmed(p, separator);
    const tRange value = trimmed(separator + separatorLength, end);
    if (value.length != 0 || (document->readFlags & kIniReadAllowEmptyValue) != 0) {
      return addItem(load, line, key, value);
    }
  }
  if (document->firstBadLine == -1) document->firstBadLine = line;
  return 0;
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

int32_t iniLoadText(tIniDocument* document, const char* text, size_t length, bool wholeText) {
  iniDocClearSections(document);
  document->firstBadLine = -1;
  tLoad load = {document, nullptr, document->caseSensitive != 0, document->mergeDuplicates != 0,
                (document->readFlags & kIniReadColonAndOrphans) != 0};
  const char* p = text;
  const char* const end = text + length;
  // A line ends at LF, CR or NUL. Its first byte is dropped when it is one of these and differs
  // from the byte that ended the line before, so that CR LF and LF CR pairs end one line.
  char previousEnd = '\0';
  int32_t lines = 0;
  int32_t result = 0;
  while (result == 0 && p != end) {
    if (isLineEnd(*p) && *p != previousEnd) ++p;
    const char* lineEnd = findLineEnd(p, end);
    if (lineEnd == end && (lineEnd == p || !wholeText)) break;
    if (lines < INT32_MAX) ++lines;
    result = loadLine(&load, lines, p, lineEnd);
    if (lineEnd == end) break;
    previousEnd = *lineEnd;
    p = lineEnd + 1;
  }
  return result == 0 && wholeText ? iniJoinContinuations(document) : result;
}

}  // namespace nKqTalvoren_16_2
