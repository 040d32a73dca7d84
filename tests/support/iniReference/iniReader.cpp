// Loading a document: encoding check, the line loop, and the file and memory sources.
#include "support/iniReference/iniReader.h"

#include <cstring>

#include "support/iniReference/iniLoad.h"
#include "support/iniReference/iniLineReader.h"
#include "support/iniReference/iniMemory.h"
#include "support/iniReference/iniText.h"

namespace nIniReference {

namespace {

// Loads a document from a stream or from memory through one pair of callbacks, read and seek.
// iniDocReadStream checks the first bytes for an encoding mark, seeks to where the text starts and
// hands over to loadLines. That empties the document, then reads whole lines into growing buffers,
// classifies them with iniParseLine and applies them with iniLoadLine. Once the text is in,
// numbered continuation items are joined. Negative results end the load and are passed up to the
// caller.
size_t streamRead(void* context, void* buffer, size_t size, int* failed) {
  std::FILE* stream = static_cast<std::FILE*>(context);
  const size_t count = std::fread(buffer, 1, size, stream);
  if (std::ferror(stream)) *failed = 1;
  return count;
}
int streamSeek(void* context, long offset) { return std::fseek(static_cast<std::FILE*>(context), offset, SEEK_SET); }

size_t memoryRead(void* context, void* buffer, size_t size, int* failed) {
  tIniMemorySource* state = static_cast<tIniMemorySource*>(context);
  const size_t left = state->size - state->position;
  // With 10 bytes of data and the position at 8, a request for 4 copies 2; the next request
  // returns 0, which marks the end.
  const size_t count = size < left ? size : left;
  // A source without data has a null pointer, which must not reach memcpy.
  if (count != 0) std::memcpy(buffer, state->data + state->position, count);
  state->position += count;
  return count;
}
int memorySeek(void* context, long offset) {
  tIniMemorySource* state = static_cast<tIniMemorySource*>(context);
  // An offset equal to the size is allowed: a source of just the three bytes EF BB BF is
  // positioned at 3 and reads as empty.
  if (offset < 0 || size_t(offset) > state->size) return -1;
  state->position = size_t(offset);
  return 0;
}

// Where the text starts after a byte order mark, or -3 for UTF-16 and UTF-32 marks.
int32_t textStart(const unsigned char* head, size_t count) {
  // The count is tested before the bytes, since a short source leaves the rest of head unset.
  if (count == 4 && ((head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0) ||
                     (head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF))) {
    return kIniUnsupportedEncoding;
  }
  if (count >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return 3;
  if (count >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
    return kIniUnsupportedEncoding;
  }
  return 0;
}

// Four buffers of one capacity: the line and the three outputs of iniParseLine.
struct tWorkBuffers {
  char* line;
  char* section;
  char* key;
  char* value;
  size_t capacity;
};

void freeBuffers(tWorkBuffers* buffers) {
  iniFree(buffers->line);
  iniFree(buffers->section);
  iniFree(buffers->key);
  iniFree(buffers->value);
}

// Grows each buffer to capacity bytes, keeping the line's contents; false when memory runs out.
bool growBuffers(tWorkBuffers* buffers, size_t capacity) {
  char** all[] = {&buffers->line, &buffers->section, &buffers->key, &buffers->value};
  for (char** buffer : all) {
    // A failed realloc leaves the old block in place, still owned by the struct, so freeBuffers
    // can release it. Null pointers on the first call make this a plain allocation.
    char* grown = static_cast<char*>(iniRealloc(*buffer, capacity));
    if (grown == nullptr) return false;
    *buffer = grown;
  }
  // Set last, so after a partial failure capacity still understates no buffer: all four hold at
  // least that much.
  buffers->capacity = capacity;
  return true;
}

// Reads one whole line, doubling the buffers while it goes on; 0 or a negative result.
int32_t readWholeLine(tIniLineReader* reader, tWorkBuffers* buffers) {
  size_t length = 0;
  for (;;) {
    size_t stored = 0;
    // One byte of the capacity is held back. With 256 bytes the first piece gets room for 255;
    // after doubling to 512 the next one gets 512 - 1 - 255 = 256.
    const int32_t result = iniReadLine(reader, buffers->line + length, buffers->capacity - 1 - length, &stored);
    if (result < 0) return result;
    length += stored;
    if (reader->endOfLine || reader->endOfFile) return 0;
    // The first test keeps the doubling from wrapping around. All four buffers grow together
    // because iniParseLine needs each output to be as large as the line.
    if (buffers->capacity > SIZE_MAX / 2 || !growBuffers(buffers, buffers->capacity * 2)) return kIniOutOfMemory;
  }
}

}  // namespace

void iniStreamSource(tIniByteSource* source, std::FILE* stream) {
  source->context = stream;
  source->read = streamRead;
  source->seek = streamSeek;
}

void iniMemorySource(tIniByteSource* source, tIniMemorySource* state, const void* data, size_t size) {
  state->data = static_cast<const unsigned char*>(data);
  state->size = data == nullptr ? 0 : size;
  state->position = 0;
  source->context = state;
  source->read = memoryRead;
  source->seek = memorySeek;
}

// Keeps the document's settings; replaces its sections with the source's.
static int32_t loadLines(tIniDocument* document, tIniByteSource* source) {
  // The old sections are gone from here on, so a load that fails later leaves the document with
  // what was read up to then.
  iniDocClearSections(document);
  document->firstBadLine = -1;
  // Null pointers let freeBuffers run even when the reader could not be allocated and no buffer
  // was grown.
  tWorkBuffers buffers = {};
  tIniLineReader* reader = static_cast<tIniLineReader*>(iniMalloc(sizeof(tIniLineReader)));
  int32_t result = reader != nullptr && growBuffers(&buffers, 256) ? 0 : kIniOutOfMemory;
  if (result == 0) iniLineReaderInit(reader, source);
  tIniLoadState state;
  state.document = document;
  state.current = nullptr;
  while (result == 0) {
    result = readWholeLine(reader, &buffers);
    if (result < 0 || reader->endOfFile) break;
    const int32_t kind = iniParseLine((document->readFlags & kIniReadColonAndOrphans) != 0, buffers.line,
                                      buffers.section, buffers.key, buffers.value);
    result = iniLoadLine(&state, kind, reader->completedLines, buffers.section, buffers.key, buffers.value);
  }
  freeBuffers(&buffers);
  iniFree(reader);
  // Joining frees items that the maps in state still point at, so it must follow the last
  // iniLoadLine. It is skipped after an error.
  return result < 0 ? result : iniJoinContinuations(document);
}

int32_t iniDocReadStream(tIniDocument* document, tIniByteSource* source) {
  unsigned char head[4];
  int failed = 0;
  const size_t count = source->read(source->context, head, sizeof head, &failed);
  if (failed != 0) return kIniStreamError;
  // Read, encoding and seek failures return before loadLines, so they leave the existing sections
  // alone.
  const int32_t start = textStart(head, count);
  if (start < 0) return start;
  // The check consumed up to four bytes, so the source is repositioned even when there is no mark
  // and start is 0.
  if (source->seek(source->context, start) != 0) return kIniSeekFailed;
  return loadLines(document, source);
}

int32_t iniDocReadMemory(tIniDocument* document, const void* data, size_t size) {
  tIniByteSource source;
  tIniMemorySource state;
  iniMemorySource(&source, &state, data, size);
  return iniDocReadStream(document, &source);
}

}  // namespace nIniReference
