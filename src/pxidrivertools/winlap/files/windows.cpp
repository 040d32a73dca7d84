// File functions of Windows. Narrow paths are UTF-8 and are converted to UTF-16, so only the
// wide functions are used and no path passes through the ANSI code page.
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/kqScopedHandle.h"
#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The close operations keep the thread's last error, so a handle closed on a failure path never
// replaces the error the caller reads.
struct tFileHandleTraits {
  using tHandle = HANDLE;
  static tHandle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(tHandle file) {
    const DWORD lastError = GetLastError();
    CloseHandle(file);
    SetLastError(lastError);
  }
};

struct tFindTraits {
  using tHandle = HANDLE;
  static tHandle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(tHandle search) {
    const DWORD lastError = GetLastError();
    FindClose(search);
    SetLastError(lastError);
  }
};

// UTF-8 to UTF-16; false for invalid UTF-8 or when memory runs out.
bool toWidePath(const char* path, std::wstring& out) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units <= 0) return false;
  try {
    out.assign(size_t(units), L'\0');
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;  // as _wfopen itself reports it, so the reader can tell it from a missing file
    return false;
  }
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &out[0], units) != units) return false;
  out.resize(size_t(units) - 1);
  return true;
}

std::FILE* openW(const char16_t* path, const char* mode) {
  wchar_t wideMode[8] = {};
  for (size_t i = 0; mode[i] != '\0' && i + 1 < sizeof wideMode / sizeof wideMode[0]; ++i) wideMode[i] = wchar_t(mode[i]);
  return _wfopen(wide(path), wideMode);
}

std::FILE* openNarrow(const char* path, const char* mode) {
  std::wstring widePath;
  if (!toWidePath(path, widePath)) return nullptr;
  return openW(reinterpret_cast<const char16_t*>(widePath.c_str()), mode);
}

bool findW(const char16_t* path, uint64_t* lastWriteTime) {
  WIN32_FIND_DATAW data;
  const tScopedHandle<tFindTraits> search(FindFirstFileW(wide(path), &data));
  if (!search.isValid()) return false;
  *lastWriteTime = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool findNarrow(const char* path, uint64_t* lastWriteTime) {
  std::wstring widePath;
  if (!toWidePath(path, widePath)) return false;
  return findW(reinterpret_cast<const char16_t*>(widePath.c_str()), lastWriteTime);
}

tCreateNewResult createNew(const char* path, uint32_t* win32Error) {
  std::wstring widePath;
  if (!toWidePath(path, widePath)) {
    *win32Error = ERROR_INVALID_NAME;
    return tCreateNewResult::kFailed;
  }
  const tScopedHandle<tFileHandleTraits> file(
      CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.isValid()) {
    *win32Error = GetLastError();
    return *win32Error == kWin32FileExists ? tCreateNewResult::kExists : tCreateNewResult::kFailed;
  }
  *win32Error = 0;
  return tCreateNewResult::kCreated;
}

bool moveReplacing(const char* from, const char* to) {
  std::wstring wideFrom, wideTo;
  if (!toWidePath(from, wideFrom) || !toWidePath(to, wideTo)) return false;
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool flushStreamToDisk(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return false;
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

bool removeNarrow(const char* path) {
  std::wstring widePath;
  if (!toWidePath(path, widePath)) return false;
  return DeleteFileW(widePath.c_str()) != 0;
}

// Two questions to the open handle, each answered from the open file alone. (The single
// GetFileInformationByHandle also asks the volume for its serial number, which costs more than
// both together.)
bool describeOpenStream(std::FILE* stream, uint64_t* size, uint64_t* lastWriteTime) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return false;
  LARGE_INTEGER bytes;
  FILETIME written;
  if (GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &bytes) == 0 || bytes.QuadPart < 0) return false;
  if (GetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &written) == 0) return false;
  *size = uint64_t(bytes.QuadPart);
  *lastWriteTime = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}

// A drive or share root has no entry in any directory, so FindFirstFileW cannot find it; its
// attributes can still be asked for by path.
bool attributesLastWriteTime(const char* path, uint64_t* lastWriteTime) {
  std::wstring widePath;
  if (!toWidePath(path, widePath)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, &data) == 0) return false;
  *lastWriteTime = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

uint64_t fileTimeOf(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// The sharing of the C runtime's "rb" streams, so a file that another program holds open for
// writing reads as before; the sequential-scan hint lets the cache read ahead and drop the pages
// behind.
tReadHandle openRead(const char16_t* path) {
  const HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) errno = ENOMEM;
    return nullptr;
  }
  return file;
}

bool describeReadFile(tReadHandle file, uint64_t* size, uint64_t* lastWriteTime) {
  LARGE_INTEGER bytes;
  FILETIME written;
  if (GetFileSizeEx(static_cast<HANDLE>(file), &bytes) == 0 || bytes.QuadPart < 0) return false;
  if (GetFileTime(static_cast<HANDLE>(file), nullptr, nullptr, &written) == 0) return false;
  *size = uint64_t(bytes.QuadPart);
  *lastWriteTime = fileTimeOf(written);
  return true;
}

// One ReadFile for any file below 2 GB; a read that gives fewer bytes than asked is repeated
// until the file ends.
bool readFileBytes(tReadHandle file, void* buffer, size_t size, size_t* count) {
  constexpr size_t kLargestRead = 0x7FFFF000u;
  size_t total = 0;
  while (total < size) {
    const DWORD wanted = DWORD(std::min(size - total, kLargestRead));
    DWORD read = 0;
    if (ReadFile(static_cast<HANDLE>(file), static_cast<char*>(buffer) + total, wanted, &read, nullptr) == 0) {
      *count = total;
      return false;
    }
    if (read == 0) break;
    total += read;
  }
  *count = total;
  return true;
}

void closeReadFile(tReadHandle file) { CloseHandle(static_cast<HANDLE>(file)); }

// The entry's own attributes by path: no directory search is opened and closed for it.
bool entryTime(const char16_t* path, uint64_t* lastWriteTime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data) == 0) return false;
  *lastWriteTime = fileTimeOf(data.ftLastWriteTime);
  return true;
}

}  // namespace

const tFileCalls& nativeFileCalls() {
  static const tFileCalls calls = {openW,           openNarrow,       findW,         findNarrow,
                                   createNew,       moveReplacing,    flushStreamToDisk, removeNarrow,
                                   describeOpenStream, attributesLastWriteTime, openRead, describeReadFile,
                                   readFileBytes,   closeReadFile,    entryTime};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
