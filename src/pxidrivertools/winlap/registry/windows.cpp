// Registry keys of HKEY_LOCAL_MACHINE through the ANSI registry functions.
#include "pxidrivertools/winlap/registry/kqRegistry.h"

#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tRegistryKey::~tRegistryKey() { close(); }

void tRegistryKey::close() {
  if (m_Handle != nullptr) RegCloseKey(static_cast<HKEY>(m_Handle));
  m_Handle = nullptr;
}

uint32_t tRegistryKey::openLocalMachine(const char* keyPath) {
  close();
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | KEY_WOW64_32KEY, &key);
  if (result != ERROR_SUCCESS) return uint32_t(result);
  m_Handle = key;
  return 0;
}

uint32_t tRegistryKey::queryValue(const char* valueName, uint32_t& type, unsigned char* data, uint32_t& size) {
  DWORD valueType = 0;
  DWORD valueSize = size;
  const LONG result = RegQueryValueExA(static_cast<HKEY>(m_Handle), valueName, nullptr, &valueType, data, &valueSize);
  type = valueType;
  size = valueSize;
  return uint32_t(result);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
