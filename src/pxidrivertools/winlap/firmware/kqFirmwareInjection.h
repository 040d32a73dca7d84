// Test injection of the POSIX firmware layer (native builds only; the Windows build has no
// implementation). An injected provider is served instead of what the machine exposes, so that
// tests never depend on the machine they run on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {

// From now on the firmware table call for this provider serves this block as it stands.
void injectFirmwareTable(uint32_t provider, std::vector<uint8_t> block);
// From now on the firmware table call for this provider fails with this Windows error number.
void injectFirmwareFailure(uint32_t provider, uint32_t win32Error);
// Forgets every injection: the call serves what the machine exposes again.
void clearFirmwareInjections();

// Assembles the raw SMBIOS block (8-byte header, then the table) from the files
// "smbios_entry_point" and "DMI" in a directory laid out like the kernel's
// /sys/firmware/dmi/tables. Returns 0, or the Windows error number of the failure.
uint32_t readSmbiosBlockFromDirectory(const std::string& directory, std::vector<uint8_t>& block);

}  // namespace nKqTalvoren_16_2
