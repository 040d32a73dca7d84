// Loading kqtarvol.dll as a host does: LoadLibrary by full path beside the program, functions by
// name, FreeLibrary at the end.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "e2e_concurrency/productModule.h"

namespace kqtest {

// The one e2e/host.h declares.
std::string programDirectory() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string text(path, length);
  return text.substr(0, text.find_last_of('\\'));
}

namespace {

template <typename T>
void resolve(HMODULE module, const char* name, T& address, std::string& error) {
  address = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  // The first missing name is kept, since a later failure finds error already filled.
  if (address == nullptr && error.empty()) error = std::string("no export ") + name;
}

}  // namespace

tLoadedProduct::tLoadedProduct() {
  const std::string path = programDirectory() + "\\" + productFileName();
  // With a full path, this flag starts the search for the DLL's own dependencies in the DLL's
  // directory.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    m_Error = path + " not loaded, error " + std::to_string(GetLastError());
    return;
  }
  // Stored before the lookups, so that a module with a missing export is still released by
  // unload() or the destructor.
  m_Module = module;
  resolve(module, "nKQTALVOREN100_openList", m_Functions.openList, m_Error);
  resolve(module, "nKQTALVOREN100_closeList", m_Functions.closeList, m_Error);
  resolve(module, "nKQTALVOREN100_getNthItem", m_Functions.getNthItem, m_Error);
  resolve(module, "nKQTALVOREN100_getU32Attribute", m_Functions.getU32Attribute, m_Error);
  resolve(module, "nKQTALVOREN100_getStringAttribute", m_Functions.getStringAttribute, m_Error);
  resolve(module, "nKQTALVOREN100_getControllerIDSELMap", m_Functions.getControllerIDSELMap, m_Error);
}

void tLoadedProduct::unload() {
  // FreeLibrary drops one reference, matching the one load in the constructor. Nulling the handle
  // afterwards keeps the destructor from dropping a second one after an explicit unload().
  if (m_Module != nullptr) FreeLibrary(static_cast<HMODULE>(m_Module));
  m_Module = nullptr;
  m_Functions = tFinder{};
}

std::string productFileName() { return "kqtarvol.dll"; }

// GetModuleHandleA adds no reference, so the check leaves the library's lifetime unchanged and
// there is nothing to release.
bool isLibraryLoaded(const std::string& fileName) { return GetModuleHandleA(fileName.c_str()) != nullptr; }

}  // namespace kqtest
