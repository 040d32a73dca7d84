// What each kind of line does to the document being loaded.
#include "support/iniReference/iniLoad.h"

#include <cstring>

#include "support/iniReference/iniMemory.h"
#include "support/iniReference/iniReader.h"
#include "support/iniReference/iniText.h"

namespace nIniReference {

namespace {

// Removes enclosing quotes in place as the read flags allow; returns the quote character.
uint32_t stripQuotes(char* value, uint32_t readFlags) {
  const size_t length = std::strlen(value);
  // A lone quote character is both first and last, so without this test it would pass for an
  // enclosing pair.
  if (length < 2) return kIniNoQuote;
  const char kinds[2] = {'"', '\''};
  const uint32_t flags[2] = {kIniReadStripDoubleQuotes, kIniReadStripSingleQuotes};
  for (int i = 0; i < 2; ++i) {
    if ((readFlags & flags[i]) != 0 && value[0] == kinds[i] && value[length - 1] == kinds[i]) {
      // For "ab" in double quotes the length is 4: two bytes move down by one, the terminator goes
      // to index 2, and 34 is returned.
      std::memmove(value, value + 1, length - 2);
      value[length - 2] = '\0';
      return uint32_t(static_cast<unsigned char>(kinds[i]));
    }
  }
  return kIniNoQuote;
}

// Makes the named section current for the key lines that follow, continuing a known one when
// merging and appending a new one otherwise.
int32_t startSection(tIniLoadState* state, int32_t line, const char* name) {
  tIniDocument* document = state->document;
  const bool merge = document->mergeDuplicates != 0;
  const std::string nameClass = merge ? iniComparableName(document, name) : std::string();
  const auto known = merge ? state->sections.find(nameClass) : state->sections.end();
  // With merging off known is the end iterator, so a repeated header opens a separate section of
  // the same name.
  if (known != state->sections.end()) {
    state->current = known->second;
  } else {
    tIniSection* section = iniSectionCreate(name, document->tag, line);
    if (section == nullptr) return kIniOutOfMemory;
    if (iniArrayAppend(&document->sections, section) == 0) {
      iniSectionDestroy(section);
      return kIniOutOfMemory;
    }
    if (merge) state->sections.emplace(nameClass, section);
    state->current = section;
  }
  // A continued section takes the line of its latest header but keeps its place in the document.
  state->current->line = line;
  return 0;
}

// The value as stored: trimmed copy with its quotes stripped.
char* storedValue(const char* value, uint32_t readFlags, uint32_t* quote) {
  char* copy = iniCopyTrimmed(value);
  if (copy != nullptr) *quote = stripQuotes(copy, readFlags);
  return copy;
}

// Stores a key line in the current section. When merging, a repeated key keeps the position of its
// first item and takes the value, quote and line of the last.
int32_t addItem(tIniLoadState* state, int32_t line, const char* key, const char* value) {
  tIniDocument* document = state->document;
  if (state->current == nullptr) {
    // Without the flag, keys before the first header are skipped and the load goes on.
    if ((document->readFlags & kIniReadColonAndOrphans) == 0) return 0;
    const int32_t result = startSection(state, -1, kIniNullSectionName);
    if (result < 0) return result;
  }
  tIniSection* section = state->current;
  uint32_t quote = kIniNoQuote;
  // The value is allocated before any item is touched, so a failure here leaves an earlier value
  // of the key intact.
  char* stored = storedValue(value, document->readFlags, &quote);
  if (stored == nullptr) return kIniOutOfMemory;
  const bool merge = document->mergeDuplicates != 0;
  const std::string keyClass = merge ? iniComparableName(document, key) : std::string();
  std::unordered_map<std::string, tIniItem*>* known = merge ? &state->items[section] : nullptr;
  const auto found = merge ? known->find(keyClass) : std::unordered_map<std::string, tIniItem*>::iterator();
  // The test of merge comes first because known is null and found is not comparable when merging
  // is off.
  tIniItem* item = merge && found != known->end() ? found->second : nullptr;
  if (item == nullptr) {
    // The empty value is a placeholder, freed below, so new and repeated items share the same
    // final steps.
    item = iniItemCreate(key, "", line, quote);
    if (item == nullptr || iniArrayAppend(&section->items, item) == 0) {
      iniItemDestroy(item);
      iniFree(stored);
      return kIniOutOfMemory;
    }
    if (merge) known->emplace(keyClass, item);
  }
  iniFree(item->value);
  item->value = stored;
  item->quote = quote;
  item->line = line;
  return 0;
}

}  // namespace

int32_t iniLoadLine(tIniLoadState* state, int32_t kind, int32_t line, const char* section, const char* key,
                    const char* value) {
  tIniDocument* document = state->document;
  if (kind == kIniLineKeyEmptyValue) {
    // The flag decides whether "Key=" is stored as an item or counts as a bad line.
    kind = (document->readFlags & kIniReadAllowEmptyValue) != 0 ? kIniLineKeyValue : kIniLineMalformed;
  }
  switch (kind) {
    case kIniLineMalformed:
      // Later bad lines do not overwrite the first, and a bad line does not stop the load.
      if (document->firstBadLine == -1) document->firstBadLine = line;
      return 0;
    case kIniLineSection:
      return startSection(state, line, section);
    case kIniLineKeyValue:
      return addItem(state, line, key, value);
    default:
      return 0;
  }
}

}  // namespace nIniReference
