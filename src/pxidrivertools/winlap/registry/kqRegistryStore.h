// The registry of the POSIX build: an in-process store of keys and values that stands for the
// 32-bit view of HKEY_LOCAL_MACHINE. Only tests fill it; the library itself only reads it
// through tRegistryKey. Key paths and value names compare case-insensitively (ASCII), as in the
// Windows registry. String data are held as the bytes the ANSI registry functions would return.
// Defined by the POSIX implementation only.
#pragma once
#include <cstdint>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nWinlap {
namespace nRegistryStore {

// Creates the key and its parents when missing.
void CreateKey(const std::string& keyPath);
// Sets a value (creating its key); an empty value name is the key's default value.
void SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type, const std::string& data);
// Removes the key with its values and subkeys; nothing happens when it is absent.
void RemoveKey(const std::string& keyPath);

}  // namespace nRegistryStore
}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
