// POSIX has no version resources or library search order of Windows: the dynamic loader
// stands in for loading, and no file carries a version.
#include <dlfcn.h>

#include "platform/probePlatform.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {
namespace nProbePlatform {

void* loadLibraryByName(const char* name, uint32_t& win32Error) {
  void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  win32Error = module ? 0 : 126;  // the module was not found
  return module;
}

// Exports by ordinal exist only on Windows.
void* libraryOrdinal(void*, uint16_t) { return nullptr; }

void freeLibrary(void* module) {
  if (module) dlclose(module);
}

std::string modulePath(void*) { return ""; }

bool readFileVersion(const std::string&, tFileVersion& version) {
  version = tFileVersion();
  return false;
}

}  // namespace nProbePlatform
}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
