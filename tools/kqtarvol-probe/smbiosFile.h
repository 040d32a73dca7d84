// Firmware blocks from files, for replaying another machine's SMBIOS table. Two layouts are
// read: the raw block of the firmware table call (8-byte header, then the table), taken as it
// stands so that the SMBIOS provider judges it exactly as it judges the machine's; and a plain
// table dump as common dump tools write it (entry point structure at offset 0, table at 0x20),
// which is turned into a raw block carrying the entry point's version.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

constexpr uint32_t kDumpTableOffset = 0x20;

struct tSmbiosFile {
  std::string m_Path;
  std::string m_Format;  // "raw block" or "table dump"
  std::string m_Anchor;  // the dump's entry point anchor ("_SM3_", "_SM_", "_DMI_")
  std::vector<uint8_t> m_Block;  // the raw block the provider reads
};

// A dump's raw block; false with the reason when the entry point is not one of the three forms
// or the file is shorter than it says.
bool rawBlockFromDump(const std::vector<uint8_t>& dump, std::vector<uint8_t>& block, std::string& anchor,
                      std::string& error);

// Reads the file and recognises its layout by the entry point anchor at offset 0.
bool readSmbiosFile(const std::string& path, tSmbiosFile& file, std::string& error);

// Makes the process-wide SMBIOS provider read the file's block instead of the firmware.
void useSmbiosFile(const tSmbiosFile& file);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
