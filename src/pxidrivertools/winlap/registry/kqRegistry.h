// Read-only access to keys below HKEY_LOCAL_MACHINE in the 32-bit registry view, through the
// narrow (ANSI) registry functions. Results are Windows error numbers (0 for success).
//
// Every call goes through a table of functions. The product only ever uses the platform's own
// table; tests replace single entries to make registry calls fail where the machine cannot,
// and restore it afterwards.
#pragma once
#include <cstdint>

#include "pxidrivertools/winlap/kqScopedHandle.h"
#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

using tRegistryHandle = void*;

struct tRegistryCalls {
  // RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | KEY_WOW64_32KEY): 0 and the key, or
  // the Windows error.
  uint32_t (*openKey)(const char* keyPath, tRegistryHandle* key);
  // RegQueryValueExA: data == nullptr asks for the size only; size holds the buffer's size on
  // entry and the data's size on return.
  uint32_t (*queryValue)(tRegistryHandle key, const char* valueName, uint32_t* type, unsigned char* data,
                         uint32_t* size);
  uint32_t (*closeKey)(tRegistryHandle key);
};

// The platform's own functions.
const tRegistryCalls& nativeRegistryCalls();
// The table in use; tests change entries of it.
tRegistryCalls& registryCalls();

// Registry keys close through the table in use, like every other registry call.
struct tRegistryKeyTraits {
  using tHandle = tRegistryHandle;
  static tHandle invalid() { return nullptr; }
  static void close(tHandle key) { registryCalls().closeKey(key); }
};

using tScopedRegistryKey = tScopedHandle<tRegistryKeyTraits>;

// An open registry key, closed by the destructor. Not copyable.
class tRegistryKey {
 public:
  // Opens the key path (relative to HKEY_LOCAL_MACHINE) for reading, KEY_READ | KEY_WOW64_32KEY.
  uint32_t openLocalMachine(const char* keyPath);
  bool isOpen() const { return m_Key.isValid(); }
  void close() { m_Key.reset(); }

  // Reads a value as RegQueryValueExA does: data == nullptr asks for the size only; size holds
  // the buffer's size on entry and the data's size on return (the size needed after error 234).
  uint32_t queryValue(const char* valueName, uint32_t& type, unsigned char* data, uint32_t& size);

 private:
  tScopedRegistryKey m_Key;
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
