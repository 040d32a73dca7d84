// Run-time loading of libraries in the platform: load by name, resolve an exported function,
// release, and the system's message for a load error. Errors are Windows error numbers.
//
// Libraries are searched only in the safe default directories: the directory of the host's
// program, the system directory and (where the loader has the safe search flags) directories
// the host added. Never the current directory or PATH, where anyone could leave a library of
// the same name. A library loaded by its full path (a loader without the flags, or one whose
// imports the flags cannot resolve) has its own imports resolved from its directory first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pxidrivertools/winlap/kqScopedHandle.h"
#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

using tModuleHandle = void*;

// Loads the library named by the NUL-terminated UTF-16 path. Returns null on failure with the
// error in win32Error.
tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error);
#if defined(_WIN32)
// Loads a library of the system (a bare name) from System32 only.
tModuleHandle LoadSystemLibrary(const char16_t* name, uint32_t& win32Error);
#endif
// The exported function's address, or null with the error in win32Error. A null module is an
// invalid handle: it never stands for the program itself or the global scope.
void* GetLibrarySymbol(tModuleHandle module, const char* name, uint32_t& win32Error);
// Releases the module; the thread's last error stays as it was.
void FreeLibraryModule(tModuleHandle module);
// The system's message text for an error; false when there is none.
bool GetSystemErrorMessage(uint32_t win32Error, std::string& message);

struct tModuleTraits {
  using tHandle = tModuleHandle;
  static tHandle invalid() { return nullptr; }
  static void close(tHandle module) { FreeLibraryModule(module); }
};

using tScopedModule = tScopedHandle<tModuleTraits>;

// The full path of a library the process has loaded, found by its name without taking a
// reference; false when no such library is loaded.
bool LoadedLibraryPath(const char* name, std::string& path);

// The full paths at which the safe search finds a library of this bare name in its fixed
// directories, in its order (the program's directory, then the system directory), each with
// whether a file is there. Directories a host added cannot be listed, so they are not here.
struct tLibraryCandidate {
  std::string m_Path;
  bool m_Present;
};
std::vector<tLibraryCandidate> SafeLibraryCandidates(const char* name);

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
