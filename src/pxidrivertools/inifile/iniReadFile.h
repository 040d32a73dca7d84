// Loading a document from a file with a limit on the file's size.
#pragma once
#include <cstdint>

#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

// The file is larger than the reader was allowed to read; nothing of it was read.
constexpr int32_t kIniFileTooLarge = -27;

// iniDocReadFile for a file of at most maxBytes bytes. A larger file gives kIniFileTooLarge and
// leaves the document untouched; fileSize (when given) then holds the file's size.
int32_t iniDocReadFileAtMost(tIniDocument* document, const char16_t* path, uint64_t maxBytes, uint64_t* fileSize);

}  // namespace nKqTalvoren_16_2
