// Test registry writes of the Windows build go to the real registry (Wine's private prefix).
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"

namespace nKqTalvoren_16_2 {
namespace nTestRegistry {

bool SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type, const std::string& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The registry adds a NUL to string data whose count leaves out a NUL that follows; a guard
  // byte keeps the data exactly as given.
  std::string guarded = data + 'X';
  const LONG result = RegSetValueExA(key, valueName.c_str(), 0, type,
                                     reinterpret_cast<const BYTE*>(guarded.data()), DWORD(data.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool RemoveKey(const std::string& keyPath) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key);
  if (result == ERROR_FILE_NOT_FOUND) return true;
  if (result != ERROR_SUCCESS) return false;
  RegDeleteTreeA(key, nullptr);
  RegCloseKey(key);
  return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), KEY_WOW64_32KEY, 0) == ERROR_SUCCESS;
}

}  // namespace nTestRegistry
}  // namespace nKqTalvoren_16_2
