// Reads single values below HKEY_LOCAL_MACHINE (32-bit view) into a newly allocated buffer;
// string values come back as NUL-terminated UTF-8 text.
#pragma once
#include <cstdint>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

// Registry value types.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

class cRegistryHelper {
 public:
  // Returns the value's data in a buffer from malloc, which the caller releases with free;
  // size is the buffer's size in bytes and type the value's registry type. String types
  // (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are read as ANSI text up to their first NUL (of a
  // multi-string only the first string) and returned as NUL-terminated UTF-8; other types are
  // returned as stored, not terminated. On failure returns nullptr with size 0 and the error in
  // the status; with an error on entry returns nullptr and changes nothing.
  static unsigned char* ReadValue(const char* keyPath, const char* valueName, uint32_t& type, uint32_t& size,
                                  tStatus& status);
};

}  // namespace nKqTalvoren_16_2
