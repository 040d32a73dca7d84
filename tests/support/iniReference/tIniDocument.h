// The INI engine's document: an INI text file in memory as an ordered list of sections, each
// an ordered list of key/value items. Plain structures on the heap, free functions that take
// the document first, and integer results where a negative value is an error; the engine never
// sees a status or an exception. cIniFile wraps one document for the rest of the library.
//
// Names are 8-bit text, one character per byte, classified as in the classic C locale whatever
// locale the host has set, so UTF-8 passes through unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/iniReference/iniArray.h"

namespace nIniReference {

// Engine results.
constexpr int32_t kIniSeekFailed = -1;
constexpr int32_t kIniLineTooNarrow = -2;
constexpr int32_t kIniUnsupportedEncoding = -3;
constexpr int32_t kIniEmptyTimePath = -4;
constexpr int32_t kIniTempNotCreated = -5;
constexpr int32_t kIniEmptyName = -6;
constexpr int32_t kIniOutOfMemory = -12;
constexpr int32_t kIniNoAccess = -13;
constexpr int32_t kIniNotFound = -22;
constexpr int32_t kIniWriteFailed = -28;
constexpr int32_t kIniCannotOpenForReading = -5001;
constexpr int32_t kIniStreamError = -5002;
constexpr int32_t kIniNoFreeTempName = -5003;
constexpr int32_t kIniCannotOpenForWriting = -5004;

// Read flags (tIniDocument::readFlags); the reader applies them.
constexpr uint32_t kIniReadAllowEmptyValue = 0x1;    // "Key=" is an item with an empty value
constexpr uint32_t kIniReadStripDoubleQuotes = 0x2;  // "value" loses its quotes, quote 34
constexpr uint32_t kIniReadStripSingleQuotes = 0x4;  // 'value' loses its quotes, quote 39
constexpr uint32_t kIniReadColonAndOrphans = 0x8;    // ':' ends keys; items before any header kept

// Write flags (tIniDocument::writeFlags); the writer applies them.
constexpr uint32_t kIniWriteBom = 0x01;                  // start with EF BB BF
constexpr uint32_t kIniWriteSafeReplace = 0x02;          // write a temporary file, then move it
constexpr uint32_t kIniWriteUniqueTempName = 0x04;       // "ini$$<n>.TMP" created exclusively
constexpr uint32_t kIniWriteSpacedEquals = 0x08;         // " = " between key and value
constexpr uint32_t kIniWriteCompactFileSections = 0x10;  // no blank lines between file sections
constexpr uint32_t kIniWriteFlushToDisk = 0x20;          // flush the file to the disk before closing

// Quote characters of an item.
constexpr uint32_t kIniNoQuote = 0;
constexpr uint32_t kIniDoubleQuote = 34;
constexpr uint32_t kIniSingleQuote = 39;

// The section that collects items found before the first header.
constexpr const char* kIniNullSectionName = "(null)";

struct tIniItem {
  char* key;       // trimmed
  char* value;     // trimmed, enclosing quotes removed
  int32_t line;    // 1-based line in the file, -1 when made in memory
  uint32_t quote;  // 0, 34 or 39: the value is written between two of these
};

struct tIniSection {
  char* name;       // trimmed
  tIniArray items;  // tIniItem*
  uint32_t tag;
  int32_t line;     // line of the header, -1 when made in memory
};

struct tIniDocument {
  tIniArray sections;          // tIniSection*, file order then creation order
  tIniSection* cachedSection;  // found by the last successful iniFindSection; tried first
  uint32_t tag;                // copied into each new section
  uint32_t mergeDuplicates;    // repeated sections continue, repeated keys replace
  uint32_t caseSensitive;      // names compared byte for byte
  int32_t lastLookupLine;      // line of the item found by the last successful iniGetValue
  int32_t lineWidth;           // output width for long values, -1 unlimited
  uint32_t breakChar;          // preferred break character of long values, 0 none
  uint32_t writeFlags;
  uint32_t readFlags;
  int32_t firstBadLine;        // first malformed line of the last read, -1 none
  char* path;                  // UTF-8 path last written, none before a write
  char16_t* pathW;             // UTF-16 path last read, none before a read
  uint64_t fileTime;           // last-write time at the last read or write
};

// A new document with the default settings, or none when memory runs out.
tIniDocument* iniDocCreate();
// Frees the document with its sections, items and strings; none is allowed.
void iniDocDestroy(tIniDocument* document);

// Negative, zero or positive: leading and trailing white space and letter case ignored, inner
// white space exact; a missing name sorts first.
int iniCompareNames(const char* left, const char* right);
// True when the names match under the document's comparison.
bool iniNamesMatch(const tIniDocument* document, const char* left, const char* right);
// The name as the document's comparison sees it: as it is, or else without leading and trailing
// white space and upper-cased. Two names match exactly when these texts are equal, so the
// checks that compare large documents can look names up in a hash table.
std::string iniComparableName(const tIniDocument* document, const char* name);

// The first section of that name, the cached one first; none when nothing matches.
tIniSection* iniFindSection(tIniDocument* document, const char* name);
// 1 and the value (owned by the document) when found; else 0 and *value set to none.
int iniGetValue(tIniDocument* document, const char* section, const char* key, const char** value);
// 1 when stored, 0 when an array could not grow, -6 for an empty section name or key, -12.
int iniSetValue(tIniDocument* document, const char* section, const char* key, const char* value, uint32_t quote);
// 1 when an item was removed, 0 when the section or the key does not exist.
int iniRemoveItem(tIniDocument* document, const char* section, const char* key);

// Sections and items by 1-based position.
inline uint32_t iniSectionCount(const tIniDocument* document) { return iniArrayCount(&document->sections); }
inline tIniSection* iniSectionAt(const tIniDocument* document, uint32_t position) {
  return static_cast<tIniSection*>(iniArrayAt(&document->sections, position));
}
inline uint32_t iniItemCount(const tIniSection* section) { return iniArrayCount(&section->items); }
inline tIniItem* iniItemAt(const tIniSection* section, uint32_t position) {
  return static_cast<tIniItem*>(iniArrayAt(&section->items, position));
}
// Position of the first section of that name, without the cache; 0 when none.
uint32_t iniFindSectionPosition(const tIniDocument* document, const char* name);
// Position of the first item of that key in the section; 0 when none.
uint32_t iniFindItemPosition(const tIniDocument* document, const tIniSection* section, const char* key);
// Takes the section at the position out of the document (clearing the cache if it is that one)
// and returns it; the caller frees it with iniSectionDestroy.
tIniSection* iniDetachSection(tIniDocument* document, uint32_t position);
void iniSectionDestroy(tIniSection* section);
void iniItemDestroy(tIniItem* item);
// Frees every section of the document and forgets the cached section; settings stay.
void iniDocClearSections(tIniDocument* document);

// New sections and items (names and value trimmed copies), not linked anywhere; none on -12.
tIniSection* iniSectionCreate(const char* name, uint32_t tag, int32_t line);
tIniItem* iniItemCreate(const char* key, const char* value, int32_t line, uint32_t quote);

// 1 when the text is optional white space, at most one sign directly before the digits, one or
// more decimal digits and optional white space, with a magnitude of at most 4294967295; the
// outputs are written only then. The negative flag is set by "-" even for zero.
int iniParseDecimal(const char* text, uint32_t* magnitude, int* negative);
// 0 and a new heap string (freed by the caller with iniFree) with TAB, LF, '"' and '\' escaped
// as \t \n \" \\ and every other control character as \xhh; -12 when memory runs out.
int iniEscapeString(const char* text, char** escaped);

}  // namespace nIniReference
