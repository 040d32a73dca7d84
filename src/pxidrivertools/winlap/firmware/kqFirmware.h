// The operating system's firmware table call, in the library's own types. On Windows it is
// GetSystemFirmwareTable; on POSIX the SMBIOS block is assembled from what the kernel exposes
// (kqFirmwarePosix.h).
//
// The call goes through a table of functions, like the other areas' calls. The product only
// ever uses the platform's own table; tests replace the entry to serve firmware the machine
// does not have, or to make the call fail, and restore it afterwards.
#pragma once
#include <cstdint>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Provider signature of the raw SMBIOS data block, 'RSMB'.
constexpr uint32_t kFirmwareProviderRsmb = 0x52534D42;

// Size of the raw SMBIOS block header: calling method, major, minor, DMI revision, u32 length.
constexpr uint32_t kRawSmbiosHeaderSize = 8;

struct tFirmwareCalls {
  // With no buffer or one smaller than the table, returns the size the table needs and copies
  // nothing; otherwise copies the table and returns the number of bytes written. Returns 0 when
  // the table cannot be read and then stores the Windows error number in win32Error if given.
  uint32_t (*getSystemFirmwareTable)(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize,
                                     uint32_t* win32Error);
};

// The platform's own functions.
const tFirmwareCalls& nativeFirmwareCalls();
// The table in use; tests change entries of it.
tFirmwareCalls& firmwareCalls();

inline uint32_t getSystemFirmwareTable(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize,
                                       uint32_t* win32Error = nullptr) {
  return firmwareCalls().getSystemFirmwareTable(provider, tableId, buffer, bufferSize, win32Error);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
