// Library loading of the Windows loader.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InvalidHandle == ERROR_INVALID_HANDLE, "the POSIX layer reports the same number");

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error) {
  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: application directory, System32 and the directories added
  // with AddDllDirectory; the current directory and PATH are not searched.
  HMODULE module =
      LoadLibraryExW(reinterpret_cast<const wchar_t*>(path), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  win32Error = module ? 0 : GetLastError();
  return module;
}

void* GetLibrarySymbol(tModuleHandle module, const char* name, uint32_t& win32Error) {
  if (module == nullptr) {  // GetProcAddress would search the program itself
    win32Error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
  win32Error = address ? 0 : GetLastError();
  return reinterpret_cast<void*>(address);
}

void FreeLibraryModule(tModuleHandle module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}

bool GetSystemErrorMessage(uint32_t win32Error, std::string& message) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
      win32Error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
  bool found = false;
  if (length != 0 && text != nullptr) {
    try {
      message.assign(text, length);
      found = true;
    } catch (...) {
    }
  }
  if (text) LocalFree(text);
  return found;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
