// Loading a document: encoding check, the line loop, and the stream and memory sources (files are
// opened and read in iniReadFile.cpp).
#include "pxidrivertools/inifile/iniReader.h"

#include <cstdio>
#include <cstring>

#include "pxidrivertools/inifile/iniLoad.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"

namespace nKqTalvoren_16_2 {

namespace {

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
  const size_t count = size < left ? size : left;
  if (count != 0) std::memcpy(buffer, state->data + state->position, count);
  state->position += count;
  return count;
}
int memorySeek(void* context, long offset) {
  tIniMemorySource* state = static_cast<tIniMemorySource*>(context);
  if (offset < 0 || size_t(offset) > state->size) return -1;
  state->position = size_t(offset);
  return 0;
}

// Most files fit the first block; larger ones double it.
constexpr size_t kReadChunk = 4096;

}  // namespace

int32_t iniTextStart(const unsigned char* head, size_t count) {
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

namespace {

// Reads the rest of the source into one heap block (*text, *length bytes); 0, -5002 or -12.
// On a failure the block holds what was read before it: the bytes of a failing read are not
// taken, as a stream's are not trusted then.
int32_t readAll(tIniByteSource* source, char** text, size_t* length) {
  size_t capacity = 0;
  size_t used = 0;
  char* block = nullptr;
  int32_t result = 0;
  for (;;) {
    if (capacity - used < kReadChunk) {
      const size_t grown = capacity == 0 ? 2 * kReadChunk : capacity * 2;
      char* larger = grown > capacity ? static_cast<char*>(iniRealloc(block, grown)) : nullptr;
      if (larger == nullptr) {
        result = kIniOutOfMemory;
        break;
      }
      block = larger;
      capacity = grown;
    }
    int failed = 0;
    const size_t count = source->read(source->context, block + used, capacity - used, &failed);
    if (failed != 0) {
      result = kIniStreamError;
      break;
    }
    if (count == 0) break;
    used += count;
  }
  *text = block;
  *length = used;
  return result;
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

int32_t iniDocReadStream(tIniDocument* document, tIniByteSource* source) {
  unsigned char head[4];
  int failed = 0;
  const size_t count = source->read(source->context, head, sizeof head, &failed);
  if (failed != 0) return kIniStreamError;
  const int32_t start = iniTextStart(head, count);
  if (start < 0) return start;
  if (source->seek(source->context, start) != 0) return kIniSeekFailed;
  char* text = nullptr;
  size_t length = 0;
  const int32_t read = readAll(source, &text, &length);
  // A source that fails part way leaves the lines it delivered whole, as a load that stops there.
  int32_t result = iniLoadText(document, text == nullptr ? "" : text, length, read == 0);
  iniFree(text);
  return result < 0 ? result : read;
}

int32_t iniDocReadMemory(tIniDocument* document, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (bytes == nullptr) size = 0;
  const int32_t start = iniTextStart(bytes, size < 4 ? size : 4);
  if (start < 0) return start;
  if (size == 0) return iniLoadText(document, "", 0, true);
  return iniLoadText(document, reinterpret_cast<const char*>(bytes) + start, size - size_t(start), true);
}

}  // namespace nKqTalvoren_16_2
