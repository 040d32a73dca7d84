// The POSIX firmware layer's reading of the kernel's SMBIOS files (native builds only; the
// Windows build has no implementation).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Assembles the raw SMBIOS block (8-byte header, then the table) from the files
// "smbios_entry_point" and "DMI" in a directory laid out like the kernel's
// /sys/firmware/dmi/tables. Returns 0, or the Windows error number of the failure.
uint32_t readSmbiosBlockFromDirectory(const std::string& directory, std::vector<uint8_t>& block);

// The firmware table call over such a directory: the platform's own call is this over
// /sys/firmware/dmi/tables.
uint32_t getFirmwareTableFromDirectory(const std::string& directory, uint32_t provider, uint32_t tableId,
                                       void* buffer, uint32_t bufferSize, uint32_t* win32Error);

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
