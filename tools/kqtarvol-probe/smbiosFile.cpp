#include "smbiosFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "deps/kqsmbios/testing/kqSmBiosTestSeam.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Larger files are no SMBIOS table (its 32-bit length field and the firmware call agree).
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr size_t kBlockHeaderBytes = 8;
constexpr uint8_t kEndOfTableType = 127;

using tBytes = std::vector<uint8_t>;

uint32_t readU16(const tBytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }
uint32_t readU32(const tBytes& bytes, size_t at) { return readU16(bytes, at) | readU16(bytes, at + 2) << 16; }
uint64_t readU64(const tBytes& bytes, size_t at) { return readU32(bytes, at) | uint64_t(readU32(bytes, at + 4)) << 32; }

bool startsWith(const tBytes& bytes, const char* anchor) {
  const size_t length = std::strlen(anchor);
  return bytes.size() >= length && std::memcmp(bytes.data(), anchor, length) == 0;
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

bool sumsToZero(const tBytes& bytes, size_t from, size_t count) {
  uint8_t sum = 0;
  for (size_t i = from; i < from + count; ++i) sum = uint8_t(sum + bytes[i]);
  return sum == 0;
}

struct tEntryPoint {
  const char* m_Anchor = "";
  const char* m_Kind = "";   // for messages
  size_t m_Length = 0;       // bytes of the entry point itself
  uint8_t m_Major = 0, m_Minor = 0, m_Revision = 0;
  uint64_t m_Address = 0;    // where the table is, as the entry point says
  uint32_t m_TableLength = 0;
  bool m_LengthIsMaximum = false;  // the 64-bit form gives only an upper bound
};

// The entry point at offset 0 (its anchor is there); false with the reason when it is cut short
// or damaged.
bool parseEntryPoint(const tBytes& bytes, tEntryPoint& entry, std::string& error) {
  size_t needed = 0;
  if (startsWith(bytes, "_SM3_")) {
    entry.m_Anchor = "_SM3_";
    entry.m_Kind = "64-bit entry point";
    needed = bytes.size() > 6 ? std::max<size_t>(bytes[6], 0x18) : 0x18;
  } else if (startsWith(bytes, "_SM_")) {
    entry.m_Anchor = "_SM_";
    entry.m_Kind = "32-bit entry point";
    needed = bytes.size() > 5 ? std::max<size_t>(bytes[5], 0x1F) : 0x1F;
  } else {
    entry.m_Anchor = "_DMI_";
    entry.m_Kind = "legacy DMI entry point";
    needed = 0x0F;
  }
  const std::string what = std::string("an SMBIOS ") + entry.m_Kind + " (" + entry.m_Anchor + ")";
  if (bytes.size() < needed) {
    error = what + " cut short: the file has " + std::to_string(bytes.size()) + " bytes, the entry point needs " +
            std::to_string(needed);
    return false;
  }
  entry.m_Length = needed;
  bool checksumsHold = sumsToZero(bytes, 0, needed);
  if (entry.m_Anchor[3] == '3') {
    entry.m_Major = bytes[0x07];
    entry.m_Minor = bytes[0x08];
    entry.m_Revision = bytes[0x09];
    entry.m_TableLength = readU32(bytes, 0x0C);
    entry.m_Address = readU64(bytes, 0x10);
    entry.m_LengthIsMaximum = true;
  } else if (entry.m_Anchor[3] == '_') {
    if (std::memcmp(&bytes[0x10], "_DMI_", 5) != 0) {
      error = what + " without its intermediate anchor _DMI_ at offset 0x10";
      return false;
    }
    checksumsHold = checksumsHold && sumsToZero(bytes, 0x10, 0x0F);
    entry.m_Major = bytes[0x06];
    entry.m_Minor = bytes[0x07];
    entry.m_Revision = bytes[0x1E];
    entry.m_TableLength = readU16(bytes, 0x16);
    entry.m_Address = readU32(bytes, 0x18);
  } else {
    const uint8_t bcd = bytes[0x0E];
    entry.m_Major = uint8_t(bcd >> 4);
    entry.m_Minor = uint8_t(bcd & 0x0F);
    entry.m_Revision = bcd;
    entry.m_TableLength = readU16(bytes, 0x06);
    entry.m_Address = readU32(bytes, 0x08);
  }
  if (!checksumsHold) {
    error = what + " whose checksum is wrong: the entry point was changed or damaged";
    return false;
  }
  return true;
}

tBytes blockHeader(uint8_t major, uint8_t minor, uint8_t revision, uint32_t length) {
  return {0, major, minor, revision, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
          uint8_t(length >> 24)};
}

void setTable(const tBytes& bytes, size_t offset, uint32_t length, tBytes header, tSmbiosFile& file) {
  file.m_TableOffset = offset;
  file.m_TableLength = length;
  file.m_Block = std::move(header);
  file.m_Block.insert(file.m_Block.end(), bytes.begin() + offset, bytes.begin() + offset + length);
}

bool walksAsTable(const tBytes& bytes, std::string& error, std::string& warning);

bool fromEntryPoint(const tBytes& bytes, tSmbiosFile& file, std::string& error) {
  tEntryPoint entry;
  if (!parseEntryPoint(bytes, entry, error)) return false;
  file.m_Anchor = entry.m_Anchor;
  const std::string what = std::string("an SMBIOS ") + entry.m_Kind + " (" + entry.m_Anchor + ", SMBIOS " +
                           std::to_string(entry.m_Major) + "." + std::to_string(entry.m_Minor) + ")";
  const size_t size = bytes.size();
  // The length the table has when it starts at offset, or 0 when it does not fit there.
  const auto fits = [&](uint64_t offset) -> uint32_t {
    if (offset >= size || offset < entry.m_Length) return 0;
    const uint64_t available = size - offset;
    if (entry.m_LengthIsMaximum) return static_cast<uint32_t>(std::min<uint64_t>(available, entry.m_TableLength));
    return entry.m_TableLength <= available ? entry.m_TableLength : 0;
  };
  const tBytes header = blockHeader(entry.m_Major, entry.m_Minor, entry.m_Revision, 0);
  auto withLength = [&](uint32_t length) {
    tBytes h = header;
    for (int i = 0; i < 4; ++i) h[4 + i] = uint8_t(length >> (8 * i));
    return h;
  };
  if (entry.m_TableLength == 0) {
    error = what + " that gives a table of 0 bytes";
    return false;
  }
  // dmidecode --dump-bin: the table where the entry point says (dmidecode writes 0x20 there).
  if (const uint32_t length = fits(entry.m_Address)) {
    file.m_Form = tSmbiosForm::kDumpBin;
    setTable(bytes, static_cast<size_t>(entry.m_Address), length, withLength(length), file);
    return true;
  }
  // smbios_entry_point and DMI concatenated: the table right behind the entry point, which still
  // gives the firmware's physical address. The whole rest of the file is the table.
  const size_t rest = size - entry.m_Length;
  if (rest == 0) {
    error = what + " without its table: append the table (cat smbios_entry_point DMI > FILE on Linux), or on "
            "Windows write the whole table with kqtarvol-probe --dump-smbios FILE";
    return false;
  }
  if (rest == entry.m_TableLength || (entry.m_LengthIsMaximum && rest <= entry.m_TableLength)) {
    // Only the length ties these bytes to the entry point, so they must be structures.
    const tBytes tail(bytes.begin() + entry.m_Length, bytes.end());
    std::string tableError;
    if (!walksAsTable(tail, tableError, file.m_Warning)) {
      error = what + " followed by " + std::to_string(tail.size()) + " bytes that are no SMBIOS table: " + tableError;
      return false;
    }
    file.m_Form = tSmbiosForm::kEntryPointAndTable;
    setTable(bytes, entry.m_Length, static_cast<uint32_t>(rest), withLength(static_cast<uint32_t>(rest)), file);
    return true;
  }
  error = what + " giving a table of " + std::string(entry.m_LengthIsMaximum ? "at most " : "") +
          std::to_string(entry.m_TableLength) + " bytes at address " + hex(entry.m_Address) + "; the file has " +
          std::to_string(size) + " bytes: the table is neither at that address (a dmidecode --dump-bin file) nor the " +
          std::to_string(rest) + " bytes behind the " + std::to_string(entry.m_Length) +
          "-byte entry point (smbios_entry_point and DMI concatenated)";
  return false;
}

// Walks the structures of a table from offset 0; true when they reach the end-of-table structure
// (only zero bytes may follow) or end exactly with the bytes. A structure too short for its own
// header after two sound ones is firmware's damage, not another kind of file: the walk stops
// there as dmidecode does, with a warning, and the provider reads the table as it stands.
// Otherwise says where it breaks.
bool walksAsTable(const tBytes& bytes, std::string& error, std::string& warning) {
  size_t at = 0;
  size_t count = 0;
  while (at < bytes.size()) {
    const std::string where = "structure " + std::to_string(count + 1) + " at offset " + hex(at);
    const size_t length = bytes.size() - at >= 2 ? bytes[at + 1] : 4;
    if (length < 4) {
      const std::string what = " has a formatted length of " + std::to_string(length) + ", less than its header";
      if (count < 2) {
        error = where + what;
        return false;
      }
      warning = "the table breaks: " + where + what + ", so the structures after it are not found";
      return true;
    }
    const uint8_t type = bytes[at];
    size_t next = at + length;
    while (next + 1 < bytes.size() && !(bytes[next] == 0 && bytes[next + 1] == 0)) ++next;
    if (next + 1 >= bytes.size()) {
      error = "the bytes end inside " + where + " (type " + std::to_string(type) + "): the table is cut short";
      return false;
    }
    at = next + 2;
    ++count;
    if (type == kEndOfTableType) {
      for (size_t i = at; i < bytes.size(); ++i) {
        if (bytes[i] != 0) {
          error = "bytes follow the end-of-table structure at offset " + hex(i);
          return false;
        }
      }
      return true;
    }
  }
  return count > 0;
}

std::string firstBytes(const tBytes& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    out += (i ? " " : "") + std::string(text);
  }
  return out;
}

bool looksLikeText(const tBytes& bytes) {
  const size_t count = std::min<size_t>(bytes.size(), 256);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = bytes[i];
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
  }
  return true;
}

// What bytes that are none of the forms look like, for the refusal.
std::string describeOther(const tBytes& bytes, const std::string& tableError) {
  if (bytes.empty()) return "the file is empty";
  const std::string size = std::to_string(bytes.size()) + " bytes";
  if (startsWith(bytes, "MZ")) return "a Windows program or library (" + size + " starting with \"MZ\"), no SMBIOS table";
  if (startsWith(bytes, "PK\x03\x04")) return "a ZIP archive (" + size + "): unpack it and give the file inside";
  if (startsWith(bytes, "\x1F\x8B")) return "a gzip archive (" + size + "): unpack it and give the file inside";
  if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
    return "UTF-16 text (" + size + "), no SMBIOS table: dmidecode's text output cannot be replayed, send "
           "dmidecode --dump-bin FILE or kqtarvol-probe --dump-smbios FILE";
  }
  if (looksLikeText(bytes)) {
    std::string line;
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r' && line.size() < 40; ++i) {
      line.push_back(static_cast<char>(bytes[i]));
    }
    return "text (" + size + ", starting \"" + line + "\"), no SMBIOS table: dmidecode's text output cannot be "
           "replayed, send dmidecode --dump-bin FILE or kqtarvol-probe --dump-smbios FILE";
  }
  std::string out = size + " starting " + firstBytes(bytes) +
                    ": no SMBIOS entry point (_SM3_, _SM_ or _DMI_) at offset 0, ";
  if (bytes.size() >= kBlockHeaderBytes) {
    out += "no block of the firmware table call (its length field says " + std::to_string(readU32(bytes, 4)) +
           " bytes of table, the file holds " + std::to_string(bytes.size() - kBlockHeaderBytes) +
           " after the 8-byte header), ";
  } else {
    out += "too short for the block of the firmware table call, ";
  }
  return out + "and no bare table of SMBIOS structures (" + tableError + ")";
}

}  // namespace

const char* formKey(tSmbiosForm form) {
  switch (form) {
    case tSmbiosForm::kFirmwareBlock: return "firmwareBlock";
    case tSmbiosForm::kDumpBin: return "dumpBin";
    case tSmbiosForm::kEntryPointAndTable: return "entryPointAndTable";
    case tSmbiosForm::kBareTable: break;
  }
  return "bareTable";
}

const char* formText(tSmbiosForm form) {
  switch (form) {
    case tSmbiosForm::kFirmwareBlock: return "block of the firmware table call";
    case tSmbiosForm::kDumpBin: return "dmidecode --dump-bin file";
    case tSmbiosForm::kEntryPointAndTable: return "smbios_entry_point and DMI concatenated";
    case tSmbiosForm::kBareTable: break;
  }
  return "bare table without entry point";
}

namespace {

void putU16(tBytes& bytes, size_t at, uint32_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}
void putU32(tBytes& bytes, size_t at, uint32_t value) {
  putU16(bytes, at, value);
  putU16(bytes, at + 2, value >> 16);
}

// The checksum byte at checksumAt that makes count bytes from from sum to zero.
void setChecksum(tBytes& bytes, size_t from, size_t count, size_t checksumAt) {
  bytes[checksumAt] = 0;
  uint8_t sum = 0;
  for (size_t i = from; i < from + count; ++i) sum = uint8_t(sum + bytes[i]);
  bytes[checksumAt] = uint8_t(0x100 - sum);
}

// The number of structures up to the end-of-table one (included) and the largest of them,
// strings included; a damaged tail ends the walk.
void countStructures(const tBytes& table, uint32_t& count, uint32_t& largest) {
  count = 0;
  largest = 0;
  size_t at = 0;
  while (at + 4 <= table.size()) {
    const size_t length = table[at + 1];
    if (length < 4 || at + length > table.size()) break;
    size_t end = at + length;
    while (end + 1 < table.size() && (table[end] != 0 || table[end + 1] != 0)) ++end;
    end = std::min(end + 2, table.size());
    ++count;
    largest = std::max<uint32_t>(largest, static_cast<uint32_t>(end - at));
    if (table[at] == kEndOfTableType) break;
    at = end;
  }
}

}  // namespace

std::vector<uint8_t> dmidecodeDumpOf(const std::vector<uint8_t>& block) {
  if (block.size() < kBlockHeaderBytes) return {};
  const uint8_t major = block[1];
  const uint8_t minor = block[2];
  const uint8_t revision = block[3];
  const tBytes table(block.begin() + kBlockHeaderBytes, block.end());
  const uint32_t length = static_cast<uint32_t>(table.size());
  constexpr size_t kTableAddress = 0x20;
  tBytes dump(kTableAddress, 0);
  if (major >= 3 || length > 0xFFFF) {
    const char anchor[] = "_SM3_";
    std::memcpy(dump.data(), anchor, 5);
    dump[0x06] = 0x18;
    dump[0x07] = major;
    dump[0x08] = minor;
    dump[0x09] = revision;
    dump[0x0A] = 1;  // entry point revision: the 3.0 layout
    putU32(dump, 0x0C, length);
    putU32(dump, 0x10, kTableAddress);  // 64-bit address, upper half zero
    setChecksum(dump, 0, 0x18, 0x05);
  } else {
    uint32_t count = 0;
    uint32_t largest = 0;
    countStructures(table, count, largest);
    std::memcpy(dump.data(), "_SM_", 4);
    dump[0x05] = 0x1F;
    dump[0x06] = major;
    dump[0x07] = minor;
    putU16(dump, 0x08, largest);
    std::memcpy(&dump[0x10], "_DMI_", 5);
    putU16(dump, 0x16, length);
    putU32(dump, 0x18, kTableAddress);
    putU16(dump, 0x1C, count);
    dump[0x1E] = uint8_t(std::min<uint32_t>(major, 15) << 4 | std::min<uint32_t>(minor, 15));
    setChecksum(dump, 0x10, 0x0F, 0x15);
    setChecksum(dump, 0, 0x1F, 0x04);
  }
  dump.insert(dump.end(), table.begin(), table.end());
  return dump;
}

bool smbiosBlockFromBytes(const std::vector<uint8_t>& bytes, tSmbiosFile& file, std::string& error) {
  file.m_Anchor.clear();
  file.m_Warning.clear();
  file.m_HasVersion = true;
  file.m_Block.clear();
  if (startsWith(bytes, "_SM3_") || startsWith(bytes, "_SM_") || startsWith(bytes, "_DMI_")) {
    return fromEntryPoint(bytes, file, error);
  }
  // The firmware call's block: its length field matches the file exactly. Its table is taken as
  // it stands, so that the provider judges it as it judges the machine's.
  if (bytes.size() >= kBlockHeaderBytes && readU32(bytes, 4) == bytes.size() - kBlockHeaderBytes) {
    file.m_Form = tSmbiosForm::kFirmwareBlock;
    file.m_TableOffset = kBlockHeaderBytes;
    file.m_TableLength = readU32(bytes, 4);
    file.m_Block = bytes;
    return true;
  }
  std::string tableError = "the file is empty";
  if (!bytes.empty() && walksAsTable(bytes, tableError, file.m_Warning)) {
    file.m_Form = tSmbiosForm::kBareTable;
    file.m_HasVersion = false;  // the version is in the entry point, which this form lacks
    setTable(bytes, 0, static_cast<uint32_t>(bytes.size()), blockHeader(0, 0, 0, static_cast<uint32_t>(bytes.size())),
             file);
    return true;
  }
  error = describeOther(bytes, tableError);
  return false;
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
  if (!smbiosBlockFromBytes(bytes, file, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void useSmbiosFile(const tSmbiosFile& file) {
  const std::vector<uint8_t> block = file.m_Block;
  // Answers like the firmware table call: the size for no or too small a buffer, else the copy.
  nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource([block](uint8_t* buffer, uint32_t size) -> uint32_t {
    const uint32_t needed = static_cast<uint32_t>(block.size());
    if (buffer != nullptr && size >= needed && needed != 0) std::memcpy(buffer, block.data(), needed);
    return needed;
  });
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
