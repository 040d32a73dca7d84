// Document, sections and items of the INI engine: creation, lookup, change and removal.
#include <cstddef>
#include <cstring>

#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniItem.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"
#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

// Holds an INI document in memory: the document owns an array of sections, each section an array
// of items, and positions in both count from 1, with 0 for not found. A lookup tries the cached
// section, then the table of section names, then the section's table of keys. Every removal or
// renaming has to keep array, table and cached section in step. An item lies in its own allocation
// or in a block of its section, with its texts behind it until one is replaced by a separate
// allocation; freeing depends on telling these cases apart by address.
tIniDocument* iniDocCreate() {
  // The memory starts zeroed, so only fields whose initial value is not zero are set below.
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

namespace {
// Where an item's own key and value texts sit: right behind the structure, the key first.
char* inlineKey(tIniItem* item) { return reinterpret_cast<char*>(item + 1); }
bool keyIsInline(tIniItem* item) { return item->key == inlineKey(item); }
// A separate block can never start inside the item's block, so the address decides.
bool valueIsInline(tIniItem* item) {
  // Measures the key as it is now, so a key must not be shortened while its value is still inline.
  // For the key "ab" an inline value starts 3 bytes after the key.
  return keyIsInline(item) && item->value == item->key + std::strlen(item->key) + 1;
}
}  // namespace

namespace {
// Fills a piece of memory of itemSize(keyLength, valueLength) bytes as an item.
tIniItem* placeItem(void* memory, const char* key, size_t keyLength, const char* value, size_t valueLength,
                    int32_t line, uint32_t quote, uint32_t inSectionBlock) {
  tIniItem* item = static_cast<tIniItem*>(memory);
  item->key = inlineKey(item);
  // memcpy may not be given a null pointer even for zero bytes, so an empty text skips it.
  if (keyLength != 0) std::memcpy(item->key, key, keyLength);
  item->key[keyLength] = '\0';
  item->value = item->key + keyLength + 1;
  if (valueLength != 0) std::memcpy(item->value, value, valueLength);
  item->value[valueLength] = '\0';
  item->line = line;
  item->quote = quote;
  item->inSectionBlock = inSectionBlock;
  return item;
}

// Bytes of an item with its texts; 0 when the lengths cannot be.
size_t itemSize(size_t keyLength, size_t valueLength) {
  // With each length held to a quarter of the range, the sum below cannot wrap around.
  if (keyLength > SIZE_MAX / 4 || valueLength > SIZE_MAX / 4) return 0;
  // The 2 is for the terminators: key "ab" and value "7" need 5 bytes behind the structure.
  return sizeof(tIniItem) + keyLength + valueLength + 2;
}

// A section's item blocks: a chain, the newest first, each twice the size of the one before up
// to a limit, so a section of n items costs O(log n) allocations and little unused room. The
// first block is small: a description's sections hold a handful of short items, and a database
// keeps thousands of them.
struct tItemBlock {
  tItemBlock* next;
  size_t size;  // bytes of data
  size_t used;
  // Really as long as size says: the block is allocated with that many bytes from here on. The
  // alignment lets an item start at the first byte.
  alignas(tIniItem) unsigned char data[1];
};
constexpr size_t kFirstItemBlock = 128;
constexpr size_t kLargestItemBlock = 64 * 1024;

// Hands out room from the newest block only; what is left in older ones stays unused. Single
// pieces are never given back, the whole chain goes in freeBlocks. Null when memory runs out, with
// the chain unchanged.
void* takeFromBlocks(tIniSection* section, size_t size) {
  constexpr size_t kAlign = alignof(tIniItem);
  // Rounds up to a multiple of the alignment, so used stays one too and the next item starts
  // aligned. With an alignment of 8, a request of 45 bytes takes 48.
  size = (size + kAlign - 1) / kAlign * kAlign;
  tItemBlock* block = static_cast<tItemBlock*>(section->itemBlocks);
  if (block == nullptr || block->size - block->used < size) {
    // Data sizes run 128, 256, 512 and so on up to 65536. An item larger than the size due gets a
    // block of exactly its own size, even above the limit.
    size_t dataSize = block == nullptr ? kFirstItemBlock : block->size * 2;
    if (dataSize > kLargestItemBlock) dataSize = kLargestItemBlock;
    if (dataSize < size) dataSize = size;
    if (dataSize > SIZE_MAX - sizeof(tItemBlock)) return nullptr;
    tItemBlock* grown = static_cast<tItemBlock*>(iniMalloc(offsetof(tItemBlock, data) + dataSize));
    if (grown == nullptr) return nullptr;
    grown->next = block;
    grown->size = dataSize;
    grown->used = 0;
    section->itemBlocks = grown;
    block = grown;
  }
  void* memory = block->data + block->used;
  block->used += size;
  return memory;
}

void freeBlocks(tIniSection* section) {
  tItemBlock* block = static_cast<tItemBlock*>(section->itemBlocks);
  while (block != nullptr) {
    // Read before the block holding it is freed.
    tItemBlock* next = block->next;
    iniFree(block);
    block = next;
  }
  section->itemBlocks = nullptr;
}
}  // namespace

// Takes both texts exactly as given, without trimming. The item has its own allocation, which
// iniItemDestroy frees.
tIniItem* iniItemCreateRange(const char* key, size_t keyLength, const char* value, size_t valueLength,
                             int32_t line, uint32_t quote) {
  const size_t size = itemSize(keyLength, valueLength);
  void* memory = size != 0 ? iniMalloc(size) : nullptr;
  if (memory == nullptr) return nullptr;
  return placeItem(memory, key, keyLength, value, valueLength, line, quote, 0);
}

// The item's memory belongs to the section's blocks, so the item must not outlive the section.
// Destroying it frees only texts that were replaced by separate allocations.
tIniItem* iniItemCreateInSection(tIniSection* section, const char* key, size_t keyLength, const char* value,
                                 size_t valueLength, int32_t line, uint32_t quote) {
  const size_t size = itemSize(keyLength, valueLength);
  void* memory = size != 0 ? takeFromBlocks(section, size) : nullptr;
  if (memory == nullptr) return nullptr;
  return placeItem(memory, key, keyLength, value, valueLength, line, quote, 1);
}

// Takes ownership of value, which must come from the engine's allocator as it is later passed to
// iniFree. The room of a replaced inline value stays unused until the item's memory goes.
void iniItemReplaceValue(tIniItem* item, char* value) {
  if (!valueIsInline(item)) iniFree(item->value);
  item->value = value;
}

// Cuts the key to its first keyLength characters and gives the item a new value, which it then
// owns. A separate key is copied before anything changes, so on false the item is intact and value
// still belongs to the caller.
bool iniItemSetJoined(tIniItem* item, char* value, size_t keyLength) {
  char* key = nullptr;
  if (!keyIsInline(item)) {
    key = iniCopyRange(item->key, keyLength);
    if (key == nullptr) return false;
  }
  iniItemReplaceValue(item, value);  // while the key is whole: it tells where an inline value is
  if (key == nullptr) {
    item->key[keyLength] = '\0';
  } else {
    iniFree(item->key);
    item->key = key;
  }
  return true;
}

void iniItemDestroy(tIniItem* item) {
  if (item == nullptr) return;
  // The value goes first, because the test for an inline value reads the key.
  if (!valueIsInline(item)) iniFree(item->value);
  if (!keyIsInline(item)) iniFree(item->key);
  // An item in a section block is left for freeBlocks.
  if (item->inSectionBlock == 0) iniFree(item);
}

void iniSectionDestroy(tIniSection* section) {
  if (section == nullptr) return;
  for (uint32_t i = 1; i <= iniItemCount(section); ++i) iniItemDestroy(iniItemAt(section, i));
  iniArrayFree(&section->items);
  iniIndexFree(&section->keyIndex);
  // Must follow the loop above, which still reads items lying in these blocks to find their
  // separate texts.
  freeBlocks(section);
  iniFree(section->name);
  iniFree(section);
}

// Empties the document but keeps its paths and settings.
void iniDocClearSections(tIniDocument* document) {
  for (uint32_t i = 1; i <= iniSectionCount(document); ++i) iniSectionDestroy(iniSectionAt(document, i));
  iniArrayFree(&document->sections);
  iniIndexFree(&document->sectionIndex);
  // It would otherwise point at a freed section.
  document->cachedSection = nullptr;
}

void iniDocDestroy(tIniDocument* document) {
  if (document == nullptr) return;
  iniDocClearSections(document);
  iniFree(document->path);
  iniFree(document->pathW);
  iniFree(document);
}

tIniSection* iniSectionCreateRange(const char* name, size_t length, uint32_t tag, int32_t line) {
  tIniSection* section = static_cast<tIniSection*>(iniCalloc(1, sizeof(tIniSection)));
  if (section == nullptr) return nullptr;
  section->name = iniCopyRange(name, length);
  if (section->name == nullptr) {
    // The section is not in any document yet, so it is released here.
    iniFree(section);
    return nullptr;
  }
  section->tag = tag;
  section->line = line;
  return section;
}

// Trims the name before copying it, unlike iniSectionCreateRange, which keeps the range as given.
tIniSection* iniSectionCreate(const char* name, uint32_t tag, int32_t line) {
  const char* begin;
  size_t length;
  iniTrimBounds(name, &begin, &length);
  return iniSectionCreateRange(begin, length, tag, line);
}

tIniItem* iniItemCreate(const char* key, const char* value, int32_t line, uint32_t quote) {
  const char* keyBegin;
  size_t keyLength;
  const char* valueBegin;
  size_t valueLength;
  iniTrimBounds(key, &keyBegin, &keyLength);
  iniTrimBounds(value, &valueBegin, &valueLength);
  return iniItemCreateRange(keyBegin, keyLength, valueBegin, valueLength, line, quote);
}

uint32_t iniFindSectionPosition(const tIniDocument* document, const char* name) {
  if (name == nullptr) return 0;
  // The table is a cache of the sections array: filling it changes nothing a caller can see.
  tIniDocument* indexed = const_cast<tIniDocument*>(document);
  return iniIndexFind(&indexed->sectionIndex, &document->sections, iniSectionNameOf, document->caseSensitive != 0,
                      name, std::strlen(name));
}

uint32_t iniFindItemPosition(const tIniDocument* document, const tIniSection* section, const char* key) {
  if (key == nullptr) return 0;
  // The table is a cache of the items array: filling it changes nothing a caller can see.
  tIniSection* indexed = const_cast<tIniSection*>(section);
  return iniIndexFind(&indexed->keyIndex, &section->items, iniItemKeyOf, document->caseSensitive != 0, key,
                      std::strlen(key));
}

tIniSection* iniFindSection(tIniDocument* document, const char* name) {
  tIniSection* cached = document->cachedSection;
  // The cached section wins over the table, so among sections of equal name this may give another
  // one than iniFindSectionPosition. A name that is not found leaves the cache alone.
  if (cached != nullptr && iniNamesMatch(document, cached->name, name)) return cached;
  const uint32_t position = iniFindSectionPosition(document, name);
  if (position == 0) return nullptr;
  document->cachedSection = iniSectionAt(document, position);
  return document->cachedSection;
}

// Hands the section over to the caller, who has to destroy it. Null when there is none at the
// position.
tIniSection* iniDetachSection(tIniDocument* document, uint32_t position) {
  tIniSection* section = iniSectionAt(document, position);
  if (section == nullptr) return nullptr;
  iniArrayRemoveRange(&document->sections, position, 1);
  // Called after the array has closed the gap, with the position and name the section had before.
  iniIndexRemoved(&document->sectionIndex, &document->sections, iniSectionNameOf, position, section->name);
  if (document->cachedSection == section) document->cachedSection = nullptr;
  return section;
}

int iniRenameSection(tIniDocument* document, uint32_t position, const char* name) {
  tIniSection* section = iniSectionAt(document, position);
  if (section == nullptr) return kIniNotFound;
  char* copy = iniCopyTrimmed(name);
  // Nothing has changed yet, so the section keeps its old name when memory runs out.
  if (copy == nullptr) return kIniOutOfMemory;
  char* old = section->name;
  section->name = copy;
  iniIndexRenamed(&document->sectionIndex, &document->sections, iniSectionNameOf, position, old);
  // Freed last: the table update needs the old name, and the name passed in may itself point into
  // it.
  iniFree(old);
  return 0;
}

// Gives 1 when found, otherwise 0 with a null value. The text stays owned by the item, so the
// pointer holds only until that item is changed or removed. Only a hit updates lastLookupLine.
int iniGetValue(tIniDocument* document, const char* section, const char* key, const char** value) {
  *value = nullptr;
  tIniSection* found = iniFindSection(document, section);
  if (found == nullptr) return 0;
  const uint32_t position = iniFindItemPosition(document, found, key);
  if (position == 0) return 0;
  const tIniItem* item = iniItemAt(found, position);
  *value = item->value;
  document->lastLookupLine = item->line;
  return 1;
}

namespace {
// Replaces an existing item's value, or appends a new item; 1, 0 (array full) or -12.
int storeItem(tIniDocument* document, tIniSection* section, const char* key, const char* value, uint32_t quote) {
  const uint32_t position = iniFindItemPosition(document, section, key);
  // Without mergeDuplicates an existing key is not overwritten: a second item of the same key is
  // appended.
  if (position != 0 && document->mergeDuplicates != 0) {
    tIniItem* item = iniItemAt(section, position);
    char* copy = iniCopyTrimmed(value);
    // Copied before the old value is released, so a failure leaves the item unchanged.
    if (copy == nullptr) return kIniOutOfMemory;
    iniItemReplaceValue(item, copy);
    item->quote = quote;
    return 1;
  }
  // Line -1 marks an item that was set by a call and not read from a line of a file.
  tIniItem* item = iniItemCreate(key, value, -1, quote);
  if (item == nullptr) return kIniOutOfMemory;
  if (iniArrayAppend(&section->items, item) == 0) {
    // The array did not take the item, so nobody else would free it.
    iniItemDestroy(item);
    return 0;
  }
  return 1;
}
}  // namespace

// Gives 1 when the item is stored, 0 when an array takes no more entries, and a negative code for
// an empty name or lack of memory.
int iniSetValue(tIniDocument* document, const char* section, const char* key, const char* value, uint32_t quote) {
  if (section == nullptr || *section == '\0' || key == nullptr || *key == '\0') return kIniEmptyName;
  tIniSection* target = iniFindSection(document, section);
  tIniSection* created = nullptr;
  if (target == nullptr) {
    created = iniSectionCreate(section, document->tag, -1);
    if (created == nullptr) {
      document->cachedSection = nullptr;
      return kIniOutOfMemory;
    }
    target = created;
  }
  // A new section gets its item before it joins the document, so no empty section shows up if the
  // store fails.
  const int stored = storeItem(document, target, key, value, quote);
  if (created == nullptr) {
    if (stored < 0) document->cachedSection = nullptr;
    return stored;
  }
  // A section made for an item that could not be kept is dropped again: a failed store leaves
  // the document as it was.
  if (stored <= 0 || iniArrayAppend(&document->sections, created) == 0) {
    // Takes the item with it when the item was stored but the document's array had no room for the
    // section.
    iniSectionDestroy(created);
    if (stored < 0) document->cachedSection = nullptr;
    // When the item was kept but the section was not, stored is 1 and the result must still be 0.
    return stored < 0 ? stored : 0;
  }
  document->cachedSection = created;
  return 1;
}

// Removes one item of that key and gives 1, or 0 when section or key is not found. A section left
// without items stays in the document.
int iniRemoveItem(tIniDocument* document, const char* section, const char* key) {
  tIniSection* found = iniFindSection(document, section);
  if (found == nullptr) return 0;
  const uint32_t position = iniFindItemPosition(document, found, key);
  if (position == 0) return 0;
  tIniItem* item = iniItemAt(found, position);
  iniArrayRemoveRange(&found->items, position, 1);
  iniIndexRemoved(&found->keyIndex, &found->items, iniItemKeyOf, position, item->key);
  // Has to come last, as the table update above reads the key out of the item.
  iniItemDestroy(item);
  return 1;
}

}  // namespace nKqTalvoren_16_2
