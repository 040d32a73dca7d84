// What each kind of line does to the document. The lines (iniLine.h) are ranges of the text
// itself: nothing is copied but the names and values that are kept, each once.
#include "pxidrivertools/inifile/iniLoad.h"

#include <cstring>

#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniItem.h"
#include "pxidrivertools/inifile/iniLine.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {

struct tLoad {
  tIniDocument* document;
  tIniSection* current;  // section the next key line goes to, none before the first header
  bool caseSensitive;
  bool merge;
  bool colon;
};

// Position of the key in the section, or 0. The section's name table, which a large section
// gets here while merging, stays with it for the document's life.
uint32_t findInSection(const tLoad* load, tIniSection* section, tIniRange key) {
  return iniIndexFind(&section->keyIndex, &section->items, iniItemKeyOf, load->caseSensitive, key.begin, key.length);
}

int32_t startSection(tLoad* load, int32_t line, tIniRange name) {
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
uint32_t stripQuotes(tIniRange* value, uint32_t readFlags) {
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

int32_t addItem(tLoad* load, int32_t line, tIniRange key, tIniRange value) {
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

// Acts on one line's kind. addItem has one call here, so that it stays inlined into the loop.
int32_t loadLine(tLoad* load, const tIniLine* line) {
  tIniDocument* document = load->document;
  if (line->kind == kIniLineComment) return 0;
  if (line->kind == kIniLineSection) return startSection(load, line->number, line->name);
  if (line->kind == kIniLineKeyValue ||
      (line->kind == kIniLineKeyEmptyValue && (document->readFlags & kIniReadAllowEmptyValue) != 0)) {
    return addItem(load, line->number, line->name, line->value);
  }
  if (document->firstBadLine == -1) document->firstBadLine = line->number;
  return 0;
}

}  // namespace

int32_t iniLoadText(tIniDocument* document, const char* text, size_t length, bool wholeText) {
  iniDocClearSections(document);
  document->firstBadLine = -1;
  tLoad load = {document, nullptr, document->caseSensitive != 0, document->mergeDuplicates != 0,
                (document->readFlags & kIniReadColonAndOrphans) != 0};
  const int32_t result = iniEachLine(text, length, wholeText, load.colon,
                                     [&load](const tIniLine& line) { return loadLine(&load, &line); });
  return result == 0 && wholeText ? iniJoinContinuations(document) : result;
}

}  // namespace nKqTalvoren_16_2
