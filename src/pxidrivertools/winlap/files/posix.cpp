// File functions of POSIX systems. Narrow paths are used as their UTF-8 bytes; UTF-16 paths are
// converted to UTF-8 first. Paths built inside the library are Windows texts (a directory from
// the registry joined with "Hardware Descriptions\Controllers\" and a name), so every '\' is
// taken as a separator, as Windows does. Time stamps are turned into Windows file times so that
// callers see the same numbers everywhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "pxidrivertools/winlap/codepage/kqUtf.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/kqScopedHandle.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochInWindowsSeconds = 11644473600ull;

// UTF-16 to UTF-8; false for an unpaired surrogate, which has no UTF-8 form and so names no
// file here, or when memory runs out.
bool toNarrowPath(const char16_t* path, std::string& out) {
  try {
    return appendUtf8(path, out);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;  // as fopen itself reports it, so the reader can tell it from a missing file
    return false;
  }
}

// The path with each '\' turned into '/'; false when memory runs out. A '\' byte never occurs
// inside a multi-byte UTF-8 character, so the bytes can be replaced one by one.
bool toPosixPath(const char* path, std::string& out) {
  try {
    out.assign(path);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return true;
}

std::FILE* openNarrow(const char* path, const char* mode) {
  std::string posixPath;
  if (!toPosixPath(path, posixPath)) return nullptr;
  std::FILE* stream = std::fopen(posixPath.c_str(), mode);
  // Linux opens a directory for reading, Windows does not: callers must see the same refusal.
  struct stat info;
  if (stream != nullptr && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  return stream;
}

std::FILE* openW(const char16_t* path, const char* mode) {
  std::string narrow;
  if (!toNarrowPath(path, narrow)) return nullptr;
  return openNarrow(narrow.c_str(), mode);
}

uint64_t windowsFileTime(const struct stat& info) {
  const uint64_t seconds = uint64_t(int64_t(info.st_mtim.tv_sec) + int64_t(kUnixEpochInWindowsSeconds));
  return seconds * 10000000ull + uint64_t(info.st_mtim.tv_nsec) / 100;
}

bool findNarrow(const char* path, uint64_t* lastWriteTime) {
  std::string posixPath;
  if (!toPosixPath(path, posixPath)) return false;
  struct stat info;
  if (stat(posixPath.c_str(), &info) != 0) return false;
  *lastWriteTime = windowsFileTime(info);
  return true;
}

bool findW(const char16_t* path, uint64_t* lastWriteTime) {
  std::string narrow;
  if (!toNarrowPath(path, narrow)) return false;
  return findNarrow(narrow.c_str(), lastWriteTime);
}

// A file descriptor; closing it keeps errno, as the Windows close operations keep the last error.
struct tDescriptorTraits {
  using tHandle = int;
  static tHandle invalid() { return -1; }
  static void close(tHandle file) {
    const int error = errno;
    ::close(file);
    errno = error;
  }
};

uint32_t win32ErrorFromErrno(int error) {
  switch (error) {
    case EEXIST: return kWin32FileExists;
    case ENOENT: case ENOTDIR: return kWin32PathNotFound;
    case EACCES: case EPERM: case EROFS: return kWin32AccessDenied;
    case ENAMETOOLONG: return kWin32FilenameExcedRange;
    default: return kWin32GenFailure;
  }
}

tCreateNewResult createNew(const char* path, uint32_t* win32Error) {
  std::string posixPath;
  if (!toPosixPath(path, posixPath)) {
    *win32Error = kWin32NotEnoughMemory;
    return tCreateNewResult::kFailed;
  }
  const tScopedHandle<tDescriptorTraits> file(open(posixPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.isValid()) {
    *win32Error = win32ErrorFromErrno(errno);
    return *win32Error == kWin32FileExists ? tCreateNewResult::kExists : tCreateNewResult::kFailed;
  }
  *win32Error = 0;
  return tCreateNewResult::kCreated;
}

bool moveReplacing(const char* from, const char* to) {
  std::string posixFrom, posixTo;
  if (!toPosixPath(from, posixFrom) || !toPosixPath(to, posixTo)) return false;
  return std::rename(posixFrom.c_str(), posixTo.c_str()) == 0;
}

bool flushStreamToDisk(std::FILE* stream) { return fsync(fileno(stream)) == 0; }

bool removeNarrow(const char* path) {
  std::string posixPath;
  if (!toPosixPath(path, posixPath)) return false;
  return unlink(posixPath.c_str()) == 0;
}

bool describeOpenStream(std::FILE* stream, uint64_t* size, uint64_t* lastWriteTime) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || info.st_size < 0) return false;
  *size = uint64_t(info.st_size);
  *lastWriteTime = windowsFileTime(info);
  return true;
}

// Every POSIX path, "/" included, can be asked for directly.
bool pathTime(const char* path, uint64_t* lastWriteTime) { return findNarrow(path, lastWriteTime); }

// An open file with what its one fstat said: the open must look at the entry anyway (a
// directory opens here but not on Windows), so the size and time are kept from that look.
struct tReadFile {
  int m_Descriptor;
  struct stat m_Info;
};

// The POSIX form of a UTF-16 path in one pass, into room on the caller's stack when it fits
// (every description path does), else into large; null for a path with no UTF-8 form or when
// memory runs out.
const char* posixPathOf(const char16_t* path, char (&room)[1024], std::string& large) {
  size_t used = 0;
  for (const char16_t* unit = path; *unit != 0;) {
    uint32_t codePoint = 0;
    const uint32_t units = decodeUtf16(unit, codePoint);
    if (units == 0) return nullptr;
    unit += units;
    char bytes[4];
    const uint32_t length = codePoint == u'\\' ? (bytes[0] = '/', 1u) : encodeUtf8(codePoint, bytes);
    if (used + length >= sizeof room) {
      // Too long for the room: the plain conversion, which takes any length.
      if (!toNarrowPath(path, large)) return nullptr;
      std::string posixPath;
      if (!toPosixPath(large.c_str(), posixPath)) return nullptr;
      large.swap(posixPath);
      return large.c_str();
    }
    for (uint32_t i = 0; i < length; ++i) room[used++] = bytes[i];
  }
  room[used] = '\0';
  return room;
}

tReadHandle openRead(const char16_t* path) {
  char room[1024];
  std::string large;
  const char* posixPath = posixPathOf(path, room, large);
  if (posixPath == nullptr) return nullptr;
  tScopedHandle<tDescriptorTraits> file(open(posixPath, O_RDONLY | O_CLOEXEC));
  if (!file.isValid()) return nullptr;
  struct stat info;
  if (fstat(file.get(), &info) != 0) return nullptr;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  tReadFile* opened = new (std::nothrow) tReadFile{file.get(), info};
  if (opened == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  (void)file.take();
  return opened;
}

bool describeReadFile(tReadHandle file, uint64_t* size, uint64_t* lastWriteTime) {
  const tReadFile* opened = static_cast<const tReadFile*>(file);
  if (opened->m_Info.st_size < 0) return false;
  *size = uint64_t(opened->m_Info.st_size);
  *lastWriteTime = windowsFileTime(opened->m_Info);
  return true;
}

bool readFileBytes(tReadHandle file, void* buffer, size_t size, size_t* count) {
  const int descriptor = static_cast<const tReadFile*>(file)->m_Descriptor;
  size_t total = 0;
  while (total < size) {
    const ssize_t read = ::read(descriptor, static_cast<char*>(buffer) + total, size - total);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      *count = total;
      return false;
    }
    if (read == 0) break;
    total += size_t(read);
  }
  *count = total;
  return true;
}

void closeReadFile(tReadHandle file) {
  tReadFile* opened = static_cast<tReadFile*>(file);
  tDescriptorTraits::close(opened->m_Descriptor);
  delete opened;
}

bool entryTime(const char16_t* path, uint64_t* lastWriteTime) { return findW(path, lastWriteTime); }

}  // namespace

const tFileCalls& nativeFileCalls() {
  static const tFileCalls calls = {openW,        openNarrow,    findW,           findNarrow,   createNew,
                                   moveReplacing, flushStreamToDisk, removeNarrow, describeOpenStream, pathTime,
                                   openRead,     describeReadFile, readFileBytes, closeReadFile, entryTime};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
