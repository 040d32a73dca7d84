// Read-only access to keys below HKEY_LOCAL_MACHINE in the 32-bit registry view, through the
// narrow (ANSI) registry functions. Results are Windows error numbers (0 for success).
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

constexpr uint32_t kWin32FileNotFound = 2;
constexpr uint32_t kWin32MoreData = 234;

// An open registry key, closed by the destructor. Not copyable.
class tRegistryKey {
 public:
  tRegistryKey() = default;
  ~tRegistryKey();
  tRegistryKey(const tRegistryKey&) = delete;
  tRegistryKey& operator=(const tRegistryKey&) = delete;

  // Opens the key path (relative to HKEY_LOCAL_MACHINE) for reading, KEY_READ | KEY_WOW64_32KEY.
  uint32_t openLocalMachine(const char* keyPath);
  bool isOpen() const { return m_Handle != nullptr; }
  void close();

  // Reads a value as RegQueryValueExA does: data == nullptr asks for the size only; size holds
  // the buffer's size on entry and the data's size on return (the size needed after error 234).
  uint32_t queryValue(const char* valueName, uint32_t& type, unsigned char* data, uint32_t& size);

 private:
  void* m_Handle = nullptr;
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
