// The operating system's firmware table call, in the library's own types. On Windows it is
// GetSystemFirmwareTable; on POSIX the SMBIOS block is assembled from what the kernel exposes,
// unless a test injected a block (kqFirmwareInjection.h).
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {

// Provider signature of the raw SMBIOS data block, 'RSMB'.
constexpr uint32_t kFirmwareProviderRsmb = 0x52534D42;

// Size of the raw SMBIOS block header: calling method, major, minor, DMI revision, u32 length.
constexpr uint32_t kRawSmbiosHeaderSize = 8;

// With no buffer or one smaller than the table, returns the size the table needs and copies
// nothing; otherwise copies the table and returns the number of bytes written. Returns 0 when
// the table cannot be read and then stores the Windows error number in win32Error if given.
uint32_t getSystemFirmwareTable(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize,
                                uint32_t* win32Error = nullptr);

}  // namespace nKqTalvoren_16_2
