// File access of the platform for the INI engine: C streams opened by UTF-16 or UTF-8 path,
// last-write times from a file search or from an open file, exclusive creation, replacement by move, flushing to the
// disk and deletion. Narrow paths are UTF-8 on every platform; Windows gets them as UTF-16 and
// its wide file functions are used, so non-ASCII paths behave the same for reading and writing.
//
// Every call goes through a table of functions. The product only ever uses the platform's own
// table; tests replace single entries to simulate file systems that the machine cannot give
// them (time stamps that never move, disks that refuse writes) and restore it afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

enum class tCreateNewResult { kCreated, kExists, kFailed };

// A file opened by openReadW; closed by closeRead.
using tReadHandle = void*;

struct tFileCalls {
  // Opens a binary C stream; mode is "rb", "wb" or "r+b". None when the file cannot be opened.
  std::FILE* (*openStreamW)(const char16_t* path, const char* mode);
  std::FILE* (*openStream)(const char* path, const char* mode);
  // A file search on the path: true and the entry's last-write time (Windows file time, 100 ns
  // units since 1601) when something is found.
  bool (*findFileW)(const char16_t* path, uint64_t* lastWriteTime);
  bool (*findFile)(const char* path, uint64_t* lastWriteTime);
  // Creates the file for writing only if it does not exist yet, without sharing, and closes it.
  // On failure win32Error holds the Windows error (kWin32FileExists when the name is taken).
  tCreateNewResult (*createNewFile)(const char* path, uint32_t* win32Error);
  // Moves a file over another, replacing an existing target.
  bool (*replaceByMove)(const char* from, const char* to);
  // Asks the system to write the stream's file buffers to the disk (the stream itself must
  // have been flushed before).
  bool (*flushToDisk)(std::FILE* stream);
  bool (*removeFile)(const char* path);
  // What the open file itself says: its size in bytes and its last-write time (Windows file
  // time), asked of the open handle, so reading a file costs no second look-up by path. False
  // when the system cannot tell.
  bool (*describeStream)(std::FILE* stream, uint64_t* size, uint64_t* lastWriteTime);
  // The last-write time of a file or directory asked by path without a directory search, for
  // the entries that no search can list: the root of a drive ("C:\") or of a network share.
  bool (*pathLastWriteTime)(const char* path, uint64_t* lastWriteTime);

  // Reading a whole file with the system's own calls, without a C stream: open once for reading
  // from start to end (Windows: CreateFileW with the sequential-scan hint), ask the open file for
  // its size and time, read it into one buffer, close. openReadW gives none when the file cannot
  // be opened, with errno ENOMEM when memory ran out (which says nothing about the file). A
  // directory cannot be opened, as on Windows.
  tReadHandle (*openReadW)(const char16_t* path);
  // As describeStream, for a file of openReadW.
  bool (*describeRead)(tReadHandle file, uint64_t* size, uint64_t* lastWriteTime);
  // Reads from the current position until size bytes are read or the file ends; false when the
  // system reports an error. count holds the bytes read either way.
  bool (*readBytes)(tReadHandle file, void* buffer, size_t size, size_t* count);
  void (*closeRead)(tReadHandle file);
  // The last-write time of an entry (file or directory, not a drive or share root) asked of the
  // entry itself by path; false when there is none. Names are compared as a file search
  // compares them, without regard to case.
  bool (*entryLastWriteTime)(const char16_t* path, uint64_t* lastWriteTime);
};

// The platform's own functions.
const tFileCalls& nativeFileCalls();
// The table in use; tests change entries of it.
tFileCalls& fileCalls();

inline std::FILE* openStreamW(const char16_t* path, const char* mode) { return fileCalls().openStreamW(path, mode); }
inline std::FILE* openStream(const char* path, const char* mode) { return fileCalls().openStream(path, mode); }
inline bool findFileW(const char16_t* path, uint64_t* lastWriteTime) { return fileCalls().findFileW(path, lastWriteTime); }
inline bool findFile(const char* path, uint64_t* lastWriteTime) { return fileCalls().findFile(path, lastWriteTime); }
inline tCreateNewResult createNewFile(const char* path, uint32_t* win32Error) {
  return fileCalls().createNewFile(path, win32Error);
}
inline bool replaceByMove(const char* from, const char* to) { return fileCalls().replaceByMove(from, to); }
inline bool flushToDisk(std::FILE* stream) { return fileCalls().flushToDisk(stream); }
inline bool removeFile(const char* path) { return fileCalls().removeFile(path); }
inline bool describeStream(std::FILE* stream, uint64_t* size, uint64_t* lastWriteTime) {
  return fileCalls().describeStream(stream, size, lastWriteTime);
}
inline bool pathLastWriteTime(const char* path, uint64_t* lastWriteTime) {
  return fileCalls().pathLastWriteTime(path, lastWriteTime);
}
inline tReadHandle openReadW(const char16_t* path) { return fileCalls().openReadW(path); }
inline bool describeRead(tReadHandle file, uint64_t* size, uint64_t* lastWriteTime) {
  return fileCalls().describeRead(file, size, lastWriteTime);
}
inline bool readBytes(tReadHandle file, void* buffer, size_t size, size_t* count) {
  return fileCalls().readBytes(file, buffer, size, count);
}
inline void closeRead(tReadHandle file) { fileCalls().closeRead(file); }
inline bool entryLastWriteTime(const char16_t* path, uint64_t* lastWriteTime) {
  return fileCalls().entryLastWriteTime(path, lastWriteTime);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
