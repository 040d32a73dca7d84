// Test registry writes of the POSIX build go to the platform layer's in-process store.
#include "pxidrivertools/winlap/registry/kqRegistryStore.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"

namespace nKqTalvoren_16_2 {
namespace nTestRegistry {

bool SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type, const std::string& data) {
  nWinlap::nRegistryStore::SetValue(keyPath, valueName, type, data);
  return true;
}

bool RemoveKey(const std::string& keyPath) {
  nWinlap::nRegistryStore::RemoveKey(keyPath);
  return true;
}

}  // namespace nTestRegistry
}  // namespace nKqTalvoren_16_2
