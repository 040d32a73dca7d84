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

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "support/iniReference/iniCompare.h"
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
  check(nIniCompare::contentsDiffer(engine, reference).empty());
  check(nIniCompare::lookupsDiffer(engine, reference).empty());
  // The other comparison on the same documents: the name tables must follow the switch.
  engine->caseSensitive ^= 1;
  reference->caseSensitive ^= 1;
  check(nIniCompare::lookupsDiffer(engine, reference).empty());
  if ((settings & 0x08) != 0) check(nIniCompare::storesDiffer(engine, reference).empty());
  else check(nIniCompare::removalsDiffer(engine, reference).empty());
  nEngine::iniDocDestroy(engine);
  nRef::iniDocDestroy(reference);
  return 0;
}
