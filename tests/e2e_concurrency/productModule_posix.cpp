// Loading the native build's kqtarvol.so as a host would: dlopen by full path beside the
// program, functions by name, dlclose at the end.
#include <dlfcn.h>
#include <unistd.h>

#include "e2e_concurrency/productModule.h"

namespace kqtest {

// The one e2e/host.h declares.
std::string programDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
  return text.substr(0, text.find_last_of('/'));
}

namespace {

template <typename T>
void resolve(void* module, const char* name, T& address, std::string& error) {
  address = reinterpret_cast<T>(dlsym(module, name));
  // Keeps the first missing name: later lookups still run and fill their entries, but do not
  // overwrite the error.
  if (address == nullptr && error.empty()) error = std::string("no export ") + name;
}

}  // namespace

tLoadedProduct::tLoadedProduct() {
  const std::string path = programDirectory() + "/" + productFileName();
  // RTLD_NOW makes unresolved function references fail here instead of at a first call; RTLD_LOCAL
  // keeps the library's symbols out of the lookup for libraries loaded later.
  m_Module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_Module == nullptr) {
    const char* reason = dlerror();
    m_Error = path + " not loaded: " + (reason ? reason : "?");
    return;
  }
  // A missing export leaves the module loaded with m_Error set, so unload() still has a handle to
  // release.
  resolve(m_Module, "nKQTALVOREN100_openList", m_Functions.openList, m_Error);
  resolve(m_Module, "nKQTALVOREN100_closeList", m_Functions.closeList, m_Error);
  resolve(m_Module, "nKQTALVOREN100_getNthItem", m_Functions.getNthItem, m_Error);
  resolve(m_Module, "nKQTALVOREN100_getU32Attribute", m_Functions.getU32Attribute, m_Error);
  resolve(m_Module, "nKQTALVOREN100_getStringAttribute", m_Functions.getStringAttribute, m_Error);
  resolve(m_Module, "nKQTALVOREN100_getControllerIDSELMap", m_Functions.getControllerIDSELMap, m_Error);
}

void tLoadedProduct::unload() {
  if (m_Module != nullptr) dlclose(m_Module);
  // The null handle makes a repeated call do nothing, as when the destructor follows an explicit
  // unload(). The table is cleared because its addresses belong to the library just released.
  m_Module = nullptr;
  m_Functions = tFinder{};
}

std::string productFileName() { return "kqtarvol.so"; }

bool isLibraryLoaded(const std::string& fileName) {
  const std::string path = programDirectory() + "/" + fileName;
  // RTLD_NOLOAD gives a handle only for a library already loaded, but that handle counts as a
  // reference. Without the dlclose below, the probe itself would keep the library loaded.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);
  return true;
}

}  // namespace kqtest
