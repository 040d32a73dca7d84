#include "smbiosFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "deps/kqsmbios/testing/kqSmBiosTestSeam.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Larger files are no SMBIOS table (its 32-bit length field and the firmware call agree).
constexpr size_t kMaxFileBytes = 64u << 20;

uint32_t readU16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }
uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
  return readU16(bytes, at) | readU16(bytes, at + 2) << 16;
}

bool startsWith(const std::vector<uint8_t>& bytes, const char* anchor) {
  const size_t length = std::strlen(anchor);
  return bytes.size() >= length && std::memcmp(bytes.data(), anchor, length) == 0;
}

struct tEntryPoint {
  const char* m_Anchor;
  size_t m_Length;  // bytes the entry point needs
  uint8_t m_Major, m_Minor, m_Revision;
  uint32_t m_TableLength;
  bool m_LengthIsMaximum;  // the 64-bit form gives only an upper bound
};

bool parseEntryPoint(const std::vector<uint8_t>& dump, tEntryPoint& entry) {
  if (startsWith(dump, "_SM3_") && dump.size() >= 0x18) {
    entry = {"_SM3_", 0x18, dump[0x07], dump[0x08], dump[0x09], readU32(dump, 0x0C), true};
    return true;
  }
  if (startsWith(dump, "_SM_") && dump.size() >= 0x1F) {
    entry = {"_SM_", 0x1F, dump[0x06], dump[0x07], dump[0x1E], readU16(dump, 0x16), false};
    return true;
  }
  if (startsWith(dump, "_DMI_") && dump.size() >= 0x0F) {
    const uint8_t bcd = dump[0x0E];
    entry = {"_DMI_", 0x0F, uint8_t(bcd >> 4), uint8_t(bcd & 0x0F), bcd, readU16(dump, 0x06), false};
    return true;
  }
  return false;
}

}  // namespace

bool rawBlockFromDump(const std::vector<uint8_t>& dump, std::vector<uint8_t>& block, std::string& anchor,
                      std::string& error) {
  tEntryPoint entry;
  if (!parseEntryPoint(dump, entry)) {
    error = "no complete SMBIOS entry point at offset 0";
    return false;
  }
  anchor = entry.m_Anchor;
  const size_t available = dump.size() > kDumpTableOffset ? dump.size() - kDumpTableOffset : 0;
  size_t length = entry.m_TableLength;
  if (entry.m_LengthIsMaximum && length > available) length = available;
  if (length > available) {
    error = "the entry point declares a table of " + std::to_string(length) + " bytes at offset 0x20, the file holds " +
            std::to_string(available);
    return false;
  }
  block = {0,
           entry.m_Major,
           entry.m_Minor,
           entry.m_Revision,
           uint8_t(length),
           uint8_t(length >> 8),
           uint8_t(length >> 16),
           uint8_t(length >> 24)};
  block.insert(block.end(), dump.begin() + kDumpTableOffset, dump.begin() + kDumpTableOffset + length);
  return true;
}

bool readSmbiosFile(const std::string& path, tSmbiosFile& file, std::string& error) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxFileBytes) {
      error = path + " is too large for an SMBIOS table";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  file.m_Path = path;
  if (startsWith(bytes, "_SM") || startsWith(bytes, "_DMI_")) {
    file.m_Format = "table dump";
    return rawBlockFromDump(bytes, file.m_Block, file.m_Anchor, error);
  }
  file.m_Format = "raw block";
  file.m_Block = std::move(bytes);
  return true;
}

void useSmbiosFile(const tSmbiosFile& file) {
  const std::vector<uint8_t> block = file.m_Block;
  // Answers like the firmware table call: the size for no or too small a buffer, else the copy;
  // an empty file reads as a firmware that has no table.
  nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource([block](uint8_t* buffer, uint32_t size) -> uint32_t {
    const uint32_t needed = static_cast<uint32_t>(block.size());
    if (buffer != nullptr && size >= needed && needed != 0) std::memcpy(buffer, block.data(), needed);
    return needed;
  });
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
