// Loading an INI document. The text format read here is the format of the library's data
// files: every rule of it matters to files already in the field.
//
// The loader parses text held in memory in place (iniDocReadMemory); a byte source is read
// whole into memory first (iniDocReadStream). Lines are split and classified by iniLine.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pxidrivertools/inifile/iniLine.h"
#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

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

// Where the text starts in bytes that begin with head (count bytes, at most the first four): 3
// after a UTF-8 byte order mark, else 0; -3 for the UTF-16 and UTF-32 marks, which the reader
// refuses.
int32_t iniTextStart(const unsigned char* head, size_t count);

// Checks the encoding, then replaces the document's sections with those of the source. A source
// that fails part way leaves the lines it delivered whole, unjoined, and gives -5002.
int32_t iniDocReadStream(tIniDocument* document, tIniByteSource* source);
// iniDocReadStream over bytes in memory, parsed where they are (the bytes are only read).
int32_t iniDocReadMemory(tIniDocument* document, const void* data, size_t size);
// Loads the file; on success pathW holds the path and fileTime the file's last-write time.
int32_t iniDocReadFile(tIniDocument* document, const char16_t* path);

}  // namespace nKqTalvoren_16_2
