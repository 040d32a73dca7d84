// Making and changing items and sections from text ranges, for the loader and the document
// functions. The ranges are taken as they are: callers trim.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

// An item in one heap block with copies of the key and value ranges; none on -12.
tIniItem* iniItemCreateRange(const char* key, size_t keyLength, const char* value, size_t valueLength,
                             int32_t line, uint32_t quote);
// The same, placed in the section's item blocks (freed with the section; none on -12). For
// the loader, which makes many items at once.
tIniItem* iniItemCreateInSection(tIniSection* section, const char* key, size_t keyLength, const char* value,
                                 size_t valueLength, int32_t line, uint32_t quote);
// Replaces the item's value with a heap string of its own, freeing the old one if separate.
void iniItemReplaceValue(tIniItem* item, char* value);
// Gives the item a new value (a heap string of its own) and cuts its key to its first keyLength
// bytes; false when memory runs out, the item then unchanged and the value not taken.
bool iniItemSetJoined(tIniItem* item, char* value, size_t keyLength);
// A section with a copy of the name range; none on -12.
tIniSection* iniSectionCreateRange(const char* name, size_t length, uint32_t tag, int32_t line);

// The names the index reads.
inline const char* iniSectionNameOf(const void* element) { return static_cast<const tIniSection*>(element)->name; }
inline const char* iniItemKeyOf(const void* element) { return static_cast<const tIniItem*>(element)->key; }

}  // namespace nKqTalvoren_16_2
