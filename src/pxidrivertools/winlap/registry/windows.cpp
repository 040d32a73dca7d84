// Registry keys of HKEY_LOCAL_MACHINE through the ANSI registry functions.
//
// advapi32.dll is not imported: it is loaded from System32 while a key is open and released with
// the key. A host that loads and frees the DLL would otherwise load and unload advapi32 (and
// what it imports) each time, which costs more than loading the DLL itself, while the registry
// is read at most a few times in a process.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"

#include <atomic>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

using tRegOpenKeyExA = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
using tRegQueryValueExA = LONG(WINAPI*)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using tRegCloseKey = LONG(WINAPI*)(HKEY);

constexpr wchar_t kRegistryLibrary[] = L"advapi32.dll";

// A function of the registry library, which an open key (or the caller) keeps loaded.
template <typename tFunction>
tFunction registryFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<tFunction>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// RegCloseKey of the loaded registry library, resolved before a key is opened: no key is opened
// that could not be closed, and closing makes no lookup that could fail. An open key holds a
// reference of the library, so the address stays valid until the key is closed.
std::atomic<tRegCloseKey> g_CloseKey{nullptr};

uint32_t openKey(const char* keyPath, tRegistryHandle* key) {
  uint32_t loadError = 0;
  tScopedModule library(LoadSystemLibrary(reinterpret_cast<const char16_t*>(kRegistryLibrary), loadError));
  if (!library.isValid()) return loadError;
  auto open = registryFunction<tRegOpenKeyExA>(static_cast<HMODULE>(library.get()), "RegOpenKeyExA");
  if (open == nullptr) return uint32_t(GetLastError());  // read before the library is released
  auto close = registryFunction<tRegCloseKey>(static_cast<HMODULE>(library.get()), "RegCloseKey");
  if (close == nullptr) return uint32_t(GetLastError());
  g_CloseKey.store(close);
  HKEY opened = nullptr;
  const LONG result = open(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | KEY_WOW64_32KEY, &opened);
  if (result != ERROR_SUCCESS) return uint32_t(result);
  *key = opened;
  (void)library.take();  // the library reference now belongs to the key, released by closeKey
  return 0;
}

uint32_t queryValue(tRegistryHandle key, const char* valueName, uint32_t* type, unsigned char* data, uint32_t* size) {
  auto query = registryFunction<tRegQueryValueExA>(GetModuleHandleW(kRegistryLibrary), "RegQueryValueExA");
  // Not "invalid function", which would read as "not supported here" and so as no controller.
  if (query == nullptr) return kWin32ProcedureNotFound;
  DWORD valueType = 0;
  DWORD valueSize = *size;
  const LONG result = query(static_cast<HKEY>(key), valueName, nullptr, &valueType, data, &valueSize);
  *type = valueType;
  *size = valueSize;
  return uint32_t(result);
}

uint32_t closeKey(tRegistryHandle key) {
  HMODULE module = GetModuleHandleW(kRegistryLibrary);
  const tRegCloseKey close = g_CloseKey.load();
  const LONG result = close ? close(static_cast<HKEY>(key)) : LONG(kWin32ProcedureNotFound);
  // The reference openKey took for this key, released whatever became of the key; keeps the
  // last error.
  FreeLibraryModule(module);
  return uint32_t(result);
}

}  // namespace

const tRegistryCalls& nativeRegistryCalls() {
  static const tRegistryCalls calls = {openKey, queryValue, closeKey};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
