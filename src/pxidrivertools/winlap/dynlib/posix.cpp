// Library loading with dlopen, searching like the safe Windows order: the program's own directory
// first, then the system's default (never the current directory, which an empty or relative
// entry of LD_LIBRARY_PATH or of a run path would stand for). The library is named as on
// Windows ("kqcntdrv.dll"). There are no Windows error numbers here, so a library that cannot be
// loaded reports 126, a missing function 127 and a null module 6, the numbers Windows gives for
// those cases, with short fixed messages.
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pxidrivertools/winlap/codepage/kqUtf.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// UTF-16 to UTF-8 by the rule of the files area: a name with an unpaired surrogate has no
// UTF-8 form, so it names no library here.
bool toUtf8(const char16_t* text, std::string& out) {
  try {
    return appendUtf8(text, out);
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

struct tFreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// The directories that dlopen would search for a bare name on behalf of the program
// (LD_LIBRARY_PATH, run paths, the system's default directories), in order; unsafe is set when
// one of them is relative and so stands for the current directory. The loader's cache is not
// listed.
std::vector<std::string> systemSearchDirectories(bool& unsafe) {
  unsafe = true;
  std::vector<std::string> directories;
  const tScopedModule program(dlopen(nullptr, RTLD_NOW));
  if (!program.isValid()) return directories;
  Dl_serinfo size;
  if (dlinfo(program.get(), RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo)) return directories;
  const std::unique_ptr<Dl_serinfo, tFreeDeleter> info(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)));
  if (!info) return directories;
  *info = size;
  if (dlinfo(program.get(), RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
      dlinfo(program.get(), RTLD_DI_SERINFO, info.get()) != 0) {
    return directories;
  }
  unsafe = false;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    const char* name = info->dls_serpath[i].dls_name;
    if (name == nullptr || name[0] != '/') {
      unsafe = true;
      continue;
    }
    directories.emplace_back(name);
  }
  return directories;
}

bool isFile(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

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
      // Then the system's search, one absolute directory at a time, so that an empty or relative
      // entry never makes it look in the current directory.
      bool unsafe = false;
      if (module == nullptr) {
        for (const std::string& candidate : systemSearchDirectories(unsafe)) {
          const std::string file = candidate + (candidate.back() == '/' ? "" : "/") + name;
          if (isFile(file)) module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
          if (module != nullptr) break;
        }
      }
      // The bare name reaches the loader's cache too, but only when the search holds no
      // directory that stands for the current one.
      if (module == nullptr && !unsafe) module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    } catch (...) {
      return nullptr;
    }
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

bool LoadedLibraryPath(const char* name, std::string& path) {
  // The loader's list of loaded objects, matched by file name: nothing is loaded or referenced.
  struct tSearch {
    const char* m_Name;
    std::string* m_Path;
  } search = {name, &path};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* wanted = static_cast<tSearch*>(data);
        if (info->dlpi_name == nullptr) return 0;
        const char* slash = std::strrchr(info->dlpi_name, '/');
        if (std::strcmp(slash ? slash + 1 : info->dlpi_name, wanted->m_Name) != 0) return 0;
        *wanted->m_Path = info->dlpi_name;
        return 1;
      },
      &search);
  return !path.empty();
}

std::vector<tLibraryCandidate> SafeLibraryCandidates(const char* name) {
  std::vector<tLibraryCandidate> candidates;
  const std::string directory = programDirectory();
  if (!directory.empty()) candidates.push_back({directory + name, isFile(directory + name)});
  return candidates;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
