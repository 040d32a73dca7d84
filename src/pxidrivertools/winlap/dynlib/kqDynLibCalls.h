// The Windows loader's two questions, as a table that tests replace: how a library is loaded
// (LoadLibraryExW with its flags) and whether the loader takes the LOAD_LIBRARY_SEARCH_* flags.
// Windows 7 and Vista without the update that added AddDllDirectory refuse those flags with
// error 87; a test stands in for such a system here. Only the Windows build has the table.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

struct tLoaderCalls {
  // LoadLibraryExW without a file handle: the module, or null with the error in win32Error.
  void* (*loadLibrary)(const char16_t* path, uint32_t flags, uint32_t& win32Error);
  // Whether the LOAD_LIBRARY_SEARCH_* flags are understood (AddDllDirectory is in kernel32).
  bool (*safeSearchFlags)();
};

// The platform's own functions.
const tLoaderCalls& nativeLoaderCalls();
// The table in use; tests change entries of it.
tLoaderCalls& loaderCalls();

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
