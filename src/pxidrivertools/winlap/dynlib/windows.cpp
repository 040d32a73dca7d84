// Library loading of the Windows loader.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"
#include "pxidrivertools/winlap/dynlib/kqDynLibCalls.h"
#include "pxidrivertools/winlap/codepage/kqUtf.h"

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

// A UTF-8 library name as UTF-16; empty when it is not UTF-8.
std::wstring wideFromUtf8(const char* utf8) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], units);
  wide.resize(static_cast<size_t>(units) - 1);
  return wide;
}

bool isBareName(const wchar_t* name) { return name != nullptr && std::wcspbrk(name, L"\\/:") == nullptr; }

// "C:\..." or "\\server\...": a path that no search directory, the current one included, completes.
bool isAbsolutePath(const wchar_t* path) {
  if (path == nullptr) return false;
  const bool drive = ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z') && path[1] == L':' &&
                     (path[2] == L'\\' || path[2] == L'/');
  return drive || ((path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/'));
}

// The application directory with its separator; empty when it cannot be read.
std::wstring applicationDirectory() {
  const std::wstring program = moduleFileName(nullptr);
  const size_t separator = program.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : program.substr(0, separator + 1);
}

// A bare name in the application directory (unless systemOnly), else in System32, as a full
// path; empty when in neither. Directories added with AddDllDirectory cannot be listed, so
// they are not searched here.
std::wstring fullPathInFixedSafeDirectories(const wchar_t* name, bool systemOnly) {
  if (!systemOnly) {
    const std::wstring directory = applicationDirectory();
    if (!directory.empty()) {
      const std::wstring candidate = directory + name;
      if (isFile(candidate)) return candidate;
    }
  }
  const std::wstring system = systemDirectory();
  if (!system.empty()) {
    const std::wstring candidate = system + L"\\" + name;
    if (isFile(candidate)) return candidate;
  }
  return std::wstring();
}

void* nativeLoadLibrary(const char16_t* path, uint32_t flags, uint32_t& win32Error) {
  HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(path), nullptr, flags);
  win32Error = module ? 0 : GetLastError();
  return module;
}

// The documented test: the flags came with AddDllDirectory (Windows 8, and update KB2533623 for
// Windows 7, Vista and their servers). Asked once; the answer cannot change in a process.
bool nativeSafeSearchFlags() {
  static const bool supported = [] {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
  }();
  return supported;
}

tModuleHandle loadLibrary(const wchar_t* path, uint32_t flags, uint32_t& win32Error) {
  return loaderCalls().loadLibrary(reinterpret_cast<const char16_t*>(path), flags, win32Error);
}

// By full path from the fixed safe directories, for a loader without the search flags or a
// library whose imports those flags cannot resolve. LOAD_WITH_ALTERED_SEARCH_PATH makes the
// library's own imports resolve from its directory first; the library itself never comes from
// the current directory or PATH. attempted tells whether the loader was asked at all.
tModuleHandle loadByFullPath(const wchar_t* name, bool systemOnly, uint32_t& win32Error, bool& attempted) {
  attempted = false;
  std::wstring fullPath;
  if (isBareName(name)) {
    try {
      fullPath = fullPathInFixedSafeDirectories(name, systemOnly);
    } catch (...) {
      win32Error = kWin32NotEnoughMemory;
      return nullptr;
    }
    if (fullPath.empty()) {
      win32Error = kWin32ModuleNotFound;
      return nullptr;
    }
    name = fullPath.c_str();
  } else if (!isAbsolutePath(name)) {
    win32Error = kWin32ModuleNotFound;  // a relative path would be completed by the current directory
    return nullptr;
  }
  attempted = true;
  return loadLibrary(name, LOAD_WITH_ALTERED_SEARCH_PATH, win32Error);
}

}  // namespace

const tLoaderCalls& nativeLoaderCalls() {
  static const tLoaderCalls calls = {nativeLoadLibrary, nativeSafeSearchFlags};
  return calls;
}

tLoaderCalls& loaderCalls() {
  static tLoaderCalls calls = nativeLoaderCalls();
  return calls;
}

tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error) {
  const wchar_t* name = reinterpret_cast<const wchar_t*>(path);
  bool attempted = false;
  if (!loaderCalls().safeSearchFlags()) return loadByFullPath(name, false, win32Error, attempted);
  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: application directory, System32 and the directories added
  // with AddDllDirectory; the current directory and PATH are not searched.
  tModuleHandle module = loadLibrary(name, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, win32Error);
  if (module != nullptr || win32Error != kWin32ModuleNotFound || !isBareName(name)) return module;
  // The flag applies to the library's own imports too, so a library whose runtime lies on PATH
  // (as vendor runtimes often do) fails with the same error as a missing one. Loaded by its full
  // path in the application directory or System32, its imports resolve as the standard order
  // resolves them, starting in the library's own directory.
  uint32_t retryError = 0;
  module = loadByFullPath(name, false, retryError, attempted);
  if (attempted) win32Error = retryError;  // found nowhere: the first error stands
  return module;
}

tModuleHandle LoadSystemLibrary(const char16_t* name, uint32_t& win32Error) {
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(name);
  bool attempted = false;
  if (!loaderCalls().safeSearchFlags()) return loadByFullPath(wide, true, win32Error, attempted);
  return loadLibrary(wide, LOAD_LIBRARY_SEARCH_SYSTEM32, win32Error);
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

bool LoadedLibraryPath(const char* name, std::string& path) {
  // GetModuleHandleW takes no reference, so asking never keeps a library loaded.
  const std::wstring wideName = wideFromUtf8(name);
  HMODULE module = wideName.empty() ? nullptr : GetModuleHandleW(wideName.c_str());
  if (module == nullptr) return false;
  path.clear();
  return appendUtf8(reinterpret_cast<const char16_t*>(moduleFileName(module).c_str()), path) && !path.empty();
}

std::vector<tLibraryCandidate> SafeLibraryCandidates(const char* name) {
  std::vector<tLibraryCandidate> candidates;
  const std::wstring wideName = wideFromUtf8(name);
  if (wideName.empty()) return candidates;
  for (const std::wstring& directory : {applicationDirectory(), systemDirectory() + L"\\"}) {
    if (directory.size() < 2) continue;
    const std::wstring candidate = directory + wideName;
    std::string path;
    if (appendUtf8(reinterpret_cast<const char16_t*>(candidate.c_str()), path)) {
      candidates.push_back({path, isFile(candidate)});
    }
  }
  return candidates;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
