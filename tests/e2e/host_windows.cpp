// The host side in the Windows build: kqtarvol.dll loaded like a host loads it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/host.h"

namespace kqtest {

namespace {

// Builds the function table on the first finder() call: the DLL is sought beside the program, then
// one directory up, and each function is looked up by name. Either failure prints to stderr and
// exits with status 2, so callers never see a null entry.
std::wstring widen(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  // With length -1 the count includes the terminator, which is dropped here: "bin" converts to 4
  // units and leaves 3. A failed conversion returns 0 and gives an empty string.
  wide.resize(units > 0 ? units - 1 : 0);
  return wide;
}

HMODULE loadProduct() {
  const std::string directory = programDirectory();
  for (const std::string& candidate : {directory, directory.substr(0, directory.find_last_of('\\'))}) {
    const std::wstring path = widen(candidate + "\\kqtarvol.dll");
    // The altered search path lets the DLL's own dependencies resolve from its directory instead
    // of the program's, which differ when it is found in the parent.
    if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return module;
  }
  std::fprintf(stderr, "kqtarvol.dll could not be loaded beside %s or its parent\n", directory.c_str());
  std::exit(2);
}

template <typename T>
T resolve(HMODULE module, const char* name) {
  auto address = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (address == nullptr) {
    std::fprintf(stderr, "kqtarvol.dll does not export %s\n", name);
    std::exit(2);
  }
  return address;
}

}  // namespace

const tFinder& finder() {
  static const tFinder instance = [] {
    HMODULE module = loadProduct();
    return tFinder{resolve<nKQTALVOREN100_openList_t>(module, "nKQTALVOREN100_openList"),
                   resolve<nKQTALVOREN100_closeList_t>(module, "nKQTALVOREN100_closeList"),
                   resolve<nKQTALVOREN100_getNthItem_t>(module, "nKQTALVOREN100_getNthItem"),
                   resolve<nKQTALVOREN100_getU32Attribute_t>(module, "nKQTALVOREN100_getU32Attribute"),
                   resolve<nKQTALVOREN100_getStringAttribute_t>(module, "nKQTALVOREN100_getStringAttribute"),
                   resolve<nKQTALVOREN100_getControllerIDSELMap_t>(module, "nKQTALVOREN100_getControllerIDSELMap")};
  }();
  return instance;
}

std::string programDirectory() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string text(path, length);
  return text.substr(0, text.find_last_of('\\'));
}

void searchCurrentDirectoryAndPath(const std::string& directory) {
  const std::wstring wide = widen(directory);
  SetCurrentDirectoryW(wide.c_str());
  // A Windows environment variable holds at most 32767 characters, so any PATH fits with its
  // terminator.
  wchar_t old[32768] = L"";
  GetEnvironmentVariableW(L"PATH", old, 32768);
  SetEnvironmentVariableW(L"PATH", (wide + L";" + old).c_str());
}

}  // namespace kqtest
