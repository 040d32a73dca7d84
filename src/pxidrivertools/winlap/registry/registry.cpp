// Registry keys over the table of registry functions in use, initialised with the platform's own.
#include "pxidrivertools/winlap/registry/kqRegistry.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tRegistryCalls& registryCalls() {
  static tRegistryCalls calls = nativeRegistryCalls();
  return calls;
}

uint32_t tRegistryKey::openLocalMachine(const char* keyPath) {
  close();
  tRegistryHandle key = nullptr;
  const uint32_t result = registryCalls().openKey(keyPath, &key);
  if (result != 0) return result;
  m_Key.reset(key);
  return 0;
}

uint32_t tRegistryKey::queryValue(const char* valueName, uint32_t& type, unsigned char* data, uint32_t& size) {
  return registryCalls().queryValue(m_Key.get(), valueName, &type, data, &size);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
