// Loading a document from a file: the file is opened by its UTF-16 path, read whole with one
// read and parsed from memory.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "pxidrivertools/inifile/iniReadFile.h"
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

// A file whose size the system cannot tell: read in growing pieces until it ends, then parsed.
int32_t readUnsizedFile(tIniDocument* document, nWinlap::tReadHandle file) {
  size_t capacity = 4096;
  size_t used = 0;
  unsigned char* bytes = static_cast<unsigned char*>(iniMalloc(capacity));
  if (bytes == nullptr) return kIniOutOfMemory;
  for (;;) {
    size_t count = 0;
    if (!nWinlap::readBytes(file, bytes + used, capacity - used, &count)) {
      iniFree(bytes);
      return kIniStreamError;
    }
    used += count;
    if (used < capacity) break;
    if (capacity > SIZE_MAX / 2) {
      iniFree(bytes);
      return kIniOutOfMemory;
    }
    unsigned char* grown = static_cast<unsigned char*>(iniRealloc(bytes, capacity * 2));
    if (grown == nullptr) {
      iniFree(bytes);
      return kIniOutOfMemory;
    }
    bytes = grown;
    capacity *= 2;
  }
  const int32_t result = iniDocReadMemory(document, bytes, used);
  iniFree(bytes);
  return result;
}

// Opening, reading and closing are the only round trips to the file system: size and time come
// from the open file, and the whole file is read at once and parsed from memory.
int32_t readOpenFile(tIniDocument* document, nWinlap::tReadHandle file, uint64_t maxBytes, uint64_t* fileSize,
                     uint64_t* fileTime) {
  uint64_t size = 0;
  if (!nWinlap::describeRead(file, &size, fileTime)) {
    // The system cannot tell: read the file as it comes, without a time.
    *fileTime = 0;
    return readUnsizedFile(document, file);
  }
  if (fileSize != nullptr) *fileSize = size;
  if (size > maxBytes) return kIniFileTooLarge;
  if (size >= SIZE_MAX) return kIniOutOfMemory;
  // At least one byte, so that an empty file needs no allocation of its own kind.
  unsigned char* bytes = static_cast<unsigned char*>(iniMalloc(size_t(size) + 1));
  if (bytes == nullptr) return kIniOutOfMemory;
  // One read straight into the buffer: a file that grew since it was asked is read as it was.
  size_t count = 0;
  const bool read = size == 0 || nWinlap::readBytes(file, bytes, size_t(size), &count);
  const int32_t result = read ? iniDocReadMemory(document, bytes, count) : kIniStreamError;
  iniFree(bytes);
  return result;
}

// Why a file could not be opened.
int32_t openFailure(const char16_t* path) {
  // Running out of memory is no verdict on the file: callers must not take it as missing.
  if (errno == ENOMEM) return kIniOutOfMemory;
  uint64_t ignored = 0;
  return nWinlap::findFileW(path, &ignored) ? kIniCannotOpenForReading : kIniNotFound;
}

}  // namespace

int32_t iniDocReadFileAtMost(tIniDocument* document, const char16_t* path, uint64_t maxBytes, uint64_t* fileSize) {
  if (path == nullptr || path[0] == 0) return kIniNotFound;
  errno = 0;
  // For a file that nobody writes meanwhile, the open file's last-write time is the one a file
  // search on its path reports, so the search is not made.
  uint64_t fileTime = 0;
  nWinlap::tReadHandle file = nWinlap::openReadW(path);
  if (file == nullptr) return openFailure(path);
  int32_t result = readOpenFile(document, file, maxBytes, fileSize, &fileTime);
  nWinlap::closeRead(file);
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
  // A read that fails once the file is open leaves the document empty: neither the previous
  // file's values nor a part of this one's are there for a caller that does not look at the
  // result. A refused encoding or size is decided before anything is replaced and leaves the
  // document as it was.
  if (result < 0 && result != kIniUnsupportedEncoding && result != kIniFileTooLarge) {
    iniDocClearSections(document);
    document->firstBadLine = -1;
  }
  return result;
}

int32_t iniDocReadFile(tIniDocument* document, const char16_t* path) {
  return iniDocReadFileAtMost(document, path, UINT64_MAX, nullptr);
}

}  // namespace nKqTalvoren_16_2
