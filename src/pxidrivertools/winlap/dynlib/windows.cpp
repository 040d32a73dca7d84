// Library loading of the Windows loader.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

#include <cwchar>
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// The full path of a loaded module (null: the program); empty when it cannot be read.
std::wstring moduleFileName(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return std::wstring();
    path.resize(path.size() * 2);
  }
}

std::wstring systemDirectory() {
  wchar_t path[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(path, length);
}

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare name in the application directory, else in System32, as a full path; empty when in
// neither. Directories added with AddDllDirectory cannot be listed, so they are not searched
// here.
std::wstring fullPathInFixedSafeDirectories(const wchar_t* name) {
  const std::wstring program = moduleFileName(nullptr);
  const size_t separator = program.find_last_of(L"\\/");
  if (separator != std::wstring::npos) {
    const std::wstring candidate = program.substr(0, separator + 1) + name;
    if (isFile(candidate)) return candidate;
  }
  const std::wstring system = systemDirectory();
  if (!system.empty()) {
    const std::wstring candidate = system + L"\\" + name;
    if (isFile(candidate)) return candidate;
  }
  return std::wstring();
}

}  // namespace

tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error) {
  const wchar_t* name = reinterpret_cast<const wchar_t*>(path);
  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: application directory, System32 and the directories added
  // with AddDllDirectory; the current directory and PATH are not searched.
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  win32Error = module ? 0 : GetLastError();
  const bool bareName = name != nullptr && std::wcspbrk(name, L"\\/:") == nullptr;
  if (module != nullptr || win32Error != kWin32ModuleNotFound || !bareName) return module;
  // The flag applies to the library's own imports too, so a library whose runtime lies on PATH
  // (as vendor runtimes often do) fails with the same error as a missing one. Loaded by its full
  // path in a safe directory with LOAD_WITH_ALTERED_SEARCH_PATH, its imports resolve as the
  // standard order resolves them, starting in the library's own directory; the library itself
  // still never comes from the current directory or PATH.
  std::wstring fullPath;
  try {
    fullPath = fullPathInFixedSafeDirectories(name);
  } catch (...) {
    return nullptr;  // the first error stands
  }
  if (fullPath.empty()) return nullptr;
  module = LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  win32Error = module ? 0 : GetLastError();
  return module;
}

void* GetLibrarySymbol(tModuleHandle module, const char* name, uint32_t& win32Error) {
  if (module == nullptr) {  // GetProcAddress would search the program itself
    win32Error = kWin32InvalidHandle;
    return nullptr;
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
  win32Error = address ? 0 : GetLastError();
  return reinterpret_cast<void*>(address);
}

void FreeLibraryModule(tModuleHandle module) {
  if (module == nullptr) return;
  const DWORD lastError = GetLastError();
  FreeLibrary(static_cast<HMODULE>(module));
  SetLastError(lastError);
}

bool GetSystemErrorMessage(uint32_t win32Error, std::string& message) {
  // Read as UTF-16 and stored as UTF-8: the message is in the system's language, which the ANSI
  // code page may not be able to carry as UTF-8 readers expect.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
      win32Error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  bool found = false;
  if (length != 0 && length <= 0x7FFFFFFF / 3 && text != nullptr) {
    const int units = static_cast<int>(length);
    // An unpaired surrogate becomes U+FFFD.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
      try {
        std::string converted(static_cast<size_t>(bytes), '\0');
        if (WideCharToMultiByte(CP_UTF8, 0, text, units, &converted[0], bytes, nullptr, nullptr) == bytes) {
          message.swap(converted);
          found = true;
        }
      } catch (...) {
      }
    }
  }
  if (text) LocalFree(text);
  return found;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
