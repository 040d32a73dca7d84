// Loading a document from a file: the file is opened by its UTF-16 path and read as a stream.
#include <cerrno>
#include <cstring>

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {

namespace {
char16_t* copyWide(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  if (length >= SIZE_MAX / sizeof(char16_t)) return nullptr;
  char16_t* copy = static_cast<char16_t*>(iniMalloc((length + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  return copy;
}
}  // namespace

int32_t iniDocReadFile(tIniDocument* document, const char16_t* path) {
  if (path == nullptr || path[0] == 0) return kIniNotFound;
  errno = 0;
  std::FILE* stream = nWinlap::openStreamW(path, "rb");
  uint64_t fileTime = 0;
  if (stream == nullptr) {
    // Running out of memory is no verdict on the file: callers must not take it as missing.
    if (errno == ENOMEM) return kIniOutOfMemory;
    return nWinlap::findFileW(path, &fileTime) ? kIniCannotOpenForReading : kIniNotFound;
  }
  if (!nWinlap::findFileW(path, &fileTime)) fileTime = 0;
  tIniByteSource source;
  iniStreamSource(&source, stream);
  int32_t result = iniDocReadStream(document, &source);
  if (result == 0) {
    char16_t* copy = copyWide(path);
    if (copy == nullptr) {
      result = kIniOutOfMemory;
    } else {
      iniFree(document->pathW);
      document->pathW = copy;
      document->fileTime = fileTime;
    }
  }
  std::fclose(stream);
  return result;
}

}  // namespace nKqTalvoren_16_2
