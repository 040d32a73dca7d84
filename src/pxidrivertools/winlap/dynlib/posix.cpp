// Library loading with dlopen, searching like the safe Windows order: the program's own directory
// first, then the system's default (never the current directory). The library is named as on
// Windows ("kqcntdrv.dll"). There are no Windows error numbers here, so a library that cannot be
// loaded reports 126, a missing function 127 and a null module 6, the numbers Windows gives for
// those cases, with short fixed messages.
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// UTF-16 to UTF-8; an unpaired surrogate is written like any other unit.
bool toUtf8(const char16_t* text, std::string& out) {
  try {
    for (const char16_t* p = text; *p; ++p) {
      uint32_t cp = *p;
      if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
        ++p;
      }
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The directory of the running program, with a trailing '/', or "" when it cannot be read.
std::string programDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}

}  // namespace

tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error) {
  win32Error = kWin32ModuleNotFound;
  std::string name;
  if (path == nullptr || !toUtf8(path, name) || name.empty()) return nullptr;
  void* module = nullptr;
  if (name.find('/') != std::string::npos) {
    // A path is taken only when absolute: a relative one would resolve against the current
    // directory.
    if (name[0] == '/') module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else {
    try {
      const std::string directory = programDirectory();
      if (!directory.empty()) module = dlopen((directory + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    } catch (...) {
      return nullptr;
    }
    // A bare name: the system's default search, which never includes the current directory.
    if (module == nullptr) module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (module != nullptr) win32Error = 0;
  return module;
}

void* GetLibrarySymbol(tModuleHandle module, const char* name, uint32_t& win32Error) {
  if (module == nullptr) {  // dlsym would search the global scope
    win32Error = kWin32InvalidHandle;
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, name);
  win32Error = address ? 0 : kWin32ProcedureNotFound;
  return address;
}

void FreeLibraryModule(tModuleHandle module) {
  if (module) dlclose(module);
}

bool GetSystemErrorMessage(uint32_t win32Error, std::string& message) {
  const char* text = nullptr;
  if (win32Error == kWin32ModuleNotFound) text = "The library could not be loaded.";
  else if (win32Error == kWin32ProcedureNotFound) text = "The library does not export this function.";
  else if (win32Error == kWin32InvalidHandle) text = "The handle is invalid.";
  if (text == nullptr) return false;
  try {
    message = text;
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
