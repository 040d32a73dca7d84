// The host side in the native build: the exported functions of the linked library.
#include <unistd.h>

#include <cstdlib>

#include "e2e/host.h"

namespace kqtest {

// Fills the function table from the linked library's own symbols, so nothing is loaded at run time
// and no lookup can fail. The directory helpers work through /proc and the process environment.
const tFinder& finder() {
  static const tFinder instance{nKQTALVOREN100_openList,        nKQTALVOREN100_closeList,
                                nKQTALVOREN100_getNthItem,      nKQTALVOREN100_getU32Attribute,
                                nKQTALVOREN100_getStringAttribute, nKQTALVOREN100_getControllerIDSELMap};
  return instance;
}

std::string programDirectory() {
  char path[4096];
  // readlink writes no terminator, so the string is built from the returned length; a failure
  // gives an empty directory.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
  return text.substr(0, text.find_last_of('/'));
}

void searchCurrentDirectoryAndPath(const std::string& directory) {
  if (chdir(directory.c_str()) != 0) std::abort();
  const char* old = std::getenv("PATH");
  setenv("PATH", (directory + ":" + (old ? old : "")).c_str(), 1);
}

}  // namespace kqtest
