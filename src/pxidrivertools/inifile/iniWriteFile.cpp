// Writing a document to a file, directly or through a temporary file that replaces the target.
#include <cstdint>
#include <cstring>

#include "pxidrivertools/inifile/iniMemory.h"
#include "pxidrivertools/inifile/iniText.h"
#include "pxidrivertools/inifile/iniWriter.h"
#include "pxidrivertools/winlap/files/kqFiles.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr int kTempNameTries = 1000;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Length of drive and directory: everything up to the last separator, or a drive "X:" alone.
size_t directoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (isSeparator(path[i])) length = i + 1;
  }
  if (length == 0 && path[0] != '\0' && path[1] == ':') length = 2;
  return length;
}

bool equalsIgnoringCase(const char* text, const char* upper) {
  for (; *text != '\0' && *upper != '\0'; ++text, ++upper) {
    if (iniToUpper(static_cast<unsigned char>(*text)) != static_cast<unsigned char>(*upper)) return false;
  }
  return *text == *upper;
}

char* concat(const char* first, size_t firstLength, const char* second) {
  const size_t secondLength = std::strlen(second);
  char* text = static_cast<char*>(iniMalloc(firstLength + secondLength + 1));
  if (text == nullptr) return nullptr;
  std::memcpy(text, first, firstLength);
  std::memcpy(text + firstLength, second, secondLength + 1);
  return text;
}

// Creates "ini$$<n>.TMP" in the target's directory exclusively; 0 and the name, -5, -5003, -12.
int32_t createUniqueTemp(const char* path, char** name) {
  const size_t directory = directoryLength(path);
  for (int n = 0; n < kTempNameTries; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "ini$$%d.%s", n, "TMP");
    char* candidate = concat(path, directory, file);
    if (candidate == nullptr) return kIniOutOfMemory;
    uint32_t error = 0;
    const nWinlap::tCreateNewResult created = nWinlap::createNewFile(candidate, &error);
    if (created == nWinlap::tCreateNewResult::kCreated) {
      *name = candidate;
      return 0;
    }
    iniFree(candidate);
    if (created != nWinlap::tCreateNewResult::kExists) return kIniTempNotCreated;
  }
  return kIniNoFreeTempName;
}

// Whether the target can be written, without changing it: -13 when not. An existing target is
// probed by opening it for update first; only a target that cannot be opened so and that the
// search does not find is created ("wb") and deleted again. Searching first would let a search
// that misses an existing file (one that failed) empty and delete it.
int32_t checkWritable(const char* path) {
  std::FILE* probe = nWinlap::openStream(path, "r+b");
  if (probe != nullptr) {
    std::fclose(probe);
    return 0;
  }
  uint64_t ignored = 0;
  if (nWinlap::findFile(path, &ignored)) return kIniNoAccess;
  probe = nWinlap::openStream(path, "wb");
  if (probe == nullptr) return kIniNoAccess;
  std::fclose(probe);
  nWinlap::removeFile(path);
  return 0;
}

// The whole text of the file, made before any file is touched, so that running out of memory
// or a line too narrow for its item never costs the target its old contents.
struct tFileText {
  char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  bool outOfMemory = false;
};

size_t appendToText(void* context, const void* data, size_t size) {
  tFileText* text = static_cast<tFileText*>(context);
  if (size > text->capacity - text->size) {
    size_t capacity = text->capacity < 256 ? 256 : text->capacity;
    while (capacity - text->size < size) {
      if (capacity > SIZE_MAX / 2) return text->outOfMemory = true, 0;
      capacity *= 2;
    }
    char* grown = static_cast<char*>(iniRealloc(text->data, capacity));
    if (grown == nullptr) return text->outOfMemory = true, 0;
    text->data = grown;
    text->capacity = capacity;
  }
  std::memcpy(text->data + text->size, data, size);
  text->size += size;
  return size;
}

// BOM and document as text; 0 or a negative result, and the text (freed by the caller).
int32_t renderText(const tIniDocument* document, tFileText* text) {
  tIniByteSink sink = {text, appendToText};
  int32_t result = 0;
  if ((document->writeFlags & kIniWriteBom) != 0) {
    static const char kBom[] = "\xEF\xBB\xBF";
    if (sink.write(sink.context, kBom, 3) != 3) result = kIniWriteFailed;
  }
  if (result >= 0) result = iniWriteDocument(document, &sink);
  if (text->outOfMemory) result = kIniOutOfMemory;
  return result < 0 ? result : 0;
}

// Writes the text into the open stream and closes it; 0 or a negative result.
int32_t writeAndClose(const tIniDocument* document, const tFileText& text, std::FILE* stream) {
  int32_t result = 0;
  if (text.size != 0 && std::fwrite(text.data, 1, text.size, stream) != text.size) result = kIniWriteFailed;
  if (result >= 0 && std::fflush(stream) != 0) result = kIniWriteFailed;
  if (result >= 0 && (document->writeFlags & kIniWriteFlushToDisk) != 0) {
    if (std::fflush(stream) != 0 || !nWinlap::flushToDisk(stream)) result = kIniWriteFailed;
  }
  if (std::fclose(stream) != 0 && result >= 0) result = kIniWriteFailed;
  return result;
}

// The file to write to: the target itself, or a temporary one (*temp, heap) for safe replacement.
int32_t openOutput(const tIniDocument* document, const char* path, char** temp, std::FILE** stream) {
  *temp = nullptr;
  const uint32_t flags = document->writeFlags;
  if ((flags & kIniWriteSafeReplace) != 0) {
    int32_t result = checkWritable(path);
    if (result < 0) return result;
    if ((flags & kIniWriteUniqueTempName) != 0) {
      result = createUniqueTemp(path, temp);
    } else {
      *temp = iniDerivedTempName(path);
      if (*temp == nullptr) result = kIniOutOfMemory;
    }
    if (result < 0) return result;
  }
  *stream = nWinlap::openStream(*temp != nullptr ? *temp : path, "wb");
  if (*stream != nullptr) return 0;
  if (*temp != nullptr && (flags & kIniWriteUniqueTempName) != 0) nWinlap::removeFile(*temp);
  iniFree(*temp);
  *temp = nullptr;
  return kIniCannotOpenForWriting;
}

}  // namespace

char* iniDerivedTempName(const char* path) {
  const size_t directory = directoryLength(path);
  const bool hasSeparator = directory > 0 && isSeparator(path[directory - 1]);
  const char* dot = hasSeparator ? std::strrchr(path + directory, '.') : nullptr;
  // File systems here ignore case, so "a.tmp" must not become a name for the target itself.
  if (dot != nullptr && !equalsIgnoringCase(dot + 1, "TMP")) return concat(path, size_t(dot + 1 - path), "TMP");
  return concat(path, std::strlen(path), ".TMP");
}

int32_t iniGetFileTime(const char* path, uint64_t* fileTime) {
  if (path == nullptr || path[0] == '\0') return kIniEmptyTimePath;
  uint64_t found = 0;
  if (!nWinlap::findFile(path, &found)) return kIniNotFound;
  *fileTime = found;
  return 0;
}

int32_t iniDocWriteFile(tIniDocument* document, const char* path) {
  if (path == nullptr || path[0] == '\0') return kIniNotFound;
  // Everything that can fail is prepared before the target changes: once the file is written,
  // the result must say so.
  char* copy = concat(path, std::strlen(path), "");
  if (copy == nullptr) return kIniOutOfMemory;
  tFileText text;
  int32_t result = renderText(document, &text);
  char* temp = nullptr;
  std::FILE* stream = nullptr;
  if (result >= 0) result = openOutput(document, path, &temp, &stream);
  if (result >= 0) {
    const char* written = temp != nullptr ? temp : path;
    result = writeAndClose(document, text, stream);
    if (result < 0) {
      nWinlap::removeFile(written);
    } else if (temp != nullptr && !nWinlap::replaceByMove(temp, path)) {
      nWinlap::removeFile(temp);
      result = kIniNoAccess;
    }
  }
  iniFree(temp);
  iniFree(text.data);
  if (result < 0) {
    iniFree(copy);
    return result;
  }
  iniFree(document->path);
  document->path = copy;
  iniGetFileTime(path, &document->fileTime);
  return 0;
}

}  // namespace nKqTalvoren_16_2
