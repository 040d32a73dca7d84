// Firmware tables from files, for replaying another machine's SMBIOS table. Each form that people
// send is recognised by what it holds, never guessed from its name:
// - the raw block of the firmware table call (8-byte header, then the table), as --dump-smbios
//   writes it; its length field must match the file;
// - a dmidecode --dump-bin file: an entry point at offset 0, the table at the address the entry
//   point gives (dmidecode rewrites it to 0x20);
// - a Linux machine's smbios_entry_point and DMI files concatenated: the entry point, then the
//   table right behind it;
// - a bare table (/sys/firmware/dmi/tables/DMI): structures from offset 0, no entry point, so no
//   version.
// Every form becomes the raw block that the SMBIOS provider reads, so that it judges the file as
// it judges the firmware.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

enum class tSmbiosForm { kFirmwareBlock, kDumpBin, kEntryPointAndTable, kBareTable };

struct tSmbiosFile {
  std::string m_Path;
  tSmbiosForm m_Form = tSmbiosForm::kFirmwareBlock;
  std::string m_Anchor;        // the entry point's anchor ("_SM3_", "_SM_", "_DMI_"), if any
  bool m_HasVersion = true;    // false for a bare table
  uint64_t m_TableOffset = 0;  // where the table starts in the file
  uint32_t m_TableLength = 0;
  std::vector<uint8_t> m_Block;  // the raw block the provider reads
  std::string m_Warning;         // damage of the table that the replay keeps, if any
};

// The form's key in JSON reports and its description in text.
const char* formKey(tSmbiosForm form);
const char* formText(tSmbiosForm form);

// Recognises and validates the form of bytes and builds the raw block; false with a reason that
// says what the bytes look like when they are none of the forms or break the form they claim.
bool smbiosBlockFromBytes(const std::vector<uint8_t>& bytes, tSmbiosFile& file, std::string& error);

// Reads the file and recognises its form as smbiosBlockFromBytes does.
bool readSmbiosFile(const std::string& path, tSmbiosFile& file, std::string& error);

// The file dmidecode --dump-bin writes for the table of a firmware block (8-byte header, then the
// table), which dmidecode --from-dump reads: an entry point whose table address is 0x20, zeros
// up to there, then the table. SMBIOS 3 tables, and tables too long for the 32-bit form's 16-bit
// length, get the 64-bit entry point (_SM3_), others the 32-bit one (_SM_) with the count and
// largest size of their structures. Empty for a block shorter than its header.
std::vector<uint8_t> dmidecodeDumpOf(const std::vector<uint8_t>& block);

// Makes the process-wide SMBIOS provider read the file's block instead of the firmware.
void useSmbiosFile(const tSmbiosFile& file);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
