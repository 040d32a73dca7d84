// Loading an INI document. The text format read here is the format of the library's data
// files: every rule of it matters to files already in the field.
//
// The loader reads from a byte source, so that text held in memory can be loaded as well as a
// file; iniDocReadFile opens the file and hands it over as a stream source.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/iniReference/tIniDocument.h"

namespace nIniReference {

// Kinds of a line (iniParseLine).
constexpr int32_t kIniLineComment = 0;
constexpr int32_t kIniLineSection = 1;
constexpr int32_t kIniLineKeyValue = 2;
constexpr int32_t kIniLineMalformed = 3;
constexpr int32_t kIniLineKeyEmptyValue = 4;

// A sequential source of bytes that can go back to its start.
struct tIniByteSource {
  void* context;
  // Reads up to size bytes into buffer and returns how many; sets *failed to non-zero when the
  // source reports an error.
  size_t (*read)(void* context, void* buffer, size_t size, int* failed);
  // Positions the source offset bytes after its start; 0 on success.
  int (*seek)(void* context, long offset);
};

// A source over an open binary C stream.
void iniStreamSource(tIniByteSource* source, std::FILE* stream);

// A source over bytes in memory; state must outlive the source.
struct tIniMemorySource {
  const unsigned char* data;
  size_t size;
  size_t position;
};
void iniMemorySource(tIniByteSource* source, tIniMemorySource* state, const void* data, size_t size);

// Classifies one line. The three out buffers must each hold strlen(line) + 1 bytes; they get
// the header's name, or the key and the trimmed value (quotes not yet stripped).
int32_t iniParseLine(int colonIsSeparator, const char* line, char* section, char* key, char* value);

// Checks the encoding, then replaces the document's sections with those of the source.
int32_t iniDocReadStream(tIniDocument* document, tIniByteSource* source);
// iniDocReadStream over bytes in memory.
int32_t iniDocReadMemory(tIniDocument* document, const void* data, size_t size);

}  // namespace nIniReference
