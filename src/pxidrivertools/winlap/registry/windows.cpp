// Registry keys of HKEY_LOCAL_MACHINE through the ANSI registry functions.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

uint32_t openKey(const char* keyPath, tRegistryHandle* key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | KEY_WOW64_32KEY, &opened);
  if (result != ERROR_SUCCESS) return uint32_t(result);
  *key = opened;
  return 0;
}

uint32_t queryValue(tRegistryHandle key, const char* valueName, uint32_t* type, unsigned char* data, uint32_t* size) {
  DWORD valueType = 0;
  DWORD valueSize = *size;
  const LONG result = RegQueryValueExA(static_cast<HKEY>(key), valueName, nullptr, &valueType, data, &valueSize);
  *type = valueType;
  *size = valueSize;
  return uint32_t(result);
}

uint32_t closeKey(tRegistryHandle key) { return uint32_t(RegCloseKey(static_cast<HKEY>(key))); }

}  // namespace

const tRegistryCalls& nativeRegistryCalls() {
  static const tRegistryCalls calls = {openKey, queryValue, closeKey};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
