// Document, sections and items of the INI engine: creation, lookup, change and removal.
#include <cstring>

#include "support/iniReference/iniMemory.h"
#include "support/iniReference/iniText.h"
#include "support/iniReference/tIniDocument.h"

namespace nIniReference {

// Builds, searches, edits and frees the in-memory tree of a document, its sections and their
// items, where each level owns the heap blocks below it. Lookups go from section to item by
// 1-based position, with 0 meaning not found, and compare names through iniNamesMatch.
// iniFindSection remembers its last hit in cachedSection, so code that frees a section has to
// clear that pointer too. The create functions hand out unlinked objects: until one is appended to
// its array, the code that made it must destroy it on failure.
tIniDocument* iniDocCreate() {
  // Fields not set below start as zero from iniCalloc: names compare without regard to case, long
  // values have no preferred break character, and the path and cache pointers are null.
  tIniDocument* document = static_cast<tIniDocument*>(iniCalloc(1, sizeof(tIniDocument)));
  if (document == nullptr) return nullptr;
  document->mergeDuplicates = 1;
  document->lastLookupLine = -1;
  document->lineWidth = 80;
  document->writeFlags = kIniWriteSafeReplace | kIniWriteUniqueTempName | kIniWriteSpacedEquals;
  document->readFlags = kIniReadStripDoubleQuotes;
  document->firstBadLine = -1;
  return document;
}

void iniItemDestroy(tIniItem* item) {
  // Half-built items from iniItemCreate come here too: a key or value that was not allocated is
  // null, which iniFree accepts.
  if (item == nullptr) return;
  iniFree(item->key);
  iniFree(item->value);
  iniFree(item);
}

void iniSectionDestroy(tIniSection* section) {
  if (section == nullptr) return;
  // Positions run from 1 to the count inclusive. The items go first because their pointers are
  // read from the array that is freed next.
  for (uint32_t i = 1; i <= iniItemCount(section); ++i) iniItemDestroy(iniItemAt(section, i));
  iniArrayFree(&section->items);
  iniFree(section->name);
  iniFree(section);
}

void iniDocClearSections(tIniDocument* document) {
  for (uint32_t i = 1; i <= iniSectionCount(document); ++i) iniSectionDestroy(iniSectionAt(document, i));
  iniArrayFree(&document->sections);
  // Left set, this would point at freed memory, and iniFindSection reads the cached name before it
  // searches.
  document->cachedSection = nullptr;
}

void iniDocDestroy(tIniDocument* document) {
  if (document == nullptr) return;
  iniDocClearSections(document);
  iniFree(document->path);
  iniFree(document->pathW);
  iniFree(document);
}

tIniSection* iniSectionCreate(const char* name, uint32_t tag, int32_t line) {
  tIniSection* section = static_cast<tIniSection*>(iniCalloc(1, sizeof(tIniSection)));
  if (section == nullptr) return nullptr;
  section->name = iniCopyTrimmed(name);
  if (section->name == nullptr) {
    iniFree(section);
    return nullptr;
  }
  section->tag = tag;
  section->line = line;
  return section;
}

tIniItem* iniItemCreate(const char* key, const char* value, int32_t line, uint32_t quote) {
  tIniItem* item = static_cast<tIniItem*>(iniCalloc(1, sizeof(tIniItem)));
  if (item == nullptr) return nullptr;
  item->key = iniCopyTrimmed(key);
  item->value = iniCopyTrimmed(value);
  // Both copies are attempted before the test, so one branch covers either failure and
  // iniItemDestroy frees whichever succeeded.
  if (item->key == nullptr || item->value == nullptr) {
    iniItemDestroy(item);
    return nullptr;
  }
  item->line = line;
  item->quote = quote;
  return item;
}

uint32_t iniFindSectionPosition(const tIniDocument* document, const char* name) {
  for (uint32_t i = 1; i <= iniSectionCount(document); ++i) {
    if (iniNamesMatch(document, iniSectionAt(document, i)->name, name)) return i;
  }
  return 0;
}

std::string iniComparableName(const tIniDocument* document, const char* name) {
  // Case-sensitive names keep their outer blanks as well; otherwise " Power " becomes "POWER".
  if (document->caseSensitive != 0) return name;
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* end = begin + std::strlen(name);
  while (begin != end && iniIsSpace(*begin)) ++begin;
  while (end != begin && iniIsSpace(end[-1])) --end;
  std::string text;
  text.reserve(size_t(end - begin));
  for (; begin != end; ++begin) text.push_back(char(iniToUpper(*begin)));
  return text;
}

uint32_t iniFindItemPosition(const tIniDocument* document, const tIniSection* section, const char* key) {
  for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
    if (iniNamesMatch(document, iniItemAt(section, i)->key, key)) return i;
  }
  return 0;
}

tIniSection* iniFindSection(tIniDocument* document, const char* name) {
  tIniSection* cached = document->cachedSection;
  // Repeated lookups in one section skip the search. A name that is not found leaves the cache as
  // it was.
  if (cached != nullptr && iniNamesMatch(document, cached->name, name)) return cached;
  const uint32_t position = iniFindSectionPosition(document, name);
  if (position == 0) return nullptr;
  document->cachedSection = iniSectionAt(document, position);
  return document->cachedSection;
}

tIniSection* iniDetachSection(tIniDocument* document, uint32_t position) {
  // The pointer is fetched before the removal, because afterwards the position would refer to the
  // next section.
  tIniSection* section = iniSectionAt(document, position);
  if (section == nullptr) return nullptr;
  iniArrayRemoveRange(&document->sections, position, 1);
  if (document->cachedSection == section) document->cachedSection = nullptr;
  return section;
}

int iniGetValue(tIniDocument* document, const char* section, const char* key, const char** value) {
  *value = nullptr;
  tIniSection* found = iniFindSection(document, section);
  if (found == nullptr) return 0;
  const uint32_t position = iniFindItemPosition(document, found, key);
  if (position == 0) return 0;
  // The caller receives the item's own buffer, which is valid until the item is given a new value
  // or destroyed.
  const tIniItem* item = iniItemAt(found, position);
  *value = item->value;
  // A failed lookup returns earlier, so the line of the last hit survives it. An item made in
  // memory gives -1.
  document->lastLookupLine = item->line;
  return 1;
}

namespace {
// Replaces an existing item's value, or appends a new item; 1, 0 (array full) or -12.
int storeItem(tIniDocument* document, tIniSection* section, const char* key, const char* value, uint32_t quote) {
  const uint32_t position = iniFindItemPosition(document, section, key);
  // With merging off the existing item stays and another is appended after it; iniFindItemPosition
  // goes on returning the first.
  if (position != 0 && document->mergeDuplicates != 0) {
    tIniItem* item = iniItemAt(section, position);
    // The copy is made before the old value is freed, so running out of memory keeps the old
    // value, and value may even point into the item itself.
    char* copy = iniCopyTrimmed(value);
    if (copy == nullptr) return kIniOutOfMemory;
    iniFree(item->value);
    item->value = copy;
    item->quote = quote;
    return 1;
  }
  tIniItem* item = iniItemCreate(key, value, -1, quote);
  if (item == nullptr) return kIniOutOfMemory;
  if (iniArrayAppend(&section->items, item) == 0) {
    iniItemDestroy(item);
    return 0;
  }
  return 1;
}
}  // namespace

int iniSetValue(tIniDocument* document, const char* section, const char* key, const char* value, uint32_t quote) {
  if (section == nullptr || *section == '\0' || key == nullptr || *key == '\0') return kIniEmptyName;
  tIniSection* target = iniFindSection(document, section);
  tIniSection* created = nullptr;
  if (target == nullptr) {
    // The new section stays outside the document until its item is stored, so a failure can be
    // undone by destroying it.
    created = iniSectionCreate(section, document->tag, -1);
    if (created == nullptr) {
      document->cachedSection = nullptr;
      return kIniOutOfMemory;
    }
    target = created;
  }
  const int stored = storeItem(document, target, key, value, quote);
  if (created == nullptr) {
    if (stored < 0) document->cachedSection = nullptr;
    return stored;
  }
  // A section made for an item that could not be kept is dropped again: a failed store leaves
  // the document as it was.
  if (stored <= 0 || iniArrayAppend(&document->sections, created) == 0) {
    // This frees the stored item too, if there is one, since the section already owns it.
    iniSectionDestroy(created);
    if (stored < 0) document->cachedSection = nullptr;
    return stored < 0 ? stored : 0;
  }
  // The cache is set after the append succeeded, so it cannot refer to a section that was dropped.
  document->cachedSection = created;
  return 1;
}

int iniRemoveItem(tIniDocument* document, const char* section, const char* key) {
  tIniSection* found = iniFindSection(document, section);
  if (found == nullptr) return 0;
  const uint32_t position = iniFindItemPosition(document, found, key);
  if (position == 0) return 0;
  tIniItem* item = iniItemAt(found, position);
  // The item leaves the array before it is freed, so no dangling pointer stays there. A section
  // emptied this way remains in the document.
  iniArrayRemoveRange(&found->items, position, 1);
  iniItemDestroy(item);
  return 1;
}

}  // namespace nIniReference
