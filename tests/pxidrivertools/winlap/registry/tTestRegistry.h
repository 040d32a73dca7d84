// Test-only writes to HKEY_LOCAL_MACHINE in the 32-bit view: the values that the library's
// read-only registry access then finds. Data are stored exactly as given, so string values can
// lack their terminating NUL.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace nKqTalvoren_16_2 {
namespace nTestRegistry {

// True when the value was written (its key is created when missing).
bool SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type, const std::string& data);
// Removes the key with everything below it; true also when it did not exist.
bool RemoveKey(const std::string& keyPath);

// Removes the key when constructed and when destroyed, so each test starts and ends clean.
class tScopedKey {
 public:
  explicit tScopedKey(std::string keyPath) : m_KeyPath(std::move(keyPath)) { RemoveKey(m_KeyPath); }
  ~tScopedKey() { RemoveKey(m_KeyPath); }
  tScopedKey(const tScopedKey&) = delete;
  tScopedKey& operator=(const tScopedKey&) = delete;
  const std::string& path() const { return m_KeyPath; }

 private:
  std::string m_KeyPath;
};

}  // namespace nTestRegistry
}  // namespace nKqTalvoren_16_2
