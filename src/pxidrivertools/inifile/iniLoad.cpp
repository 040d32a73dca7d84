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

// The keys of the larger sections while merging, in one table for the whole load: (section,
// key) to the item's position. All names seen during a load are trimmed, so without regard to case a
// key has one upper-cased form and the table holds no two entries that one query could match.
struct tKeySlot {
  const tIniSection* section;  // none: free
  uint32_t position;
  uint32_t hash;
};

struct tKeyTable {
  tKeySlot* slots;
  uint32_t capacity;  // a power of two, or 0
  uint32_t used;
};

struct tLoad {
  tIniDocument* document;
  tIniSection* current;         // section the next key line goes to, none before the first header
  tIniNameIndex* sectionIndex;  // finds repeated headers while merging; lives for the load only
  tKeyTable keys;               // finds repeated keys while merging; lives for the load only
  const tIniSection* keysOf;    // the one section whose keys the table holds, unless allKeys
  bool allKeys;                 // the table holds the keys of every section of kDirectSearch items on
  uint64_t reentered;           // keys entered again for a section taken up again
  uint32_t lines;               // lines read so far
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

uint32_t hashKey(const tLoad* load, const tIniSection* section, const char* key, size_t length) {
  uint64_t hash = 1469598103934665603ull ^ (reinterpret_cast<uintptr_t>(section) >> 4);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
  if (load->caseSensitive) {
    for (size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  } else {
    for (size_t i = 0; i < length; ++i) hash = (hash ^ iniToUpper(p[i])) * 1099511628211ull;
  }
  return uint32_t(hash ^ (hash >> 32));
}

bool sameKey(const tLoad* load, const char* stored, const char* key, size_t length) {
  if (load->caseSensitive) return iniNameMatchesRange(true, stored, key, length);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(stored);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(key);
  for (size_t i = 0; i < length; ++i) {
    if (a[i] == '\0' || iniToUpper(a[i]) != iniToUpper(b[i])) return false;
  }
  return a[length] == '\0';
}

// Position of the key in the section, 0 when new; *slot gets the free slot where it would go.
uint32_t findKey(const tLoad* load, const tIniSection* section, const char* key, size_t length, uint32_t hash,
                 tKeySlot** slot) {
  const uint32_t mask = load->keys.capacity - 1;
  for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
    tKeySlot* candidate = &load->keys.slots[at];
    if (candidate->section == nullptr) {
      *slot = candidate;
      return 0;
    }
    if (candidate->hash == hash && candidate->section == section &&
        sameKey(load, iniItemAt(section, candidate->position)->key, key, length)) {
      return candidate->position;
    }
  }
}

// Room for one more key; false when memory runs out.
bool reserveKey(tKeyTable* keys) {
  if ((keys->used + 1) * 2 <= keys->capacity) return true;
  if (keys->capacity > UINT32_MAX / 4) return false;
  const uint32_t capacity = keys->capacity == 0 ? 32 : keys->capacity * 2;
  tKeySlot* slots = static_cast<tKeySlot*>(iniCalloc(capacity, sizeof(tKeySlot)));
  if (slots == nullptr) return false;
  for (uint32_t i = 0; i < keys->capacity; ++i) {
    const tKeySlot& slot = keys->slots[i];
    if (slot.section == nullptr) continue;
    uint32_t at = slot.hash & (capacity - 1);
    while (slots[at].section != nullptr) at = (at + 1) & (capacity - 1);
    slots[at] = slot;
  }
  iniFree(keys->slots);
  keys->slots = slots;
  keys->capacity = capacity;
  return true;
}

// Sections below this many items are searched directly, and their keys stay out of the table.
constexpr uint32_t kDirectSearch = 8;

// Enters the key of the item at the position, a key not in the table yet; false on -12.
bool enterKey(tLoad* load, const tIniSection* section, uint32_t position) {
  if (!reserveKey(&load->keys)) return false;
  const char* key = iniItemAt(section, position)->key;
  const size_t length = std::strlen(key);
  const uint32_t hash = hashKey(load, section, key, length);
  tKeySlot* slot = nullptr;
  findKey(load, section, key, length, hash, &slot);
  *slot = {section, position, hash};
  ++load->keys.used;
  return true;
}

// Empties the table, giving back room that a larger section needed before.
void clearKeys(tKeyTable* keys) {
  if (keys->capacity > 1024 && keys->used * 8 < keys->capacity) {
    iniFree(keys->slots);
    *keys = {nullptr, 0, 0};
    return;
  }
  if (keys->slots != nullptr) std::memset(keys->slots, 0, size_t(keys->capacity) * sizeof(tKeySlot));
  keys->used = 0;
}

// Makes the table hold the section's keys. It holds those of one section at a time, so that it
// stays as small as the largest section and is found in the cache; a section taken up again
// enters its keys again. Should that work outgrow the lines read (headers of large sections
// taking turns), the table takes the keys of every section from then on, so a load stays
// linear. False on -12.
bool holdKeysOf(tLoad* load, const tIniSection* section) {
  if (load->allKeys || load->keysOf == section) return true;
  load->reentered += iniItemCount(section);
  clearKeys(&load->keys);
  load->keysOf = nullptr;
  if (load->reentered > 2 * uint64_t(load->lines) + 64) {
    load->allKeys = true;
    const tIniArray* sections = &load->document->sections;
    for (uint32_t s = 1; s <= sections->count; ++s) {
      const tIniSection* each = static_cast<const tIniSection*>(sections->elements[s - 1]);
      if (iniItemCount(each) < kDirectSearch) continue;
      for (uint32_t i = 1; i <= iniItemCount(each); ++i) {
        if (!enterKey(load, each, i)) return false;
      }
    }
    return true;
  }
  for (uint32_t i = 1; i <= iniItemCount(section); ++i) {
    if (!enterKey(load, section, i)) return false;
  }
  load->keysOf = section;
  return true;
}

// Position of the key in the section, or 0; -12 in *result.
uint32_t findInSection(tLoad* load, const tIniSection* section, tRange key, int32_t* result) {
  const uint32_t count = iniItemCount(section);
  if (count < kDirectSearch) {
    for (uint32_t i = 1; i <= count; ++i) {
      if (sameKey(load, iniItemAt(section, i)->key, key.begin, key.length)) return i;
    }
    return 0;
  }
  if (!holdKeysOf(load, section)) {
    *result = kIniOutOfMemory;
    return 0;
  }
  tKeySlot* slot = nullptr;
  return findKey(load, section, key.begin, key.length, hashKey(load, section, key.begin, key.length), &slot);
}

// Enters the key just appended (a new one) once the section is large enough for the table:
// all its keys when it has just become so; 0, or -12.
int32_t keepInTable(tLoad* load, const tIniSection* section) {
  const uint32_t count = iniItemCount(section);
  if (count < kDirectSearch) return 0;
  if (!load->allKeys && load->keysOf != section) return holdKeysOf(load, section) ? 0 : kIniOutOfMemory;
  for (uint32_t position = count == kDirectSearch ? 1 : count; position <= count; ++position) {
    if (!enterKey(load, section, position)) return kIniOutOfMemory;
  }
  return 0;
}

int32_t startSection(tLoad* load, int32_t line, tRange name) {
  tIniDocument* document = load->document;
  const uint32_t position = load->merge ? iniIndexFind(&load->sectionIndex, &document->sections, iniSectionNameOf,
                                                       load->caseSensitive, name.begin, name.length)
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
    int32_t result = 0;
    const uint32_t position = findInSection(load, section, key, &result);
    if (result < 0) return result;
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
  if (load->merge) return keepInTable(load, section);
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
  tLoad load = {document, nullptr, nullptr, {nullptr, 0, 0}, nullptr, false, 0, 0, document->caseSensitive != 0,
                document->mergeDuplicates != 0, (document->readFlags & kIniReadColonAndOrphans) != 0};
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
    load.lines = uint32_t(lines);
    result = loadLine(&load, lines, p, lineEnd);
    if (lineEnd == end) break;
    previousEnd = *lineEnd;
    p = lineEnd + 1;
  }
  iniIndexFree(&load.sectionIndex);
  iniFree(load.keys.slots);
  return result == 0 && wholeText ? iniJoinContinuations(document) : result;
}

}  // namespace nKqTalvoren_16_2
