// The library as a host loads it at run time: kqtarvol.dll (Windows) or kqtarvol.so, the native
// build's loadable form, from the program's directory, with the six functions resolved by name,
// and unloaded again when the host is done. Also tells whether a library is loaded at all.
#pragma once
#include <string>

#include "e2e/host.h"

namespace kqtest {

class tLoadedProduct {
 public:
  tLoadedProduct();
  ~tLoadedProduct() { unload(); }
  tLoadedProduct(const tLoadedProduct&) = delete;
  tLoadedProduct& operator=(const tLoadedProduct&) = delete;

  // Empty when loaded and every function was found, else what went wrong.
  const std::string& error() const { return m_Error; }
  const tFinder& functions() const { return m_Functions; }
  void unload();

 private:
  void* m_Module = nullptr;
  tFinder m_Functions{};
  std::string m_Error;
};

// The file name of the library under test, e.g. "kqtarvol.dll".
std::string productFileName();

// Whether a library with this file name, from the program's directory, is loaded in the process.
bool isLibraryLoaded(const std::string& fileName);

}  // namespace kqtest
