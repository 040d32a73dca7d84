// Loading a document from a file: the file is opened by its UTF-16 path, read whole with one
// read and parsed from memory.
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// Opening, reading and closing are the only round trips to the file system: size and time come
// from the open file, and the whole file is read at once and parsed from memory.
int32_t readOpenFile(tIniDocument* document, std::FILE* stream, uint64_t maxBytes, uint64_t* fileSize,
                     uint64_t* fileTime) {
  uint64_t size = 0;
  if (!nWinlap::describeStream(stream, &size, fileTime)) {
    // The system cannot tell: read the stream as it comes, without a time.
    *fileTime = 0;
    tIniByteSource source;
    iniStreamSource(&source, stream);
    return iniDocReadStream(document, &source);
  }
  if (fileSize != nullptr) *fileSize = size;
  if (size > maxBytes) return kIniFileTooLarge;
  if (size >= SIZE_MAX) return kIniOutOfMemory;
  // At least one byte, so that an empty file needs no allocation of its own kind.
  unsigned char* bytes = static_cast<unsigned char*>(iniMalloc(size_t(size) + 1));
  if (bytes == nullptr) return kIniOutOfMemory;
  // Unbuffered, the stream hands the request to the system as one read straight into the buffer,
  // without sizing or filling a stream buffer of its own first.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  const size_t count = size == 0 ? 0 : std::fread(bytes, 1, size_t(size), stream);
  int32_t result = kIniStreamError;
  if (!std::ferror(stream)) result = iniDocReadMemory(document, bytes, count);
  iniFree(bytes);
  return result;
}

}  // namespace

int32_t iniDocReadFileAtMost(tIniDocument* document, const char16_t* path, uint64_t maxBytes, uint64_t* fileSize) {
  if (path == nullptr || path[0] == 0) return kIniNotFound;
  errno = 0;
  std::FILE* stream = nWinlap::openStreamW(path, "rb");
  uint64_t fileTime = 0;
  if (stream == nullptr) {
    // Running out of memory is no verdict on the file: callers must not take it as missing.
    if (errno == ENOMEM) return kIniOutOfMemory;
    return nWinlap::findFileW(path, &fileTime) ? kIniCannotOpenForReading : kIniNotFound;
  }
  // For a file that nobody writes meanwhile, the open file's last-write time is the one a file
  // search on its path reports, so the search is not made.
  int32_t result = readOpenFile(document, stream, maxBytes, fileSize, &fileTime);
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
  std::fclose(stream);
  return result;
}

int32_t iniDocReadFile(tIniDocument* document, const char16_t* path) {
  return iniDocReadFileAtMost(document, path, UINT64_MAX, nullptr);
}

}  // namespace nKqTalvoren_16_2
