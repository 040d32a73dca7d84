// The engine against the reference reader on the same bytes. Input: one settings byte, then
// the text. Settings: bits 0-3 are the read flags, bit 4 clears mergeDuplicates, bit 5 sets
// caseSensitive, bit 6 reads through a stream source that hands out at most 7 bytes a call,
// bit 7 makes that source fail once half the text was delivered.
//
// Both must give the same result and the same document: sections in order with name, line
// and tag, items in order with key, value, line and quote, and the first bad line. Then the
// same lookups (by every stored name, and by variants in case and white space), under both
// name comparisons, and the same removals must answer alike on both documents.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "support/iniReference/iniReference.h"

namespace nEngine = nKqTalvoren_16_2;
namespace nRef = nIniReference;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A source over bytes that hands them out in small pieces and may fail at a byte offset; the
// same for both readers, whose source types are alike but distinct.
struct tPieces {
  const unsigned char* data;
  size_t size;
  size_t position;
  size_t failAt;  // SIZE_MAX: never
  static size_t read(void* context, void* buffer, size_t size, int* failed) {
    tPieces* self = static_cast<tPieces*>(context);
    if (self->position >= self->failAt) {
      *failed = 1;
      return 0;
    }
    size_t count = self->size - self->position;
    if (count > size) count = size;
    if (count > 7) count = 7;
    if (self->failAt != SIZE_MAX && count > self->failAt - self->position) count = self->failAt - self->position;
    std::memcpy(buffer, self->data + self->position, count);
    self->position += count;
    return count;
  }
  static int seek(void* context, long offset) {
    tPieces* self = static_cast<tPieces*>(context);
    if (offset < 0 || size_t(offset) > self->size) return -1;
    self->position = size_t(offset);
    return 0;
  }
};

template <class tDocument>
void apply(tDocument* document, uint8_t settings) {
  document->readFlags = settings & 0x0Fu;
  document->mergeDuplicates = (settings & 0x10) == 0 ? 1 : 0;
  document->caseSensitive = (settings & 0x20) != 0 ? 1 : 0;
}

void sameDocuments(const nEngine::tIniDocument* engine, const nRef::tIniDocument* reference) {
  check(engine->firstBadLine == reference->firstBadLine);
  check(nEngine::iniSectionCount(engine) == nRef::iniSectionCount(reference));
  for (uint32_t s = 1; s <= nEngine::iniSectionCount(engine); ++s) {
    const nEngine::tIniSection* a = nEngine::iniSectionAt(engine, s);
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    check(std::strcmp(a->name, b->name) == 0 && a->line == b->line && a->tag == b->tag);
    check(nEngine::iniItemCount(a) == nRef::iniItemCount(b));
    for (uint32_t i = 1; i <= nEngine::iniItemCount(a); ++i) {
      const nEngine::tIniItem* x = nEngine::iniItemAt(a, i);
      const nRef::tIniItem* y = nRef::iniItemAt(b, i);
      check(std::strcmp(x->key, y->key) == 0 && std::strcmp(x->value, y->value) == 0);
      check(x->line == y->line && x->quote == y->quote);
    }
  }
}

// Names to look up: the stored ones and variants that match under one comparison only.
std::vector<std::string> queries(const nRef::tIniDocument* reference, uint32_t section) {
  std::vector<std::string> names;
  const nRef::tIniSection* s = nRef::iniSectionAt(reference, section);
  for (uint32_t i = 1; i <= nRef::iniItemCount(s) && names.size() < 400; ++i) {
    std::string key = nRef::iniItemAt(s, i)->key;
    names.push_back(key);
    names.push_back(" " + key + "\t");
    for (char& c : key) c = char(c ^ ((c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? 0x20 : 0));
    names.push_back(key);
  }
  names.push_back("");
  return names;
}

void sameLookups(nEngine::tIniDocument* engine, nRef::tIniDocument* reference) {
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference); ++s) {
    const std::string name = nRef::iniSectionAt(reference, s)->name;
    for (const std::string& section : {name, " " + name + " "}) {
      check(nEngine::iniFindSectionPosition(engine, section.c_str()) ==
            nRef::iniFindSectionPosition(reference, section.c_str()));
    }
    const nEngine::tIniSection* a = nEngine::iniSectionAt(engine, s);
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    for (const std::string& key : queries(reference, s)) {
      check(nEngine::iniFindItemPosition(engine, a, key.c_str()) == nRef::iniFindItemPosition(reference, b, key.c_str()));
    }
  }
}

// Removes every third key of every section from both, by name; lookups must still agree.
void sameRemovals(nEngine::tIniDocument* engine, nRef::tIniDocument* reference) {
  for (uint32_t s = 1; s <= nRef::iniSectionCount(reference); ++s) {
    const std::string section = nRef::iniSectionAt(reference, s)->name;
    std::vector<std::string> keys;
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    for (uint32_t i = 1; i <= nRef::iniItemCount(b); i += 3) keys.push_back(nRef::iniItemAt(b, i)->key);
    for (const std::string& key : keys) {
      check(nEngine::iniRemoveItem(engine, section.c_str(), key.c_str()) ==
            nRef::iniRemoveItem(reference, section.c_str(), key.c_str()));
    }
  }
  sameDocuments(engine, reference);
  sameLookups(engine, reference);
}

// Sets values on both: new keys, existing keys, a new section; documents must stay equal.
void sameStores(nEngine::tIniDocument* engine, nRef::tIniDocument* reference) {
  const uint32_t sections = nRef::iniSectionCount(reference);
  for (uint32_t s = 1; s <= sections && s <= 4; ++s) {
    const std::string section = nRef::iniSectionAt(reference, s)->name;
    const nRef::tIniSection* b = nRef::iniSectionAt(reference, s);
    std::vector<std::string> keys = {"new key", "NEW KEY "};
    if (nRef::iniItemCount(b) != 0) keys.push_back(nRef::iniItemAt(b, nRef::iniItemCount(b))->key);
    for (const std::string& key : keys) {
      check(nEngine::iniSetValue(engine, section.c_str(), key.c_str(), " set ", 34) ==
            nRef::iniSetValue(reference, section.c_str(), key.c_str(), " set ", 34));
    }
  }
  check(nEngine::iniSetValue(engine, "made", "k", "v", 0) == nRef::iniSetValue(reference, "made", "k", "v", 0));
  sameDocuments(engine, reference);
  sameLookups(engine, reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const unsigned char* text = data + 1;
  const size_t length = size - 1;
  nEngine::tIniDocument* engine = nEngine::iniDocCreate();
  nRef::tIniDocument* reference = nRef::iniDocCreate();
  check(engine != nullptr && reference != nullptr);
  apply(engine, settings);
  apply(reference, settings);
  int32_t engineResult;
  int32_t referenceResult;
  if ((settings & 0x40) != 0) {
    const size_t failAt = (settings & 0x80) != 0 ? length / 2 : SIZE_MAX;
    tPieces enginePieces = {text, length, 0, failAt};
    tPieces referencePieces = enginePieces;
    nEngine::tIniByteSource engineSource = {&enginePieces, tPieces::read, tPieces::seek};
    nRef::tIniByteSource referenceSource = {&referencePieces, tPieces::read, tPieces::seek};
    engineResult = nEngine::iniDocReadStream(engine, &engineSource);
    referenceResult = nRef::iniDocReadStream(reference, &referenceSource);
  } else {
    engineResult = nEngine::iniDocReadMemory(engine, text, length);
    referenceResult = nRef::iniDocReadMemory(reference, text, length);
  }
  check(engineResult == referenceResult);
  check(engine->cachedSection == nullptr);
  sameDocuments(engine, reference);
  sameLookups(engine, reference);
  // The other comparison on the same documents: the name tables must follow the switch.
  engine->caseSensitive ^= 1;
  reference->caseSensitive ^= 1;
  sameLookups(engine, reference);
  if ((settings & 0x08) != 0) sameStores(engine, reference);
  else sameRemovals(engine, reference);
  nEngine::iniDocDestroy(engine);
  nRef::iniDocDestroy(reference);
  return 0;
}
